#include "audio/demodulated_stream.h"
#include "audio/subcarrier_modulator.h"

#include "polar/polar_stream_decoder.h"
#include "polar/polar_types.h"
#include "tools/rxsim/apt_synth.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kLines = 24;

// A short NOAA pass as the interface streams it, after two seconds of grey.
const std::vector<std::uint8_t>& passStream() {
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> s(2 * 4800, 128);
        synth::AptPass pass;
        pass.lines = kLines;
        const auto apt = synth::synthesizeApt(pass);
        s.insert(s.end(), apt.begin(), apt.end());
        s.insert(s.end(), 4800, 128);
        return s;
    }();
    return stream;
}

std::unique_ptr<polar::PolarPicture> decodeOne(receiver::SampleSource& source) {
    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    polar::PolarStreamDecoder decoder(p, 0);
    auto pictures = decoder.decode(source);
    if (pictures.size() != 1)
        return nullptr;
    return std::move(pictures.front());
}

// How closely the pixels of two pictures follow one another (1: exactly,
// whatever their levels), over the rows both hold.
double correlation(const polar::PolarPicture& a, const polar::PolarPicture& b) {
    const int rows = std::min(a.lineCount(), b.lineCount());
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    long long n = 0;
    for (int r = 0; r < rows; ++r) {
        const auto ra = a.row(r), rb = b.row(r);
        for (std::size_t x = 0; x < ra.size(); ++x, ++n) {
            const double u = ra[x], v = rb[x];
            sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
        }
    }
    if (n == 0)
        return 0;
    const double cov = sab - sa * sb / n;
    return cov / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// Mean difference per pixel over the rows both pictures hold.
double meanDifference(const polar::PolarPicture& a, const polar::PolarPicture& b) {
    const int rows = std::min(a.lineCount(), b.lineCount());
    double sum = 0;
    long long n = 0;
    for (int r = 0; r < rows; ++r) {
        const auto ra = a.row(r), rb = b.row(r);
        for (std::size_t x = 0; x < ra.size(); ++x, ++n)
            sum += std::abs(int(ra[x]) - int(rb[x]));
    }
    return n ? sum / static_cast<double>(n) : 1e9;
}

const polar::PolarPicture& rawPicture() {
    static const std::unique_ptr<polar::PolarPicture> picture = [] {
        receiver::MemorySampleSource source(passStream());
        return decodeOne(source);
    }();
    return *picture;
}

// How closely two sample streams follow one another sample for sample over
// [from, to) (1: exactly, whatever their gains).
double streamCorrelation(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                         std::size_t from, std::size_t to) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const std::size_t end = std::min({to, a.size(), b.size()});
    double n = 0;
    for (std::size_t i = from; i < end; ++i, ++n) {
        const double u = a[i], v = b[i];
        sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
    if (n < 1)
        return 0;
    return (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// The demodulated audio is the stream it was made from, sample for sample and
// with no delay, whatever the recording's rate, depth, channels and format,
// and it decodes to the stream's picture. The levels differ only by the gain
// that the demodulator sets as the interface's level control would.
TEST(DemodulatedStream, EveryFormatGivesTheStreamItWasMadeFrom) {
    ASSERT_GE(rawPicture().lineCount(), kLines - 3);
    struct Case {
        const char* format;
        int rateHz, channels;
    };
    const Case cases[] = {{"wav8", 11025, 1},     {"wav8", 48000, 2},     {"wav16", 48000, 2},
                          {"wav16", 11025, 1},    {"wav24", 48000, 1},    {"wav24", 11025, 2},
                          {"wavfloat", 11025, 2}, {"wavfloat", 48000, 1}, {"flac16", 11025, 2},
                          {"flac24", 48000, 1}};
    QTemporaryDir dir;
    const std::vector<std::uint8_t>& raw = passStream();
    // The pass itself, clear of the grey lead-in over which the gain settles.
    const std::size_t passFrom = 2 * 4800, passTo = raw.size() - 4800;
    std::unique_ptr<polar::PolarPicture> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.rateHz) + " Hz " +
                     std::to_string(c.channels) + " ch");
        const std::string path = QDir(dir.path()).filePath(QStringLiteral("pass")).toStdString();
        audio::RecordingFormat f{c.rateHz, c.channels, audio::sndfileFormatNamed(c.format)};
        std::string why;
        ASSERT_TRUE(audio::writeModulatedRecording(path, raw, f, &why)) << why;

        auto reader = audio::openRecording(path, &why);
        ASSERT_TRUE(reader) << why;
        EXPECT_EQ(reader->rateHz(), c.rateHz);
        audio::DemodulatedStream stream(std::move(reader));
        std::vector<std::uint8_t> samples(raw.size() + 4800);
        samples.resize(stream.read(samples));
        EXPECT_TRUE(stream.error().empty()) << stream.error();
        EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(raw.size()), 1.0);
        EXPECT_GT(streamCorrelation(samples, raw, passFrom, passTo), 0.999);
        // A sample early or late would agree far less.
        EXPECT_LT(streamCorrelation(std::span(samples).subspan(1), raw, passFrom, passTo), 0.97);

        reader = audio::openRecording(path, &why);
        ASSERT_TRUE(reader) << why;
        audio::DemodulatedStream again(std::move(reader));
        auto picture = decodeOne(again);
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->lineCount(), rawPicture().lineCount(), 1);
        EXPECT_GT(correlation(*picture, rawPicture()), 0.998);
        if (first)
            EXPECT_LT(meanDifference(*picture, *first), 1.0);
        else
            first = std::move(picture);
    }
}

// Two passes in one recording, the receiver silent between them for longer
// than a picture waits for its signal: both pictures come out.
TEST(DemodulatedStream, EveryPassOfARecordingIsDecoded) {
    std::vector<std::uint8_t> twoPasses = passStream();
    twoPasses.insert(twoPasses.end(), 2 * polar::kNoSignalLimit / 4800 * 4800 + 5 * 4800, 0);
    twoPasses.insert(twoPasses.end(), passStream().begin(), passStream().end());
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("two.wav")).toStdString();
    std::string why;
    ASSERT_TRUE(audio::writeModulatedRecording(
        path, twoPasses, {11025, 1, audio::sndfileFormatNamed("wav16")}, &why))
        << why;
    auto reader = audio::openRecording(path, &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    polar::PolarStreamDecoder decoder(p, 0);
    const auto pictures = decoder.decode(stream);
    ASSERT_EQ(pictures.size(), 2u);
    // The first picture runs on into the silence that ends it.
    for (const auto& picture : pictures) {
        EXPECT_GE(picture->lineCount(), rawPicture().lineCount() - 1);
        EXPECT_GT(correlation(*picture, rawPicture()), 0.99);
    }
}

TEST(DemodulatedStream, RawAudioOnADescriptorDecodesLikeARecording) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("raw"));
    std::string raw;
    audio::appendModulatedRaw(passStream(), 22050, raw);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw.data(), static_cast<qint64>(raw.size()));
    }
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string why;
    auto reader = audio::openRawAudio(fd, 22050, 1, &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    const auto picture = decodeOne(stream);
    ::close(fd);
    ASSERT_TRUE(picture);
    EXPECT_GT(correlation(*picture, rawPicture()), 0.998);
}

// Audio of a stated length gives 4800 samples a second of it, and digital
// silence gives the interface's no-signal level.
TEST(SubcarrierDemodulator, GivesTheInterfaceRateAndSilenceAsZero) {
    for (int rate : {8000, 9600, 11025, 44100, 48000}) {
        SCOPED_TRACE(rate);
        audio::SubcarrierDemodulator demodulator(rate);
        ASSERT_TRUE(demodulator.ok()) << demodulator.error();
        std::vector<float> silence(static_cast<std::size_t>(rate) / 7, 0.0f);
        std::vector<std::uint8_t> out;
        for (int i = 0; i < 21; ++i)
            demodulator.push(silence, out);
        demodulator.finish(out);
        EXPECT_NEAR(static_cast<double>(out.size()), 3 * 4800.0, 30.0);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t v) { return v == 0; }));
    }
}

// Hostile and broken recordings: a clear reason, never a crash; what a
// truncated recording holds before the break is still decoded.
TEST(AudioReader, HostileHeadersGiveAReason) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path.toStdString();
    };
    auto wavHeader = [](quint16 tag, quint16 channels, quint32 rate, quint16 bits,
                        quint32 dataBytes) {
        QByteArray h("RIFF\0\0\0\0WAVEfmt ", 16);
        auto u16 = [&](quint16 v) { h.append(char(v & 0xFF)).append(char(v >> 8)); };
        auto u32 = [&](quint32 v) {
            u16(quint16(v & 0xFFFF));
            u16(quint16(v >> 16));
        };
        u32(16);
        u16(tag);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(quint16(channels * bits / 8));
        u16(bits);
        h.append("data", 4);
        u32(dataBytes);
        return h;
    };
    const QByteArray someAudio(4000, '\x10');
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty.wav", QByteArray()},
        {"text.wav", QByteArray("this is not audio at all")},
        {"zero-length.wav", wavHeader(1, 1, 11025, 16, 0)},
        {"no-channels.wav", wavHeader(1, 0, 11025, 16, 4000) + someAudio},
        {"slow.wav", wavHeader(1, 1, 2000, 16, 4000) + someAudio},
        {"huge-rate.wav", wavHeader(1, 1, 0xFFFFFFF0u, 16, 4000) + someAudio},
        {"unknown-tag.wav", wavHeader(0x1234, 1, 11025, 16, 4000) + someAudio},
        {"flac-magic.flac", QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(40, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto reader = audio::openRecording(write(c.name, c.bytes), &why);
        EXPECT_FALSE(reader);
        EXPECT_FALSE(why.empty());
    }
}

TEST(AudioReader, ATruncatedRecordingKeepsWhatItHoldsAndSaysSo) {
    QTemporaryDir dir;
    for (const char* format : {"wav16", "flac16"}) {
        SCOPED_TRACE(format);
        const std::string path =
            QDir(dir.path()).filePath(QString::fromLatin1(format)).toStdString();
        audio::RecordingFormat f{11025, 1, audio::sndfileFormatNamed(format)};
        std::string why;
        ASSERT_TRUE(audio::writeModulatedRecording(path, passStream(), f, &why)) << why;
        // Cut the file short without touching its header: it now claims more
        // audio than it holds.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.resize(file.size() * 3 / 4));
        auto reader = audio::openRecording(path, &why);
        ASSERT_TRUE(reader) << why;
        audio::DemodulatedStream stream(std::move(reader));
        const auto picture = decodeOne(stream);
        ASSERT_TRUE(picture);
        EXPECT_GT(picture->lineCount(), 10);
        EXPECT_LT(picture->lineCount(), kLines);
        EXPECT_FALSE(stream.error().empty());
    }
}

// A real recording of a NOAA pass, kept outside the repository.
TEST(DemodulatedStream, RealRecordingHasSyncOnEveryLine) {
    const char* dirEnv = std::getenv("KELMORTH_APT_TESTDATA");
    const QString path =
        QDir(dirEnv ? QString::fromLocal8Bit(dirEnv) : QStringLiteral(KELMORTH_APT_TESTDATA_DIR))
            .filePath(QStringLiteral("noaa19_10s_48k.wav"));
    if (!QFile::exists(path))
        GTEST_SKIP() << "the real APT recording is not on this machine: " << path.toStdString();
    std::string why;
    auto reader = audio::openRecording(path.toStdString(), &why);
    ASSERT_TRUE(reader) << why;
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> samples(4800 * 11);
    samples.resize(stream.read(samples));
    EXPECT_TRUE(stream.error().empty()) << stream.error();
    ASSERT_GE(samples.size(), 9u * 4800);

    // Sync A is seven cycles of 1040 Hz: per line, where does it correlate best?
    std::vector<double> pattern(32);
    for (std::size_t k = 0; k < pattern.size(); ++k)
        pattern[k] =
            std::sin(2 * std::numbers::pi * 1040.0 * (static_cast<double>(k) + 0.5) / 4800.0) > 0
                ? 1
                : -1;
    std::vector<int> peaks;
    for (std::size_t line = 0; (line + 1) * 2400 + pattern.size() <= samples.size(); ++line) {
        double best = -1e9;
        int at = 0;
        for (int o = 0; o < 2400; ++o) {
            double sum = 0;
            for (std::size_t k = 0; k < pattern.size(); ++k)
                sum += pattern[k] * (samples[line * 2400 + o + k] - 128.0);
            if (sum > best) {
                best = sum;
                at = o;
            }
        }
        peaks.push_back(at);
    }
    ASSERT_GE(peaks.size(), 18u);
    // The sync keeps its place on every line, give or take the drift of the
    // recorder's clock over ten seconds and, on a noisy line, one cycle of the
    // 1040 Hz pattern (4.6 samples) that the plain sign template may settle on
    // early or late.
    std::vector<int> sorted = peaks;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int place = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < peaks.size(); ++i)
        EXPECT_LE(std::abs(peaks[i] - place), 6) << "line " << i;

    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    polar::PolarStreamDecoder decoder(p, 0);
    const auto pictures = decoder.decode(samples);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GE(pictures.front()->lineCount(), 16);
}

} // namespace
