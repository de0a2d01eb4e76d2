/*
 * Drives the receiver link and the geostationary worker against fake interfaces on
 * pseudo-terminals. It covers channel scheduling and select bytes, identification and startup
 * commands, and a polar and a geostationary user sharing one port. It also covers failure results,
 * recovery after an unplug, and the serial port test. The device records commands on its own
 * thread, so tests poll with waitFor. LevelList::instance() is shared, so tests that fill it clear
 * it at their end.
 */
#include "fake_interface.h"
#include "receiver/geo_worker.h"
#include "receiver/input_select.h"
#include "receiver/level_list.h"
#include "receiver/port_test.h"
#include "receiver/receiver_link.h"

#include "platform/serial_port.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

using namespace receiver;
using Clock = std::chrono::steady_clock;

namespace {

// Pinning the clock at 12:00 makes schedule lookups repeatable; tests that need time to move
// replace it.
LinkSettings linkTo(const FakeInterface& device, LinkRole role = LinkRole::Geostationary) {
    LinkSettings s;
    s.role = role;
    s.portIndex = 2;
    s.devicePath = device.devicePath();
    s.clock = [] { return QTime(12, 0); };
    return s;
}

// Polls every 10 ms and returns true once done() holds, or false after ms milliseconds. The
// condition is checked first, so one that already holds returns at once.
template <typename Predicate> bool waitFor(Predicate done, int ms = 5000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::uint8_t> after(const std::vector<std::uint8_t>& all, std::size_t from) {
    // A start beyond the log's end is clamped, giving an empty result rather than an iterator past
    // the end.
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
}

} // namespace

TEST(InputSelect, ScheduledChannelLooksOneMinuteAhead) {
    // The schedule holds one character per minute of the day; index 690 is 11 × 60 + 30.
    QByteArray schedule(kMinutesPerDay, '1');
    schedule[0] = '2';
    schedule[690] = '2'; // 11:30
    const auto mode = GeoChannelMode::Scheduled;
    // The next minute's entry is read, wrapping at midnight. At 23:59 it reads entry 0, which is
    // '2'. At 0:00 and 11:30 it reads entries 1 and 691, which are '1'.
    EXPECT_TRUE(geoWantsChannel2(mode, schedule, 23, 59));
    EXPECT_FALSE(geoWantsChannel2(mode, schedule, 0, 0));
    EXPECT_TRUE(geoWantsChannel2(mode, schedule, 11, 29));
    EXPECT_FALSE(geoWantsChannel2(mode, schedule, 11, 30));
    EXPECT_FALSE(geoWantsChannel2(mode, QByteArray(), 23, 59)); // no schedule: channel 1
    EXPECT_TRUE(geoWantsChannel2(GeoChannelMode::Channel2, QByteArray(), 3, 3));

    using B = std::vector<std::uint8_t>;
    // Type A gets one select byte and type C gets two.
    EXPECT_EQ(geoSelectBytes(InterfaceType::A, ReceiverInput::Geostationary1, true), B{0x01});
    EXPECT_EQ(geoSelectBytes(InterfaceType::C, ReceiverInput::Geostationary2, true),
              (B{0x01, 0x9A}));
    EXPECT_EQ(geoSelectBytes(InterfaceType::C, ReceiverInput::Polar, false), (B{0x02, 0x4A}));
}

TEST(ReceiverLink, IdentifiesSelectsAndFollowsTheScheduleAcrossMidnight) {
    // The only level entry names Meteosat with level 50, which the link applies after its seven
    // fixed startup bytes.
    FakeInterface device({.reply = "WNWNWNWNKX72.9"});
    LevelList::instance().setEntries({{"Meteosat", 50}});
    WorkerSignal signal;
    LinkSettings settings = linkTo(device);
    QTime time(23, 58);
    settings.clock = [&time] { return time; };
    settings.channelMode = GeoChannelMode::Scheduled;
    settings.channelSchedule = QByteArray(kMinutesPerDay, '1');
    settings.channelSchedule[0] = '2';
    CReceiverLink link(settings, signal);
    ASSERT_TRUE(link.Open(false));
    EXPECT_TRUE(link.dataPresent());
    EXPECT_EQ(link.Identify(), InterfaceType::C); // both texts: type C

    std::vector<std::uint8_t> expected{0x0D, 0x0C, 0x0E, 0x0E, 0x00, 0x00, 0x0A};
    for (std::uint8_t b : setLevelSequence(50))
        expected.push_back(b);
    ASSERT_TRUE(waitFor([&] { return device.commands().size() >= expected.size(); }));
    EXPECT_EQ(device.commands(), expected);
    EXPECT_EQ(link.levelControl().level(), 50);
    EXPECT_EQ(link.levelEntryName(), "Meteosat");

    const std::size_t before = device.commands().size();
    // At 23:58 the lookahead reads the 23:59 entry, which is '1', so nothing changes. At 23:59 it
    // reads entry 0, and the link sends the two-byte channel 2 selection.
    link.SelectInput(false); // same minute: nothing
    time = QTime(23, 59);
    link.SelectInput(false); // the schedule entry of 00:00 says channel 2
    settings.levelControl = false;
    ASSERT_TRUE(waitFor([&] { return device.commands().size() >= before + 2; }));
    const auto sent = after(device.commands(), before);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], 0x01);
    EXPECT_EQ(sent[1], 0x1A);
    LevelList::instance().setEntries({});
}

TEST(ReceiverLink, StartsWithTheGivenEntryAndTakesAChangedSelectionAtTheNextSelection) {
    FakeInterface device({.reply = "WNWNWNWNKX72.9"});
    LevelList::instance().setEntries({{"Meteosat", 50}, {"Strong", 80}});
    WorkerSignal signal;
    LinkSettings settings = linkTo(device);
    settings.levelEntryName = "Strong";
    CReceiverLink link(settings, signal);
    ASSERT_TRUE(link.Open(false));
    EXPECT_EQ(link.Identify(), InterfaceType::C);
    // The entry given at the start, not the satellite's own, sets the first level.
    ASSERT_TRUE(waitFor([&] { return link.levelControl().level() == 80; }));
    EXPECT_EQ(link.levelEntryName(), "Strong");

    // Within the same minute a changed input and channel are still selected,
    // once.
    const std::size_t before = device.commands().size();
    // A changed input and channel are sent within the same minute, and only by the first
    // SelectInput. The entry name stays Strong even though the selection carries GOES.
    link.changeSelection({ReceiverInput::Geostationary2, GeoChannelMode::Channel2, {}, "GOES"});
    link.SelectInput(false);
    ASSERT_TRUE(waitFor([&] { return device.commands().size() >= before + 2; }));
    const auto sent = after(device.commands(), before);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 2),
              geoSelectBytes(InterfaceType::C, ReceiverInput::Geostationary2, true));
    const std::size_t selected = device.commands().size();
    link.SelectInput(false);
    EXPECT_EQ(device.commands().size(), selected);
    EXPECT_EQ(link.levelEntryName(), "Strong");
    LevelList::instance().setEntries({});
}

TEST(ReceiverLink, TwoWorkersShareOnePortAndOnlyTheOwnerOpensAndCloses) {
    FakeInterface device({.reply = "KX72.9 "});
    GeoWorker geo;
    GeoWorkerSettings gs;
    gs.link = linkTo(device);
    gs.link.levelControl = false;
    gs.sharedPort = true;
    ASSERT_TRUE(geo.start(gs));
    ASSERT_TRUE(waitFor([&] { return geo.portTried(); }));
    ASSERT_TRUE(geo.dataPresent());

    WorkerSignal polarSignal;
    std::atomic<int> polarState{1};
    // The worker opened the port first and owns it. The polar link opens with true and borrows it,
    // taking the interface type and state pointer from the owner.
    CReceiverLink polar(linkTo(device, LinkRole::Polar), polarSignal);
    polar.publishState(&polarState);
    ASSERT_TRUE(polar.Open(true));
    EXPECT_TRUE(polar.borrowed());
    ASSERT_TRUE(polar.waitForOwnerStartup());
    EXPECT_EQ(polar.interfaceType(), InterfaceType::C);
    EXPECT_EQ(polar.peerState(), &geo.outputs().state);
    // A single reset request means the borrower's open did not reset the device.
    EXPECT_EQ(device.resetRequests(), 1);

    // The borrower leaves: the owner's port stays open.
    polar.Close();
    // The probe's open fails while the owner holds the port and succeeds once the worker has
    // stopped.
    platform::SerialPort probe;
    EXPECT_FALSE(probe.open(device.devicePath()));
    EXPECT_EQ(geo.outputs().state, GeoState::WaitingForTone);
    geo.stop();
    EXPECT_EQ(geo.result(), GeoWorker::Result::Ended);
    EXPECT_TRUE(probe.open(device.devicePath())); // the owner closed it
}

TEST(ReceiverLink, GeostationaryWorkerBorrowingFromPolarWaitsOrTakesOver) {
    FakeInterface device({.reply = "WNWNWNWN"});
    WorkerSignal polarSignal;
    std::atomic<int> polarState{4};
    CReceiverLink polar(linkTo(device, LinkRole::Polar), polarSignal);
    // The polar side lets the other reception read while it waits between
    // scheduled pictures (state 6).
    polar.publishState(&polarState, 0, stateBit(6));
    ASSERT_TRUE(polar.Open(true));
    EXPECT_EQ(polar.Identify(), InterfaceType::B);
    polar.markStartupDone();
    // The device reads on its own thread: a marker byte from the owner, once
    // recorded, shows that every byte sent before it has been recorded too.
    // Returns the length of the log up to and including the marker.
    auto recordedSoFar = [&]() -> std::size_t {
        constexpr std::uint8_t kMarker = 0x5A;
        auto markers = [&] {
            const auto all = device.commands();
            return std::count(all.begin(), all.end(), kMarker);
        };
        const auto before = markers();
        // A failed write or a marker that never arrives gives 0, which the callers' ASSERT_GT
        // rejects.
        if (!polar.WriteCommand(std::array<std::uint8_t, 1>{kMarker}) ||
            !waitFor([&] { return markers() > before; }))
            return 0;
        return device.commands().size();
    };

    // Here the polar link owns the port, and its published state decides what the borrowing worker
    // does. State 4 suspends the worker; state 6, the idle bit, lets it wait for the tone.
    for (int polarIdle : {0, 1}) {
        SCOPED_TRACE(polarIdle);
        polarState = polarIdle ? 6 : 4; // AutosaveWaiting, or reading a picture
        const std::size_t before = recordedSoFar();
        ASSERT_GT(before, 0u);
        GeoWorker geo;
        GeoWorkerSettings gs;
        gs.link = linkTo(device);
        gs.sharedPort = true;
        ASSERT_TRUE(geo.start(gs));
        const int expected = polarIdle ? GeoState::WaitingForTone : GeoState::Suspended;
        ASSERT_TRUE(waitFor([&] { return geo.portTried(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(geo.outputs().state, expected);
        EXPECT_EQ(geo.link()->interfaceType(), InterfaceType::B);
        geo.stop();
        const std::size_t end = recordedSoFar();
        ASSERT_GT(end, before);
        // A borrower never resets the interface; an idle polar side gets the
        // geostationary select byte.
        auto sent = after(device.commands(), before);
        // The log from before to end holds the worker's bytes followed by the closing marker.
        // Cutting to end − 1 − before drops that marker.
        sent.resize(end - 1 - before);
        EXPECT_EQ(sent, polarIdle ? std::vector<std::uint8_t>{0x00} : std::vector<std::uint8_t>{});
    }
    EXPECT_EQ(device.resetRequests(), 1);
    std::array<std::uint8_t, 600> block{};
    EXPECT_TRUE(polar.ReadBlock(block)); // still open for its owner
}

TEST(GeoWorker, ReportsNoDataAndNoMemory) {
    {
        // At rate 0 the fake sends nothing, so after a 300 ms read timeout the worker ends with
        // NoData.
        FakeInterface silent({.bytesPerSecond = 0});
        GeoWorker geo;
        GeoWorkerSettings gs;
        gs.link = linkTo(silent);
        gs.link.readTimeoutMs = 300;
        ASSERT_TRUE(geo.start(gs));
        ASSERT_TRUE(waitFor([&] { return geo.outputs().state == GeoState::Ended; }));
        EXPECT_TRUE(geo.portTried());
        EXPECT_FALSE(geo.dataPresent());
        EXPECT_EQ(geo.result(), GeoWorker::Result::NoData);
        geo.stop();
    }
    {
        GeoWorker geo;
        GeoWorkerSettings gs;
        gs.link.devicePath = QStringLiteral("/dev/kelmorth-no-such-port");
        ASSERT_TRUE(geo.start(gs));
        ASSERT_TRUE(waitFor([&] { return geo.outputs().state == GeoState::Ended; }, 1000));
        EXPECT_EQ(geo.result(), GeoWorker::Result::NoData);
        geo.stop();
    }
    {
        FakeInterface device({});
        GeoWorker geo;
        GeoWorkerSettings gs;
        gs.link = linkTo(device);
        // An empty buffer from the allocator ends the worker with NoMemory.
        gs.allocateBuffer = [] { return std::shared_ptr<std::uint8_t[]>(); };
        ASSERT_TRUE(geo.start(gs));
        ASSERT_TRUE(waitFor([&] { return geo.outputs().state == GeoState::Ended; }));
        EXPECT_EQ(geo.result(), GeoWorker::Result::NoMemory);
        geo.stop();
    }
}

TEST(GeoWorker, StopsPromptlyAfterTheDeviceGoesAwayMidPicture) {
    FakeInterface device({});
    GeoWorker geo;
    GeoWorkerSettings gs;
    gs.link = linkTo(device);
    ASSERT_TRUE(geo.start(gs));
    ASSERT_TRUE(waitFor(
        [&] { return geo.outputs().state == GeoState::WaitingForTone && geo.dataPresent(); }));
    ASSERT_TRUE(geo.outputs().startNow());
    ASSERT_TRUE(waitFor([&] { return geo.outputs().lastLine >= 1; }));
    device.unplug();
    // Silence for the lost time keeps the picture going without spinning or failing.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(geo.outputs().state, GeoState::ReadingImage);
    const auto start = Clock::now();
    geo.stop();
    // stop() must return within 500 ms even though reads now fail.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(geo.outputs().state, GeoState::Ended);
}

TEST(GeoWorker, OutageIsWaitedOutThePortReopenedAndTheCutPictureKept) {
    // The device behind a fixed name, as a serial adapter is: unplugged, then
    // plugged in again behind the same name.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("com1"));
    FakeInterface first({.bytesPerSecond = 48000});
    // The worker opens the symbolic link, so pointing it at a new device stands for replugging.
    ASSERT_TRUE(QFile::link(first.devicePath(), name));
    GeoWorker geo;
    GeoWorkerSettings gs;
    gs.link = linkTo(first);
    gs.link.devicePath = name;
    // 48000 bytes per second is ten times the fake's default of 4800, matching streamSpeed 10.
    gs.link.streamSpeed = 10;
    ASSERT_TRUE(geo.start(gs));
    ASSERT_TRUE(waitFor(
        [&] { return geo.outputs().state == GeoState::WaitingForTone && geo.dataPresent(); }));
    ASSERT_TRUE(geo.outputs().startNow());
    // Meteosat lines count down from the bottom row.
    ASSERT_TRUE(waitFor([&] { return geo.outputs().lastLine <= 790; }));
    first.unplug();
    ASSERT_TRUE(waitFor([&] { return geo.link()->readFailuresInARow() > 0; }));
    // Some ten seconds of the stream go by without data: still reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(geo.result(), GeoWorker::Result::Running);
    EXPECT_EQ(geo.outputs().state, GeoState::ReadingImage);
    EXPECT_TRUE(geo.outputs().takeFinished().empty());

    FakeInterface second({.bytesPerSecond = 48000});
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(QFile::link(second.devicePath(), name));
    std::vector<FinishedPicture> finished;
    ASSERT_TRUE(waitFor([&] {
        auto more = geo.outputs().takeFinished();
        finished.insert(finished.end(), more.begin(), more.end());
        return !finished.empty();
    }));
    // The picture is cut where the stream broke off and handed over with the
    // rest marked; the worker waits for the next start tone on the new port,
    // whose input it has selected again.
    ASSERT_EQ(finished.size(), 1u);
    const SignalGaps& gaps = finished[0].gaps;
    // One stretch is marked missing, from row 0 to a row below 790; describe() is printed if the
    // count differs.
    ASSERT_EQ(gaps.rows().size(), 1u) << gaps.describe().toStdString();
    EXPECT_EQ(gaps.rows().front().first, 0);
    EXPECT_LT(gaps.rows().front().last, 790);
    EXPECT_TRUE(waitFor([&] { return geo.outputs().state == GeoState::WaitingForTone; }));
    EXPECT_TRUE(waitFor([&] { return !second.commands().empty(); }));
    EXPECT_EQ(geo.result(), GeoWorker::Result::Running);
    geo.stop();
}

TEST(PortTest, ReportsWhatIsAttached) {
    {
        // Reply and rate together decide the verdict. KX72.9 at 9600 gives type C, no reply at
        // 9600 gives type A, and no reply at 2000 gives the early type, which is not ok.
        FakeInterface device({.reply = "KX72.9 ", .bytesPerSecond = 9600});
        const PortTestReport r = testSerialPort(device.devicePath());
        EXPECT_EQ(r.text, "Receiver interface, type C");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(device.commands().back(), 0x00);
    }
    {
        FakeInterface device({.reply = "", .bytesPerSecond = 9600});
        EXPECT_EQ(testSerialPort(device.devicePath()).text, "Receiver interface, type A");
    }
    {
        FakeInterface device({.reply = "", .bytesPerSecond = 2000});
        const PortTestReport r = testSerialPort(device.devicePath());
        EXPECT_EQ(r.text, "Receiver interface, early type");
        EXPECT_FALSE(r.ok);
    }
    {
        FakeInterface device({});
        platform::SerialPort holder;
        // Holding the port with another SerialPort makes the test's open fail, which is reported
        // as a busy port.
        ASSERT_TRUE(holder.open(device.devicePath()));
        EXPECT_EQ(testSerialPort(device.devicePath()).text, "Access Denied - Port Busy");
    }
    const PortTestReport missing = testSerialPort("/dev/kelmorth-no-such-port");
    EXPECT_EQ(missing.text, "Port Not Found");
    EXPECT_FALSE(missing.ok);
}
