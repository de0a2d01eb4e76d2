#pragma once
// NOAA channel identification and infrared calibration of a polar picture half.
//
// Beside each 1040-column half of an APT line runs a telemetry strip; down the
// picture it repeats a frame of 16 wedges of 8 lines: 1-8 a grey scale, 9 the
// zero-modulation level, 10-13 the on-board black body's thermistors, 14 the
// patch, 15 the back-scan (the black body as the channel sees it), 16 the
// channel's identification, equal to one of wedges 1-6.
//
// A half is calibrated from one frame found near the middle of the pass:
// a dark space-view line (a minute marker) fixes where to look, the edge of the
// white space view beside the sync burst fixes the columns, the mean space view
// above it is the reference level (the coldest scene the radiometer sees), and
// the step from white wedge 8 into wedge 9 fixes the frame. The grey scale turns
// grey values into linear levels (0 at wedge 9, 100 per wedge up to 800 at wedge
// 8); the thermistors pick the black body's calibration index from POSg.NUM, the
// space view has its own index there, and the linear level moves linearly between
// the two; TEMPg.NUM gives each index its temperature. Group 0 serves channel 3,
// group 1 channels 4 and 5.
//
// Thread: owned by whoever owns the picture (the user-interface thread in the
// program, the caller in halvex-tool and the tests).

#include "polar_picture.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace polar {

inline constexpr int kTelemetryWedges = 16;
inline constexpr int kLinesPerWedge = 8;
inline constexpr int kTemperatureValues = 100;
inline constexpr int kPositionValues = 320;
// Entries of POSg.NUM: the space view's index, and the black body's index for
// each step of 15 in the thermistors' linear level.
inline constexpr int kSpaceIndexEntryGroup0 = 240;
inline constexpr int kSpaceIndexEntryGroup1 = 150;
inline constexpr int kBlackbodyIndexEntry = 277;

using WedgeLevels = std::array<int, kTelemetryWedges>;
using GreyTable = std::array<int, 256>;

// What a half's telemetry strip gave.
struct TelemetryFrame {
    WedgeLevels wedges{};
    // Mean space view beside the picture, grey.
    int referenceLevel = 0;
    // Reception-order line where wedge 1 starts.
    int firstLine = 0;
};

enum class CalibrationStatus {
    NotTried,
    Calibrated,
    TooFewLines,        // fewer than 330 lines
    NoDarkLine,         // no minute marker in the space view within 200 lines
    NoFrame,            // no step from wedge 8 into wedge 9 within 200 lines
    NoChannel,          // wedge 16 like none of wedges 1-5
    VisibleChannel,     // channels 1 and 2 have no temperatures
    NoCalibrationFiles, // TEMPg.NUM or POSg.NUM missing or short
    ThermistorsOutOfRange,
    EqualReferences, // space view and back-scan on one linear level
};

// A sentence for the user ("calibrated", "not calibrated: ...").
QString statusText(CalibrationStatus status);

// Steps of the calibration, open for the tool and the tests.
// Finds the telemetry frame of half h (0: columns 0..1039, 1: 1040..2079).
std::optional<TelemetryFrame> findTelemetryFrame(const PolarPicture& picture, int half,
                                                 CalibrationStatus* why = nullptr);
// The sensor channel 1..5 named by wedge 16, -1 when none is near.
int channelFromWedges(const WedgeLevels& wedges);
// 0 for channel 3, 1 for channels 4 and 5, -1 for others.
int calibrationGroup(int channel);
// Fills the linear levels the grey scale defines; entries the wedges do not
// reach keep what the table held.
void fillLinearisation(const WedgeLevels& wedges, GreyTable& linear);

// The contents of TEMPg.NUM and POSg.NUM.
struct CalibrationFiles {
    std::array<int, kTemperatureValues> temperaturesK{};
    std::array<int, kPositionValues> positions{};
};
// Reads whitespace-separated integers into values; the count read, or -1 when
// the file does not open. Values beyond those read are left alone.
int readIntegerFile(const QString& path, std::span<int> values);
// Both files of a group from a directory; nothing when either is missing or
// holds fewer values than the group's entries need.
std::optional<CalibrationFiles> readCalibrationFiles(int group, const QString& directory);

// The per-half state a polar document keeps for the lifetime of the document.
class NoaaCalibration {
public:
    NoaaCalibration();

    // Calibrates half h (values above 1 count as 1) from the picture and the
    // calibration files of the directory: 1 when its temperature table was built,
    // -1 when the space view and the back-scan share a level (table unchanged),
    // 0 otherwise (try again later).
    int calibrateHalf(const PolarPicture& picture, int half, const QString& directory);

    int result(int half) const { return m_result[index(half)]; }
    CalibrationStatus status(int half) const { return m_status[index(half)]; }
    // 1..5 once the half's telemetry named it, else -1.
    int channel(int half) const { return m_channel[index(half)]; }
    // The half has a temperature table to read.
    bool hasTemperatures(int half) const {
        return m_status[index(half)] == CalibrationStatus::Calibrated;
    }
    // Kelvin of a grey value in half h; 0 for none.
    int kelvin(int half, int value) const;
    // Kelvin of a pixel value at picture column x.
    int kelvinAt(int x, int value) const { return kelvin(x >= 1040 ? 1 : 0, value); }
    const GreyTable& table(int half) const { return m_tables[index(half)]; }

private:
    static std::size_t index(int half) { return half >= 1 ? 1 : 0; }

    std::array<int, 2> m_result{};
    std::array<int, 2> m_channel{-1, -1};
    std::array<CalibrationStatus, 2> m_status{CalibrationStatus::NotTried,
                                              CalibrationStatus::NotTried};
    std::array<GreyTable, 2> m_tables{};
    GreyTable m_linear{};
};

// Kelvin (0 for none) in whole degrees of the display unit, or 1000 for none.
int kelvinToDisplay(int kelvin, bool fahrenheit);

} // namespace polar
