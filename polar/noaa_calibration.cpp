#include "noaa_calibration.h"

#include "polar_types.h"

#include "platform/station_dir.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace polar {

namespace {

constexpr int kMinimumLines = 330;
constexpr int kSearchSteps = 200;
// The space view beside a channel is white for an infrared channel (cold space)
// and the minute markers cut two black lines into it.
constexpr int kDarkLineLevel = 70;
constexpr int kSpaceEdgeLevel = 150;
// Wedge 8 is full white and wedge 9 black.
constexpr int kWhiteWedgeLevel = 180;
constexpr int kBlackWedgeLevel = 30;
constexpr int kReferenceLines = 32;
constexpr int kReferenceColumns = 10;
constexpr int kWedgeColumns = 8;
// Lines 2..5 of each wedge are read, clear of the wedges' blurred edges.
constexpr int kWedgeFirstLine = 2;
constexpr int kWedgeReadLines = 4;
constexpr int kLinearStep = 100;

// Where a half's space view and telemetry lie, measured from the edge of the
// space view: a descending picture holds its lines as received, an ascending one
// turned by 180 degrees, so every column runs the other way.
struct HalfColumns {
    bool reversed = false;
    int probe() const { return reversed ? 1014 : 26; }
    int towardEdge() const { return reversed ? 1 : -1; }
    int lastColumn() const { return reversed ? kNoaaHalfWidth - 1 : 0; }
    int reference(int edge) const { return reversed ? edge - 5 : edge + 5; }
    int referenceFirst(int k) const { return reversed ? k - 10 : k; }
    int firstTelemetry(int k) const { return reversed ? k - 952 : k + 952; }
    int telemetryScan(int k) const { return reversed ? k - 957 : k + 957; }
    int wedgeFirst(int k) const { return reversed ? k - 964 : k + 956; }
};

// Reads the pixels of one half by reception-order line; lines beyond those held
// read the nearest held line, columns are kept inside the half.
class HalfReader {
public:
    HalfReader(const PolarPicture& picture, int half)
        : m_picture(picture), m_offset(half >= 1 ? kNoaaHalfWidth : 0) {}

    int operator()(int line, int column) const {
        line = std::clamp(line, 0, std::max(0, m_picture.lineCount() - 1));
        column = std::clamp(column, 0, kNoaaHalfWidth - 1);
        return m_picture.pixel(m_offset + column, m_picture.rowOfLine(line));
    }

private:
    const PolarPicture& m_picture;
    int m_offset;
};

std::optional<TelemetryFrame> fail(CalibrationStatus* why, CalibrationStatus status) {
    if (why)
        *why = status;
    return std::nullopt;
}

} // namespace

QString statusText(CalibrationStatus status) {
    switch (status) {
    case CalibrationStatus::NotTried:
        return QStringLiteral("not calibrated yet");
    case CalibrationStatus::Calibrated:
        return QStringLiteral("calibrated");
    case CalibrationStatus::TooFewLines:
        return QStringLiteral("not calibrated: fewer than 330 lines");
    case CalibrationStatus::NoDarkLine:
        return QStringLiteral("not calibrated: no minute marker in the space view");
    case CalibrationStatus::NoFrame:
        return QStringLiteral("not calibrated: no complete telemetry frame");
    case CalibrationStatus::NoChannel:
        return QStringLiteral("not calibrated: the channel wedge matches no channel");
    case CalibrationStatus::VisibleChannel:
        return QStringLiteral("visible channel: no temperatures");
    case CalibrationStatus::NoCalibrationFiles:
        return QStringLiteral("not calibrated: calibration files TEMP/POS missing or short");
    case CalibrationStatus::ThermistorsOutOfRange:
        return QStringLiteral("not calibrated: thermistor level beyond the calibration files");
    case CalibrationStatus::EqualReferences:
        return QStringLiteral("not calibrated: space view and back-scan on one level");
    }
    return {};
}

std::optional<TelemetryFrame> findTelemetryFrame(const PolarPicture& picture, int half,
                                                 CalibrationStatus* why) {
    const int lines = picture.lineCount();
    if (lines / 2 - 100 <= 64)
        return fail(why, CalibrationStatus::TooFewLines);
    const HalfReader pixel(picture, half);
    const HalfColumns cols{picture.ascending()};

    // A dark line in the space view: a minute marker of an infrared channel (the
    // space view of a visible channel is dark throughout).
    int n = lines / 2 - 100;
    for (int steps = 0; pixel(n, cols.probe()) > kDarkLineLevel; ++n)
        if (++steps > kSearchSteps)
            return fail(why, CalibrationStatus::NoDarkLine);

    // The edge of the white space view where the sync burst's black tail begins.
    int edge = cols.probe();
    if (pixel(n - 64, edge) > kSpaceEdgeLevel) {
        while (edge != cols.lastColumn() && pixel(n - 64, edge) > kSpaceEdgeLevel)
            edge += cols.towardEdge();
    }
    const int k = cols.reference(edge);

    TelemetryFrame frame;
    long sum = 0;
    for (int line = n - 64; line < n - 64 + kReferenceLines; ++line)
        for (int c = 0; c < kReferenceColumns; ++c)
            sum += pixel(line, cols.referenceFirst(k) + c);
    frame.referenceLevel = static_cast<int>(sum / (kReferenceLines * kReferenceColumns));

    // The step from white wedge 8 into black wedge 9.
    int m = n - 32;
    int t = pixel(m, cols.firstTelemetry(k));
    int prev = t;
    for (int steps = 0; !(t < kBlackWedgeLevel && prev > kWhiteWedgeLevel); ++steps) {
        if (steps >= kSearchSteps)
            return fail(why, CalibrationStatus::NoFrame);
        prev = t;
        t = pixel(m, cols.telemetryScan(k));
        ++m;
    }
    frame.firstLine = m - 65;
    for (int w = 0; w < kTelemetryWedges; ++w) {
        long wedgeSum = 0;
        const int top = frame.firstLine + w * kLinesPerWedge + kWedgeFirstLine;
        for (int line = top; line < top + kWedgeReadLines; ++line)
            for (int c = 0; c < kWedgeColumns; ++c)
                wedgeSum += pixel(line, cols.wedgeFirst(k) + c);
        frame.wedges[static_cast<std::size_t>(w)] =
            static_cast<int>(wedgeSum / (kWedgeReadLines * kWedgeColumns));
    }
    // A frame is a grey scale rising from wedge 1 to wedge 8 above the
    // zero-modulation wedge; noise or a strip cut short passes the white-black
    // step by chance but not this, and a channel read from it would be a guess.
    bool rising = frame.wedges[8] < frame.wedges[0];
    for (std::size_t w = 1; w < 8; ++w)
        rising = rising && frame.wedges[w - 1] < frame.wedges[w];
    if (!rising)
        return fail(why, CalibrationStatus::NoFrame);
    return frame;
}

int channelFromWedges(const WedgeLevels& wedges) {
    int channel = -1;
    int best = 255;
    for (int j = 1; j <= 5; ++j) {
        const int d = std::abs(wedges[static_cast<std::size_t>(j - 1)] - wedges[15]);
        if (d < best) {
            best = d;
            channel = j;
        }
    }
    return channel;
}

int calibrationGroup(int channel) {
    if (channel == 3)
        return 0;
    if (channel == 4 || channel == 5)
        return 1;
    return -1;
}

void fillLinearisation(const WedgeLevels& wedges, GreyTable& linear) {
    const int zero = std::clamp(wedges[8], 0, 255);
    for (int g = 0; g < zero; ++g)
        linear[static_cast<std::size_t>(g)] = 0;
    // Wedge 9, then wedges 1..8: linear values 0, 100, ..., 800.
    std::array<int, 9> levels{};
    levels[0] = zero;
    for (int w = 0; w < 8; ++w)
        levels[static_cast<std::size_t>(w + 1)] =
            std::clamp(wedges[static_cast<std::size_t>(w)], 0, 255);
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        const int a = levels[i];
        const int b = levels[i + 1];
        if (a >= b)
            continue;
        const int u = static_cast<int>(i) * kLinearStep;
        for (int g = a; g < b; ++g)
            linear[static_cast<std::size_t>(g)] = u + (g - a) * kLinearStep / (b - a);
    }
    const int top = levels[8];
    if (top < 255) {
        for (int g = top; g <= 255; ++g)
            linear[static_cast<std::size_t>(g)] = 800 + (g - top) * 200 / (255 - top);
    } else {
        linear[255] = 800;
    }
}

int readIntegerFile(const QString& path, std::span<int> values) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The files are a few kilobytes; anything larger is not one of them.
    const QByteArray text = file.read(1 << 16);
    std::size_t count = 0;
    const char* p = text.constData();
    const char* end = p + text.size();
    while (count < values.size()) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p == end)
            break;
        const char* start = p;
        if (*p == '-' || *p == '+')
            ++p;
        long v = 0;
        bool digits = false;
        while (p < end && *p >= '0' && *p <= '9') {
            v = std::min(v * 10 + (*p - '0'), 1000000L);
            digits = true;
            ++p;
        }
        if (!digits || (p < end && !std::isspace(static_cast<unsigned char>(*p))))
            break;
        values[count++] = static_cast<int>(*start == '-' ? -v : v);
    }
    return static_cast<int>(count);
}

std::optional<CalibrationFiles> readCalibrationFiles(int group, const QString& directory) {
    if (group != 0 && group != 1)
        return std::nullopt;
    CalibrationFiles files;
    const int temperatures = readIntegerFile(
        platform::caseInsensitivePath(directory, QStringLiteral("TEMP%1.NUM").arg(group)),
        files.temperaturesK);
    const int positions = readIntegerFile(
        platform::caseInsensitivePath(directory, QStringLiteral("POS%1.NUM").arg(group)),
        files.positions);
    // Every entry the calibration may read must have come from the file.
    if (temperatures < kTemperatureValues - 1 || positions < kPositionValues)
        return std::nullopt;
    return files;
}

NoaaCalibration::NoaaCalibration() = default;

int NoaaCalibration::calibrateHalf(const PolarPicture& picture, int half,
                                   const QString& directory) {
    const std::size_t h = index(half);
    auto finish = [&](CalibrationStatus status, int result) {
        // A table built before stays readable; a later failure only says why.
        if (m_status[h] != CalibrationStatus::Calibrated || status == CalibrationStatus::Calibrated)
            m_status[h] = status;
        m_result[h] = result;
        return result;
    };
    CalibrationStatus why = CalibrationStatus::NoFrame;
    const std::optional<TelemetryFrame> frame = findTelemetryFrame(picture, half, &why);
    if (!frame)
        return finish(why, 0);
    const WedgeLevels& v = frame->wedges;
    const int channel = channelFromWedges(v);
    m_channel[h] = channel;
    const int group = calibrationGroup(channel);
    if (channel < 0)
        return finish(CalibrationStatus::NoChannel, 0);
    if (group < 0)
        return finish(CalibrationStatus::VisibleChannel, 0);
    const std::optional<CalibrationFiles> files = readCalibrationFiles(group, directory);
    if (!files)
        return finish(CalibrationStatus::NoCalibrationFiles, 0);

    fillLinearisation(v, m_linear);
    auto linear = [this](int grey) {
        return m_linear[static_cast<std::size_t>(std::clamp(grey, 0, 255))];
    };
    const int thermistors = (v[9] + v[10] + v[11] + v[12]) / 4;
    const int entry = kBlackbodyIndexEntry + linear(thermistors) / 15;
    if (entry >= kPositionValues)
        return finish(CalibrationStatus::ThermistorsOutOfRange, 0);
    const int blackbody = files->positions[static_cast<std::size_t>(entry)];
    const int reference =
        files->positions[group == 0 ? kSpaceIndexEntryGroup0 : kSpaceIndexEntryGroup1];
    const int backScanLinear = linear(v[14]);
    const int referenceLinear = linear(frame->referenceLevel);
    if (referenceLinear == backScanLinear)
        return finish(CalibrationStatus::EqualReferences, -1);

    GreyTable& table = m_tables[h];
    for (int g = 0; g < 256; ++g) {
        if (g > frame->referenceLevel) {
            table[static_cast<std::size_t>(g)] = 0;
            continue;
        }
        const long long c = blackbody + static_cast<long long>(reference - blackbody) *
                                            (linear(g) - backScanLinear) /
                                            (referenceLinear - backScanLinear);
        const int ci = static_cast<int>(std::clamp<long long>(c, 1, 98));
        table[static_cast<std::size_t>(g)] = files->temperaturesK[static_cast<std::size_t>(ci)];
    }
    return finish(CalibrationStatus::Calibrated, 1);
}

int NoaaCalibration::kelvin(int half, int value) const {
    if (value < 0 || value > 255)
        return 0;
    return m_tables[index(half)][static_cast<std::size_t>(value)];
}

int kelvinToDisplay(int kelvin, bool fahrenheit) {
    if (kelvin <= 0)
        return 1000;
    const int celsius = kelvin - 273;
    return fahrenheit ? 9 * celsius / 5 + 32 : celsius;
}

} // namespace polar
