#pragma once
// The stretches of a picture that were read without signal: lines filled in for
// blocks the receiver never delivered, and lines of a silent carrier (the
// interface's output sits near black when the satellite is gone). A picture
// with any such stretch is incomplete and says so wherever it is reported, as
// "incomplete: rows a–b without signal", rows counted from the top of the
// picture as it is shown.
//
// A plain value; owned by whichever thread holds it.

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace receiver {

// A sample at or below this is silence: no carrier on the interface's output.
inline constexpr int kSilentSampleLevel = 10;

// A line is without signal when hardly any of its samples rise above silence.
// Real picture lines always carry some signal: the grey scale and sync of the
// geostationary formats, the sync and telemetry of the polar ones.
bool isSilentLine(std::span<const std::uint8_t> samples);

// A line of receiver hiss: the envelope of noise with no carrier under it. A
// scanned picture line is smooth (the scene is sampled finer than the sensor
// resolves it, so neighbouring samples are alike) or steady (a flat field under
// a little receiver noise); the envelope of hiss is neither: its neighbouring
// samples are independent and it scatters about as widely as its mean.
bool isHissLine(std::span<const std::uint8_t> samples);

class SignalGaps {
public:
    struct Rows {
        int first = 0;
        int last = 0;
        bool operator==(const Rows&) const = default;
    };

    // Marks one row; rows may come in any order.
    void addRow(int row);
    void addRows(int first, int last);
    void clear() { m_rows.clear(); }
    // Forgets the stretch that holds row, if any.
    void dropStretchAt(int row);

    bool empty() const { return m_rows.empty(); }
    // Disjoint, in ascending order, adjacent stretches joined.
    const std::vector<Rows>& rows() const { return m_rows; }
    int rowCount() const;
    bool contains(int row) const;

    // "incomplete: rows 120–340, 700 without signal"; empty when complete.
    QString describe() const;

    bool operator==(const SignalGaps&) const = default;

private:
    std::vector<Rows> m_rows;
};

} // namespace receiver
