/*
 * Tests reading and writing HalvexSettings through a SettingsStore kept in a fresh temporary
 * directory for each test. The tests check the defaults from an empty store, the conversions and
 * clamps applied on reading, the text forms written for each value and a round trip back, the
 * radiofax values that are kept or replaced when damaged, and where the main window is placed from
 * stored state.
 */
#include "app/halvex_settings.h"
#include "app/placement.h"

#include "platform/settings_store.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Each test gets its own empty settings store.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        m_store = std::make_unique<platform::SettingsStore>(QString::fromLatin1(kHalvexTitle));
    }
    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_store;
};

} // namespace

TEST_F(SettingsTest, FirstStartWithEmptyStoreGivesTheDefaults) {
    const HalvexSettings s = readHalvexSettings(*m_store);
    // An empty store gives Meteosat, port 0, channel 0 and all three overlays on.
    EXPECT_EQ(s.geoSat, kMeteosat);
    EXPECT_EQ(s.geoComPort, 0);
    EXPECT_EQ(s.geostationaryChannel, 0);
    EXPECT_EQ(s.geostationaryInput, 0);
    EXPECT_EQ(s.overlayIR + s.overlayVIS + s.overlayWV, 3);
    EXPECT_EQ(s.paletteIR, "over_ir.plt");
    EXPECT_EQ(s.paletteVIS, "over_vis.plt");
    EXPECT_EQ(s.paletteWV, "over_ir.plt");
    EXPECT_EQ(s.gpsComPort, 2);
    EXPECT_EQ(s.tempsDegF, 1);
    EXPECT_EQ(s.autoLevelSet, 1);
    EXPECT_EQ(s.levelNames[3], "NOAA");
    EXPECT_EQ(s.locationIndex, 0);
    EXPECT_EQ(s.gridLineColour, 0x5555FF);
    EXPECT_EQ(s.multiSchElv, 0.0);
}

TEST_F(SettingsTest, ReadingAppliesTheConversions) {
    struct Case {
        const char* geoSat;
        const char* port;
        int expectedSat;
        int expectedPort;
    };
    // Satellite names match without regard to case, and port text "COMn" reads as index n - 1, so
    // COM3 gives 2. Unrecognised names, the empty one too, give Meteosat, and in those rows the
    // port reads as 0.
    const Case cases[] = {
        {"goes", "COM3", kGoes, 2},
        {"Gms", "COM4", kGms, 3},
        {"Himawari", "COM7", kMeteosat, 0},
        {"", "com2", kMeteosat, 0},
    };
    for (const Case& c : cases) {
        m_store->writeText("ReceiveOptions", "GeoSat", c.geoSat);
        m_store->writeText("ReceiveOptions", "GeoComPort", c.port);
        const HalvexSettings s = readHalvexSettings(*m_store);
        EXPECT_EQ(s.geoSat, c.expectedSat) << c.geoSat;
        EXPECT_EQ(s.geoComPort, c.expectedPort) << c.port;
    }

    m_store->writeInt("TempSlice", "UserTempMin", -150);
    m_store->writeInt("TempSlice", "UserTempMax", -120);
    m_store->writeInt("ReceiveOptions", "GeostationaryChannel", 3);
    m_store->writeText("TrackingOptions", "MultiSchElv", "12.5abc");
    m_store->writeText("UserLocation", "Latitude2", "");
    m_store->writeInt("UserLocation", "LocationNumber", 4);
    const HalvexSettings s = readHalvexSettings(*m_store);
    // Out-of-range slice limits are clamped: -150 reads as -100 and -120 as -85.
    EXPECT_EQ(s.userTempMin, -100);
    EXPECT_EQ(s.userTempMax, -85);
    // The channel is stored one-based, so 3 reads as 2, and the writing test stores 2 as 3.
    EXPECT_EQ(s.geostationaryChannel, 2);
    // Only the leading number of "12.5abc" is read, giving 12.5.
    EXPECT_EQ(s.multiSchElv, 12.5);
    // An empty latitude reads as 0.0.
    EXPECT_EQ(s.locations[1].latitude, 0.0);
    // LocationNumber is one-based, so 4 gives index 3.
    EXPECT_EQ(s.locationIndex, 3);

    int lo = 40, hi = 45;
    // A 40 to 45 slice is widened to 35 to 50, five degrees each way.
    clampUserSlice(lo, hi);
    EXPECT_EQ(lo, 35);
    EXPECT_EQ(hi, 50);
}

TEST_F(SettingsTest, WritingStoresEveryValueInItsStoredForm) {
    HalvexSettings s = readHalvexSettings(*m_store);
    s.geoSat = kGoes;
    s.polarSat = kOkean;
    s.geostationaryChannel = 2;
    s.polarComPort = 3;
    s.locations[0] = {QStringLiteral("Kelmorth"), 55.126, 4.5};
    s.multiSchLength = 1.5;
    s.polarSource = 2;
    s.polarSoundCard = QStringLiteral("usb-radio-card");
    s.polarSoundCardLevel = 30;
    s.polarSdr = {QStringLiteral("driver=rtlsdr,serial=00000001"), 137900, -1, -12, 0};
    writeHalvexSettings(*m_store, s);
    // Satellites are written as upper-case names, and port index 3 as "COM4".
    EXPECT_EQ(m_store->readText("ReceiveOptions", "GeoSat"), "GOES");
    EXPECT_EQ(m_store->readText("ReceiveOptions", "PolarSat"), "OKEAN");
    EXPECT_EQ(m_store->readInt("ReceiveOptions", "GeostationaryChannel", 0), 3);
    EXPECT_EQ(m_store->readText("ReceiveOptions", "PolarComPort"), "COM4");
    // Latitude is written with two decimals, so 55.126 becomes "55.13".
    EXPECT_EQ(m_store->readText("UserLocation", "Latitude1"), "55.13");
    EXPECT_EQ(m_store->readText("TrackingOptions", "MultiSchLength"), "1.500");
    // MultiSchLength keeps three decimals and MultiSchElv one.
    EXPECT_EQ(m_store->readText("TrackingOptions", "MultiSchElv"), "0.0");
    EXPECT_EQ(m_store->readInt("UserLocation", "LocationNumber", 0), 1);

    const HalvexSettings back = readHalvexSettings(*m_store);
    EXPECT_EQ(back.geoSat, kGoes);
    EXPECT_EQ(back.polarSat, kOkean);
    EXPECT_EQ(back.geostationaryChannel, 2);
    EXPECT_EQ(back.locations[0].name, "Kelmorth");
    EXPECT_EQ(back.polarSource, 2);
    EXPECT_EQ(back.polarSoundCard, "usb-radio-card");
    EXPECT_EQ(back.polarSoundCardLevel, 30);
    // The geostationary level was never set and reads back at its default of 36.
    EXPECT_EQ(back.geoSoundCardLevel, 36);
    EXPECT_EQ(back.polarSdr, s.polarSdr);
    // An SDR choice that was never set round-trips as the empty default.
    EXPECT_EQ(back.geoSdr, HalvexSettings::SdrChoice{});
}

TEST_F(SettingsTest, RadiofaxWindowChoiceIsKeptAndDamagedValuesAreReplaced) {
    HalvexSettings s = readHalvexSettings(*m_store);
    EXPECT_EQ(s.faxListening, fax::FaxListening{});
    EXPECT_EQ(s.faxResume, 0);
    s.faxListening.kind = fax::FaxListening::kCommand;
    s.faxListening.soundCard = QStringLiteral("hw:1,0");
    s.faxListening.audioCommand = QStringLiteral("rtl_fm -M usb -f 7880k -s 12k -");
    s.faxListening.audioRateHz = 12000;
    s.faxListening.recording = QStringLiteral("/srv/fax/DDK 1102.wav");
    s.faxListening.lpm = 120;
    s.faxListening.ioc = 576;
    s.faxListening.correctionPpm = -180;
    s.faxListening.autoSave = true;
    s.faxResume = 1;
    writeHalvexSettings(*m_store, s);
    const HalvexSettings back = readHalvexSettings(*m_store);
    EXPECT_EQ(back.faxListening, s.faxListening);
    EXPECT_EQ(back.faxResume, 1);

    // Values the window does not offer, edited in by hand or left by damage.
    const struct {
        const char* key;
        const char* text;
    } damaged[] = {{"Source", "7"},
                   {"AudioRate", "12"},
                   {"LPM", "100"},
                   {"IOC", "banana"},
                   {"CorrectionPPM", "99999"}};
    for (const auto& d : damaged)
        m_store->writeText("Radiofax", d.key, d.text);
    const fax::FaxListening checked = readHalvexSettings(*m_store).faxListening;
    // Each damaged value is replaced on reading: an unknown source becomes the sound card, rate 12
    // becomes 8000, LPM 100 and IOC "banana" become 0, and a correction of 99999 is limited to
    // 2000.
    EXPECT_EQ(checked.kind, fax::FaxListening::kSoundCard);
    EXPECT_EQ(checked.audioRateHz, 8000);
    EXPECT_EQ(checked.lpm, 0);
    EXPECT_EQ(checked.ioc, 0);
    EXPECT_EQ(checked.correctionPpm, 2000);
    // The audio command is not damaged and keeps its saved text.
    EXPECT_EQ(checked.audioCommand, s.faxListening.audioCommand);
}

TEST(Placement, StoredRectangleOnlyForANormalWindowWithATopEdge) {
    const QRect screen(0, 0, 1280, 1024);
    HalvexSettings s;
    // With nothing stored, the frame is the screen inset by 10 pixels per side: 1280 - 20 = 1260
    // wide and 1024 - 20 = 1004 high.
    EXPECT_EQ(mainWindowPlacement(s, screen).frame, QRect(10, 10, 1260, 1004)); // first start

    s.windowState = 1;
    s.windowLeft = 100;
    s.windowTop = 0;
    s.windowRight = 900;
    s.windowBottom = 700;
    // State 1 uses the stored edges: left 100 to right 900 gives width 800, and a top of 0 is
    // still accepted.
    EXPECT_EQ(mainWindowPlacement(s, screen).frame, QRect(100, 0, 800, 700));
    EXPECT_FALSE(mainWindowPlacement(s, screen).maximise);

    s.windowState = 3; // maximised: placed inside the screen, then maximised
    // State 3 ignores the stored edges, takes the inset frame and asks for a maximised window.
    EXPECT_EQ(mainWindowPlacement(s, screen).frame, QRect(10, 10, 1260, 1004));
    EXPECT_TRUE(mainWindowPlacement(s, screen).maximise);
}
