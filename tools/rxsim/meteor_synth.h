#pragma once
// Meteor APT lines as the receiver interface hears them: two lines a second,
// 2400 samples each, a sync region of 150 samples and 2250 picture samples.
//
// Both kinds of sync are tone bursts that the decoders count as edges between
// black and white, followed by black and a single step to white on the last
// sample of the region:
//
//   "Meteor 3-5 Type"   94 black, 3 cycles of 480 Hz, 25 black, the step, and
//                       six white samples opening the picture. The line sync
//                       counts 4-5 edges in 32 samples, waits for 20 dark
//                       samples and then for the step within 10 more, 150
//                       samples in all. The start search's seventh edge in 64
//                       samples is the step itself, so a picture start lands
//                       where the next line sync expects it.
//   "Meteor 2-21 Type"  20 black, 7 cycles of 300 Hz, 17 black, the step. The
//                       line sync counts 7-11 edges in 64 samples and then waits
//                       for a rise of 70 or more between two samples; the
//                       sinusoidal tone never rises that fast, the step does.

#include "picture_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace synth {

constexpr int kMeteorSamplesPerLine = 2400;
constexpr int kMeteorSyncSamples = 150;
constexpr int kMeteorImageSamples = 2250;

enum class MeteorSync { Type35, Type221 };

// The scanner's sweep within the picture samples of a Meteor line, as the
// station lays a gridded Meteor picture out: the Earth from the sweep's 46.5
// degrees either side of the nadir spans 1927 samples, placed where the
// station's grid looks for it, for a pass heading south and for one heading
// north (whose lines the station turns round); the samples around it are
// space, and the part of the sweep beyond the line's picture samples is cut.
constexpr double kMeteorScanHalfAngleDeg = 46.5;
constexpr int kMeteorScanSamples = 1927;
// The picture sample of the sweep's west end, before a northbound line is
// turned round; may lie outside the picture samples.
int meteorScanFirst(bool ascending);

// A picture of the sweep alone (kMeteorScanSamples columns, west to east) laid
// into the picture samples of a Meteor line.
class MeteorScanPicture : public PictureSource {
public:
    MeteorScanPicture(std::shared_ptr<const PictureSource> scan, bool ascending)
        : m_scan(std::move(scan)), m_ascending(ascending) {}
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;

private:
    std::shared_ptr<const PictureSource> m_scan;
    bool m_ascending;
};

struct MeteorPass {
    int lines = 1200;
    bool ascending = false;
    MeteorSync sync = MeteorSync::Type35;
    std::shared_ptr<const PictureSource> picture; // null: test chart
};

class MeteorSynth {
public:
    explicit MeteorSynth(MeteorPass pass);
    int lines() const { return m_pass.lines; }
    std::size_t totalSamples() const {
        return static_cast<std::size_t>(m_pass.lines) * kMeteorSamplesPerLine;
    }
    void renderLine(int k, std::span<std::uint8_t, kMeteorSamplesPerLine> samples) const;

private:
    MeteorPass m_pass;
    std::shared_ptr<const PictureSource> m_picture;
};

std::vector<std::uint8_t> synthesizeMeteor(const MeteorPass& pass);

} // namespace synth
