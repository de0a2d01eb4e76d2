// What the geostationary decoder says about a picture must be true: black is
// picture, hiss and lost time are not, and a later transmission never fills an
// earlier picture. The streams are the simulator's own programme (Earth
// pictures with black space above the disc, receiver noise), spoiled the way
// real receptions are: bytes lost on the serial line, the carrier replaced by
// hiss, the reader stalled.

#include "receiver/geo_decoder.h"
#include "wefax_signal.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace receiver;

namespace {

constexpr std::size_t kSamplesPerSecond = 4800;

struct Decoded {
    std::vector<std::uint8_t> pixels; // rows bottom-up, as the decoder's buffer
    SignalGaps gaps;
};

// Every picture of a stream by name (the last one of a name wins).
std::map<std::string, Decoded> decodeStream(std::span<const std::uint8_t> stream) {
    GeoOutputs outputs;
    outputs.state = GeoState::WaitingForTone;
    GeoDecoderEnvironment environment;
    MemorySampleSource source(stream);
    GeoDecoderSettings settings;
    settings.satellite = GeoSatellite::Meteosat;
    GeoDecoder decoder(source, outputs, settings, environment);
    std::vector<std::uint8_t> buffer(kGeoPixels);
    std::map<std::string, Decoded> pictures;
    while (!source.atEnd()) {
        decoder.receivePicture(buffer.data());
        for (FinishedPicture& p : outputs.takeFinished())
            pictures[p.text.name.trimmed().toStdString()] = {std::move(p.pixels), p.gaps};
    }
    return pictures;
}

#if defined(KELMORTH_RXSIM)
std::vector<std::uint8_t> simulated(const QTemporaryDir& dir, const QByteArray& scenario,
                                    const QString& name) {
    const QString scn = dir.filePath(name + ".scn");
    const QString out = dir.filePath(name + ".u8");
    QFile file(scn);
    if (!file.open(QIODevice::WriteOnly) || file.write(scenario) != scenario.size())
        return {};
    file.close();
    QProcess rxsim;
    rxsim.start(QStringLiteral(KELMORTH_RXSIM), {"--once", "--write", out, scn});
    if (!rxsim.waitForFinished(300000) || rxsim.exitCode() != 0)
        return {};
    QFile samples(out);
    if (!samples.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = samples.readAll();
    return {bytes.begin(), bytes.end()};
}
#endif

// Rows top-down of a decoded picture, as a picture.
wefax::Picture seen(const Decoded& d) {
    return wefax::fromBuffer(d.pixels.data());
}

// The rows above `last` (top of the picture) of two pictures agree.
bool topRowsAgree(const Decoded& a, const Decoded& b, int last) {
    const wefax::Picture pa = seen(a);
    const wefax::Picture pb = seen(b);
    const auto n = static_cast<std::ptrdiff_t>(last) * kGeoWidth;
    return std::equal(pa.begin(), pa.begin() + n, pb.begin());
}

} // namespace

TEST(GeoVerdict, BlackIsPictureHissAndLostBytesAreNot) {
#if !defined(KELMORTH_RXSIM)
    GTEST_SKIP() << "rxsim is not part of this build";
#else
    QTemporaryDir dir;
    // C03 (visible) has black space above the disc; at midnight the visible
    // pictures are black where the Earth is in night as well.
    const QByteArray day = "start 2026-12-15T12:00\nseed 5\n"
                           "meteosat code=C03 at=0:05\nmeteosat code=D2 at=4:05\n";
    const QByteArray night = "start 2026-12-15T00:00\nseed 6\n"
                             "meteosat code=C02 at=0:05\nmeteosat code=E3 at=4:05\n";
    // D2's picture runs from about 4:14 to 7:34; the carrier gives way to hiss
    // half-way through it, loud and at an eighth of that.
    const QByteArray hiss = "start 2026-12-15T12:00\nseed 5\n"
                            "meteosat code=D2 at=0:05\nnoise at=2:00 length=2:00\n"
                            "meteosat code=C03 at=4:05\nnoise level=5 at=6:00 length=2:00\n";
    const std::vector<std::uint8_t> dayStream = simulated(dir, day, "day");
    const std::vector<std::uint8_t> nightStream = simulated(dir, night, "night");
    const std::vector<std::uint8_t> hissStream = simulated(dir, hiss, "hiss");
    ASSERT_FALSE(dayStream.empty());
    ASSERT_FALSE(nightStream.empty());
    ASSERT_FALSE(hissStream.empty());

    const auto clean = decodeStream(dayStream);
    for (const auto* stream : {&dayStream, &nightStream}) {
        const auto pictures = decodeStream(*stream);
        ASSERT_EQ(pictures.size(), 2u);
        for (const auto& [name, picture] : pictures)
            EXPECT_TRUE(picture.gaps.empty())
                << name << ": " << picture.gaps.describe().toStdString();
    }

    // Hiss from 2:00 of the programme: D2's lines from about 106 s into its
    // picture, rows 0 to about 375 of the Meteosat picture (sent bottom-up).
    const auto hissed = decodeStream(hissStream);
    for (const char* name : {"D2", "C03"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(hissed.count(name));
        const SignalGaps& gaps = hissed.at(name).gaps;
        ASSERT_EQ(gaps.rows().size(), 1u) << gaps.describe().toStdString();
        EXPECT_EQ(gaps.rows()[0].first, 0);
        EXPECT_NEAR(gaps.rows()[0].last, 375, 6);
    }

    // Bytes cut out of D2 100 s into its item (picture line 366, row 433), as a
    // serial overrun loses them: whole lines, and a stretch that is not.
    const std::size_t cutAt = (4 * 60 + 5 + 100) * kSamplesPerSecond;
    struct Cut {
        std::size_t offset, length;
        int firstRow, lastRow;
    };
    for (const Cut& cut : {Cut{0, 9600, 426, 433}, Cut{123, 9600 + 517, 425, 434}}) {
        SCOPED_TRACE(cut.length);
        std::vector<std::uint8_t> stream = dayStream;
        const auto from = stream.begin() + static_cast<std::ptrdiff_t>(cutAt + cut.offset);
        stream.erase(from, from + static_cast<std::ptrdiff_t>(cut.length));
        const auto pictures = decodeStream(stream);
        ASSERT_TRUE(pictures.count("D2"));
        const Decoded& d2 = pictures.at("D2");
        ASSERT_EQ(d2.gaps.rows().size(), 1u) << d2.gaps.describe().toStdString();
        EXPECT_NEAR(d2.gaps.rows()[0].first, cut.firstRow, 1);
        EXPECT_NEAR(d2.gaps.rows()[0].last, cut.lastRow, 1);
        // The lines sent after the cut are back in their place, with no stop
        // tone at the top of the picture.
        EXPECT_TRUE(topRowsAgree(d2, clean.at("D2"), cut.firstRow - 2));
        EXPECT_TRUE(pictures.at("C03").gaps.empty());
    }

    // A minute lost from the middle of C03 to just before D2's start tone: the
    // rest of C03 is marked, never filled with what came later, and D2 comes
    // whole.
    {
        std::vector<std::uint8_t> stream = dayStream;
        const auto from = stream.begin() + static_cast<std::ptrdiff_t>(150 * kSamplesPerSecond);
        stream.erase(from, stream.begin() + static_cast<std::ptrdiff_t>(238 * kSamplesPerSecond));
        const auto pictures = decodeStream(stream);
        ASSERT_TRUE(pictures.count("C03") && pictures.count("D2"));
        const SignalGaps& gaps = pictures.at("C03").gaps;
        ASSERT_EQ(gaps.rows().size(), 1u) << gaps.describe().toStdString();
        EXPECT_EQ(gaps.rows()[0].first, 0);
        // C03's picture began about 14 s into the programme: line 544 is row 255.
        EXPECT_NEAR(gaps.rows()[0].last, 255, 3);
        EXPECT_TRUE(pictures.at("D2").gaps.empty());
    }
#endif
}

namespace {

// A port read by a thread that the system stopped for a minute at line 300.
class StalledPort : public MemorySampleSource, public GeoDecoderEnvironment {
public:
    using MemorySampleSource::MemorySampleSource;
    bool realTime() const override { return true; }
    long long steadyMs() override {
        // Called once as the picture begins and once for each line after it.
        m_now += ++m_calls == 302 ? 60000 : 250;
        return m_now;
    }

private:
    long long m_now = 0;
    int m_calls = 0;
};

} // namespace

TEST(GeoVerdict, AStallOnALivePortMarksTheRestOfThePicture) {
    wefax::Samples s = wefax::preamble(GeoSatellite::Goes, false);
    wefax::append(s, wefax::flat(2400 + 2 * 1200, 128));
    wefax::append(s, wefax::pictureLines(wefax::testChart(4), false));
    StalledPort port(s);
    GeoOutputs outputs;
    outputs.state = GeoState::WaitingForTone;
    GeoDecoderSettings settings;
    settings.satellite = GeoSatellite::Goes;
    GeoDecoder decoder(port, outputs, settings, port);
    std::vector<std::uint8_t> buffer(kGeoPixels);
    EXPECT_EQ(decoder.receivePicture(buffer.data()), GeoDecoder::Outcome::Cut);
    const std::vector<FinishedPicture> finished = outputs.takeFinished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].gaps.describe(),
              QStringLiteral("incomplete: rows 300\u2013799 without signal"));
}
