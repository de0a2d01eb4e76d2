// The decoder against the simulator's own WEFAX synthesis: every family, every
// header path, several pictures in one stream.

#include "receiver/geo_decoder.h"
#include "tools/rxsim/picture_source.h"
#include "tools/rxsim/wefax_synth.h"
#include "wefax_signal.h"

#include <gtest/gtest.h>

using namespace receiver;

namespace {

wefax::Picture rendered(const synth::PictureSource& source) {
    wefax::Picture p(kGeoPixels);
    for (int y = 0; y < kGeoHeight; ++y)
        source.renderRow(y, kGeoHeight,
                         std::span<std::uint8_t>(
                             p.data() + static_cast<std::ptrdiff_t>(y) * kGeoWidth, kGeoWidth));
    return p;
}

struct Expected {
    synth::WefaxPicture sent;
    std::string name;
    std::string title;
    int pictureType;
    // Picture lines sent before a GOES stop tone; the two stop tone lines that end
    // the picture follow them and the rest is black.
    int lines = 800;
};

void decodeAll(GeoSatellite satellite, bool goes8, const std::vector<Expected>& pictures) {
    std::vector<std::uint8_t> stream(2000, 90);
    for (const Expected& e : pictures) {
        const auto s = synth::synthesizeWefax(e.sent);
        stream.insert(stream.end(), s.begin(), s.end());
    }
    GeoOutputs outputs;
    outputs.state = GeoState::WaitingForTone;
    GeoDecoderEnvironment environment;
    MemorySampleSource source(stream);
    GeoDecoderSettings settings;
    settings.satellite = satellite;
    settings.goes8Mode = goes8;
    GeoDecoder decoder(source, outputs, settings, environment);
    std::vector<std::uint8_t> buffer(kGeoPixels);
    for (const Expected& e : pictures) {
        SCOPED_TRACE(e.sent.code);
        ASSERT_EQ(decoder.receivePicture(buffer.data()), GeoDecoder::Outcome::Complete);
        EXPECT_EQ(outputs.pictureText().name.toStdString(), e.name);
        EXPECT_EQ(outputs.pictureText().title.toStdString(), e.title);
        EXPECT_EQ(outputs.pictureType, e.pictureType);
        wefax::Picture sent = rendered(*e.sent.picture);
        wefax::Picture seen = wefax::fromBuffer(buffer.data());
        for (int y = e.lines; y < kGeoHeight; ++y) {
            for (int x = 0; x < kGeoWidth; ++x) {
                const auto i = static_cast<std::size_t>(y * kGeoWidth + x);
                if (y >= e.lines + 2) {
                    ASSERT_EQ(seen[i], 0) << y;
                }
                sent[i] = seen[i];
            }
        }
        EXPECT_GT(wefax::psnr(seen, sent), 40.0);
    }
    EXPECT_EQ(decoder.receivePicture(buffer.data()), GeoDecoder::Outcome::Stopped);
}

synth::WefaxPicture picture(synth::WefaxFamily family, const std::string& code, int variant) {
    synth::WefaxPicture p;
    p.family = family;
    p.code = code;
    p.time = {2024, 5, 1, 12, 30 + variant};
    p.picture = synth::defaultChart(variant);
    return p;
}

} // namespace

TEST(SynthesisedWefax, MeteosatPicturesDecodeWithNameTitleAndContent) {
    using synth::WefaxFamily;
    decodeAll(GeoSatellite::Meteosat, false,
              {{picture(WefaxFamily::Meteosat, "D2", 0), "D2  ", "D2   01-05-24 1230", 0},
               {picture(WefaxFamily::Meteosat, "C03", 1), "C03 ", "C03  01-05-24 1231", 0},
               {picture(WefaxFamily::Meteosat, "ADMN", 2), "ADMN", "ADMN", 0}});
}

TEST(SynthesisedWefax, NewGoesSectorsRelaysAndTheMarker) {
    using synth::WefaxFamily;
    synth::WefaxPicture sector = picture(WefaxFamily::NewGoes, "FD", 0);
    sector.goesSatellite = 'K';
    sector.goesChannel = 'W';
    sector.goesBitSpacing = 1.415;
    synth::WefaxPicture marker = picture(WefaxFamily::NewGoes, "XX", 2);
    marker.goesMarker = true;
    synth::WefaxPicture shortSector = picture(WefaxFamily::NewGoes, "NH01", 3);
    shortSector.lines = 420;
    decodeAll(GeoSatellite::Goes, true,
              {{sector, "GOES10FDWV", "GOES10FDWV 01-05-24 1230", 1},
               {picture(WefaxFamily::NewGoes, "D4", 1), "D4  ", "D4   01-05-24 1231", 0},
               {marker, "GOES", "GOES", 0},
               {shortSector, "GOES8_NHIR", "GOES8_NHIR 01-05-24 1233", 1, 420}});
}

TEST(SynthesisedWefax, OldGoesAndGms) {
    using synth::WefaxFamily;
    synth::WefaxPicture early = picture(WefaxFamily::Goes, "", 1);
    early.lines = 300;
    decodeAll(
        GeoSatellite::Goes, false,
        {{picture(WefaxFamily::Goes, "", 0), "GOES", "GOES", 1}, {early, "GOES", "GOES", 1, 300}});
    decodeAll(
        GeoSatellite::Gms, false,
        {{picture(WefaxFamily::Gms, "MAN", 0), "MANAM", "GMS5 WEFAX 240501 1230 MAN             ",
          2},
         {picture(WefaxFamily::Gms, "B2", 1), "B", "GMS5 WEFAX 240501 1231 B2              ", 2}});
}
