// Recordings as recorders make them: a sample clock off its nominal rate, the
// Doppler curve of a pass, an SDR's I/Q with the carrier off the tuned
// frequency. Each must decode to a straight picture that starts at once.

#include "audio/demodulated_stream.h"
#include "audio/iq_reader.h"
#include "audio/subcarrier_modulator.h"

#include "polar/polar_stream_decoder.h"
#include "tools/rxsim/apt_synth.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

constexpr int kLines = 80; // 40 seconds

// The pass as the interface would stream it, between a second of grey at each
// end (the recorder running before and after the signal).
const std::vector<std::uint8_t>& passStream() {
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> s(4800, 128);
        synth::AptPass pass;
        pass.lines = kLines;
        const auto apt = synth::synthesizeApt(pass);
        s.insert(s.end(), apt.begin(), apt.end());
        s.insert(s.end(), 4800, 128);
        return s;
    }();
    return stream;
}

// Where sync A (seven cycles of two white and two black words) begins in a
// row: the column that fits the pattern best.
int syncAColumn(std::span<const std::uint8_t> row) {
    const int width = static_cast<int>(row.size());
    int best = 0;
    long long bestScore = -1;
    for (int o = 0; o < width; ++o) {
        long long score = 0;
        for (int c = 0; c < 7; ++c)
            for (int w = 0; w < 4; ++w) {
                const int v = row[static_cast<std::size_t>((o + 4 * c + w) % width)];
                score += w < 2 ? v : -v;
            }
        if (score > bestScore) {
            bestScore = score;
            best = o;
        }
    }
    return best;
}

struct Straightness {
    int rows = 0;
    int worst = 0; // the farthest any row's sync lies from the median's, pixels
    std::string columns;
};

// Over every row but the last two, where the pass has ended and the next
// line's sync A no longer follows.
Straightness straightness(const polar::PolarPicture& picture) {
    std::vector<int> columns;
    for (int r = 0; r + 2 < picture.lineCount(); ++r)
        columns.push_back(syncAColumn(picture.row(r)));
    Straightness s;
    s.rows = static_cast<int>(columns.size());
    if (columns.empty())
        return s;
    std::vector<int> sorted = columns;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    for (int c : columns) {
        s.columns += std::to_string(c) + " ";
        const int d = std::abs(c - median);
        s.worst = std::max(s.worst, std::min(d, polar::kNoaaWidth - d));
    }
    return s;
}

struct PathCase {
    const char* name;
    int rateHz;
    audio::SignalPath path;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordedPath : public ::testing::TestWithParam<PathCase> {};

// Every picture starts within a few lines of the signal and keeps sync A in
// one column, within two pixels, to its end.
TEST_P(RecordedPath, DecodesStraightFromTheStart) {
    const PathCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("pass.wav")).toStdString();
    audio::RecordingFormat format;
    format.rateHz = c.rateHz;
    format.sndfileFormat = audio::sndfileFormatNamed("wav16");
    std::string why;
    ASSERT_TRUE(audio::writeModulatedRecording(path, passStream(), format, &why, c.path)) << why;

    auto reader = c.path.iq ? audio::openIqRecording(path, audio::IqFormat::Recording, 0, &why)
                            : audio::openRecording(path, &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    polar::PolarStreamDecoder decoder(p, 0);
    const auto pictures = decoder.decode(stream);
    EXPECT_TRUE(stream.error().empty()) << stream.error();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GE(pictures.front()->lineCount(), kLines - 4);
    const Straightness s = straightness(*pictures.front());
    EXPECT_LE(s.worst, 2) << "over " << s.rows << " rows: " << s.columns;
    ASSERT_NE(stream.clock(), nullptr);
    const double expected = c.path.clockErrorPpm;
    EXPECT_NEAR(stream.clock()->rateErrorPpm(), expected, 30.0 + std::abs(c.path.dopplerPpm));
}

INSTANTIATE_TEST_SUITE_P(
    ClockAndDoppler, RecordedPath,
    ::testing::Values(PathCase{"slow1000", 11025, {-1000.0}}, PathCase{"slow300", 11025, {-300.0}},
                      PathCase{"fast300", 48000, {300.0}}, PathCase{"fast1000", 11025, {1000.0}},
                      // A pass's Doppler curve pressed into 40 seconds, on a fast clock.
                      PathCase{"doppler", 22050, {500.0, 150.0}},
                      // An SDR capture: FM on a carrier 6 kHz off the tuned frequency.
                      PathCase{"iq192k", 192000, {100.0, 0.0, true, 6000.0}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

std::unique_ptr<polar::PolarPicture> decodeRecording(const std::string& path, bool everyLine) {
    std::string why;
    auto reader = audio::openRecording(path, &why);
    if (!reader)
        return nullptr;
    audio::DemodulatedStream stream(std::move(reader));
    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    p.noaaEveryLine = everyLine;
    polar::PolarStreamDecoder decoder(p, 0);
    auto pictures = decoder.decode(stream);
    if (pictures.size() != 1)
        return nullptr;
    return std::move(pictures.front());
}

// Every Line on a recording: lines within a pixel of one another, filled to
// their last column, and a jump in the recording (samples a sound card
// dropped) put right within a few lines.
TEST(EveryLine, KeepsARecordingsLinesInPlace) {
    QTemporaryDir dir;
    audio::RecordingFormat format;
    format.sndfileFormat = audio::sndfileFormatNamed("wav16");
    audio::SignalPath fast;
    fast.clockErrorPpm = 300.0;
    std::vector<std::uint8_t> dropped = passStream();
    const auto at = dropped.begin() + 4800 + 40 * 2400 + 700;
    dropped.erase(at, at + 37);
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& stream;
        int settledFrom; // the first row expected in place
    } cases[] = {{"steady", passStream(), 0}, {"dropped", dropped, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath(QString::fromLatin1(c.name) + ".wav").toStdString();
        std::string why;
        ASSERT_TRUE(audio::writeModulatedRecording(path, c.stream, format, &why, fast)) << why;
        const auto picture = decodeRecording(path, true);
        ASSERT_TRUE(picture);
        EXPECT_GE(picture->lineCount(), kLines - 4);
        std::vector<int> columns;
        for (int r = 2; r + 2 < picture->lineCount(); ++r) {
            const auto row = picture->row(r);
            EXPECT_GT(*std::max_element(row.end() - 8, row.end()), 0) << "row " << r;
            if (r >= c.settledFrom + 2)
                columns.push_back(syncAColumn(row));
        }
        ASSERT_FALSE(columns.empty());
        const auto [low, high] = std::minmax_element(columns.begin(), columns.end());
        EXPECT_LE(*high - *low, 1);
    }
}

// The interface's own stream goes the way it always went: these are the
// pictures it decoded to before the audio sources kept the satellite's clock.
TEST(InterfaceStream, DecodesAsBefore) {
    const struct {
        bool everyLine;
        int lines;
        std::uint64_t hash; // FNV-1a over the rows
    } cases[] = {{false, 79, 0xa80efd8b41dd31d7ull}, {true, 77, 0x9cbc9bbbe96903dfull}};
    for (const auto& c : cases) {
        const bool everyLine = c.everyLine;
        receiver::MemorySampleSource source(passStream());
        polar::PolarParameters p;
        p.satelliteType = polar::kNoaa;
        p.noaaEveryLine = everyLine;
        polar::PolarStreamDecoder decoder(p, 0);
        const auto pictures = decoder.decode(source);
        ASSERT_EQ(pictures.size(), 1u);
        std::uint64_t hash = 1469598103934665603ull;
        for (int r = 0; r < pictures.front()->lineCount(); ++r)
            for (const std::uint8_t v : pictures.front()->row(r))
                hash = (hash ^ v) * 1099511628211ull;
        EXPECT_EQ(pictures.front()->lineCount(), c.lines) << "every line " << everyLine;
        EXPECT_EQ(hash, c.hash) << "every line " << everyLine;
    }
}

// A carrier farther off than the search reaches is refused with the reason,
// not decoded into nothing.
TEST(IqRecording, ACarrierOutsideTheSearchIsRefused) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("far.wav")).toStdString();
    audio::RecordingFormat format;
    format.rateHz = 192000;
    format.sndfileFormat = audio::sndfileFormatNamed("wav16");
    audio::SignalPath far;
    far.iq = true;
    far.carrierOffsetHz = 25000.0;
    std::string why;
    const std::vector<std::uint8_t> shortPass(passStream().begin(),
                                              passStream().begin() + 4 * 4800);
    ASSERT_TRUE(audio::writeModulatedRecording(path, shortPass, format, &why, far)) << why;
    auto reader = audio::openIqRecording(path, audio::IqFormat::Recording, 0, &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> samples(4800);
    stream.read(samples);
    EXPECT_TRUE(stream.ended());
    EXPECT_NE(stream.error().find("no carrier within 10.0 kHz"), std::string::npos)
        << stream.error();
}

// Raw I/Q has no header: each format's pairs, and the wrong shapes refused.
TEST(IqRecording, RawPairsOfEachFormatAndBadShapes) {
    QTemporaryDir dir;
    std::string why;
    EXPECT_FALSE(audio::openIqRecording(dir.filePath(QStringLiteral("x.cu8")).toStdString(),
                                        audio::IqFormat::Cu8, 0, &why));
    EXPECT_NE(why.find("unusable I/Q rate"), std::string::npos) << why;
    const QString empty = dir.filePath(QStringLiteral("empty.cs16"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(audio::openIqRecording(empty.toStdString(), audio::IqFormat::Cs16, 192000, &why));
    EXPECT_NE(why.find("no I/Q"), std::string::npos) << why;
    // Mono audio is not I/Q.
    const std::string mono = dir.filePath(QStringLiteral("mono.wav")).toStdString();
    audio::RecordingFormat format;
    format.rateHz = 96000;
    format.sndfileFormat = audio::sndfileFormatNamed("wav16");
    const std::vector<std::uint8_t> second(4800, 128);
    ASSERT_TRUE(audio::writeModulatedRecording(mono, second, format, &why)) << why;
    EXPECT_FALSE(audio::openIqRecording(mono, audio::IqFormat::Recording, 0, &why));
    EXPECT_NE(why.find("two channels"), std::string::npos) << why;
    EXPECT_TRUE(audio::looksLikeIq(192000, 2));
    EXPECT_FALSE(audio::looksLikeIq(48000, 2));
    EXPECT_FALSE(audio::looksLikeIq(192000, 1));
}

// The real I/Q capture decodes to the 2400 Hz subcarrier it carries.
TEST(IqRecording, RealCaptureGivesItsSubcarrier) {
    const char* dirEnv = std::getenv("KELMORTH_REAL_TESTDATA");
    const QString path =
        QDir(dirEnv ? QString::fromLocal8Bit(dirEnv) : QStringLiteral(KELMORTH_REAL_TESTDATA_DIR))
            .filePath(QStringLiteral("apt_iq_192k_stereo.wav"));
    if (!QFile::exists(path))
        GTEST_SKIP() << "the real I/Q capture is not on this machine: " << path.toStdString();
    std::string why;
    auto reader = audio::openIqRecording(path.toStdString(), audio::IqFormat::Recording, 0, &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> samples(4800 * 5);
    samples.resize(stream.read(samples));
    EXPECT_TRUE(stream.error().empty()) << stream.error();
    EXPECT_GT(samples.size(), 3u * 4800);
    ASSERT_NE(stream.clock(), nullptr);
    EXPECT_TRUE(stream.clock()->locked());
}

} // namespace
