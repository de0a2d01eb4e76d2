// GPS updates against the simulated receiver interface: rxsim switches to its
// NMEA pass-through on 0x04 and back on 0x00, as the interface does. The clock
// is never set here; a recording stand-in answers as a program without the
// right to set the time would be answered.

#include "gps/gps_update.h"

#include "polar/polar_decoder.h"
#include "receiver/port_share.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

using namespace gps;

namespace {

#ifdef KELMORTH_RXSIM
// Starts rxsim with the arguments; the device path is its first line.
QString startRxsim(QProcess& rxsim, const QStringList& args) {
    // Returns an empty string when rxsim does not start within 5 s or prints nothing within 10 s.
    // The callers' "/dev/" assertions catch that.
    rxsim.start(QStringLiteral(KELMORTH_RXSIM), args);
    if (!rxsim.waitForStarted(5000) || !rxsim.waitForReadyRead(10000))
        return {};
    return QString::fromLocal8Bit(rxsim.readLine()).trimmed();
}
#endif

// Settings for a short run on port index 3. The clock setter records each time it is given and
// answers NoPermission, so the real clock is never changed and the refusal path is exercised.
GpsUpdateSettings quickSettings(const QString& device, std::vector<QDateTime>* clockCalls) {
    GpsUpdateSettings s;
    s.portIndex = 3;
    s.devicePath = device;
    s.settleMs = 300;
    s.deadlineMs = 30000;
    s.busyWaitMs = 1500;
    // The lambda keeps the pointer. Each test keeps its vector alive for as long as the settings
    // are used.
    s.setClock = [clockCalls](const QDateTime& utc) {
        clockCalls->push_back(utc);
        return ClockOutcome::NoPermission;
    };
    return s;
}

} // namespace

TEST(GpsUpdate, TakesPositionAndTimeFromThePassThrough) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "the rxsim program is not part of this build";
#else
    QProcess rxsim;
    // A southern, eastern position, so the west-positive longitude comes back negative: 151.21
    // east gives -151.21.
    const QString device = startRxsim(rxsim, {"--gps", "-33.8700,151.2100"});
    ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    std::vector<QDateTime> clockCalls;
    receiver::WorkerSignal signal;
    const GpsResult r = runGpsUpdate(quickSettings(device, &clockCalls), signal);
    EXPECT_EQ(r.error, GpsError::None);
    ASSERT_TRUE(r.latitudeDeg && r.westLongitudeDeg);
    EXPECT_NEAR(*r.latitudeDeg, -33.87, 0.001);
    EXPECT_NEAR(*r.westLongitudeDeg, -151.21, 0.001);
    // Exactly one call, because the time is offered once per update. It must equal the time
    // reported in the result.
    ASSERT_EQ(clockCalls.size(), 1u);
    EXPECT_TRUE(clockCalls[0].isValid());
    EXPECT_EQ(clockCalls[0], r.clockTime);
    // The refusal is reported as such, never as a set clock.
    EXPECT_EQ(r.clock, ClockOutcome::NoPermission);
    // After the update the port table shows no active GPS port (-1), so the port was released.
    EXPECT_EQ(receiver::PortShareTable::gpsActivePort().load(), -1);
#endif
}

TEST(GpsUpdate, NoFixAndNoPortAreReportedWithoutTouchingTheClock) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "the rxsim program is not part of this build";
#else
    QProcess rxsim;
    // The receiver sends data but never a fix, so the update runs to its deadline. That is why the
    // deadline is cut to 5 s.
    const QString device = startRxsim(rxsim, {"--gps-nofix"});
    ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    std::vector<QDateTime> clockCalls;
    receiver::WorkerSignal signal;
    GpsUpdateSettings s = quickSettings(device, &clockCalls);
    s.deadlineMs = 5000;
    const GpsResult r = runGpsUpdate(s, signal);
    // NoFix rather than NoData, because sentences did arrive.
    EXPECT_EQ(r.error, GpsError::NoFix);
    EXPECT_FALSE(r.latitudeDeg);
    EXPECT_TRUE(clockCalls.empty());
    EXPECT_EQ(r.clock, ClockOutcome::NotAttempted);

    // A device that does not exist must fail at open, before any reading.
    s.devicePath = QStringLiteral("/dev/kelmorth-no-such-port");
    EXPECT_EQ(runGpsUpdate(s, signal).error, GpsError::OpenFailed);
#endif
}

TEST(GpsUpdate, BorrowsThePortOfAnIdlePolarReceptionAndGivesItBack) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "the rxsim program is not part of this build";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A scenario with its one pass half an hour after the start, so the decoder sits waiting the
    // whole time.
    const QString scenario = dir.filePath(QStringLiteral("quiet.scn"));
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Nothing to receive for half an hour.
        f.write("start 2024-05-01T12:00\nsignal 36\nlevel 36\nreceiver-noise 1\n"
                "noaa channel=137.62 at=0:30 first=0 lines=40 direction=descending\n");
    }
    QProcess rxsim;
    const QString device = startRxsim(rxsim, {"--gps", "52.16,-0.55", scenario});
    ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();

    polar::PolarDecoderSettings ps;
    ps.link.portIndex = 3;
    ps.link.devicePath = device;
    // The decoder's clock is fixed at 12:00, the scenario's start time.
    ps.link.clock = [] { return QTime(12, 0); };
    ps.parameters.satelliteType = polar::kNoaa;
    ps.parameters.channelCode = polar::kManualChannel1;
    polar::PolarDecoder decoder;
    ASSERT_TRUE(decoder.start(ps));
    polar::PolarShared& shared = decoder.shared();
    QElapsedTimer wait;
    wait.start();
    // Waits up to 60 s for the decoder's startup, checking every 20 ms.
    while (!shared.startupDone.load() && wait.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(shared.dataPresent.load());

    std::vector<QDateTime> clockCalls;
    receiver::WorkerSignal signal;
    // An empty device path: the update has to find the port through the running reception.
    GpsUpdateSettings s = quickSettings(QString(), &clockCalls);

    // Reading a picture: the port stays with the reception.
    shared.state.store(polar::PolarState::ReadingImage);
    // While an image is being read, the update refuses with PortBusy and leaves the reception's
    // state alone.
    EXPECT_EQ(runGpsUpdate(s, signal).error, GpsError::PortBusy);
    EXPECT_EQ(shared.state.load(), polar::PolarState::ReadingImage);

    // Waiting for a picture: the port is lent, the reception suspended, and
    // its state comes back afterwards.
    shared.state.store(polar::PolarState::WaitingForImage);
    // The update runs on another thread so this one can poll the shared state and see Suspended
    // while the port is lent.
    auto update = std::async(std::launch::async, [&] { return runGpsUpdate(s, signal); });
    bool sawSuspended = false;
    while (update.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        sawSuspended = sawSuspended || shared.state.load() == polar::PolarState::Suspended;
    const GpsResult r = update.get();
    EXPECT_TRUE(sawSuspended);
    EXPECT_EQ(r.error, GpsError::None);
    ASSERT_TRUE(r.latitudeDeg && r.westLongitudeDeg);
    EXPECT_NEAR(*r.latitudeDeg, 52.16, 0.001);
    // The simulator was given longitude -0.55 (east positive), which counts as 0.55 west.
    EXPECT_NEAR(*r.westLongitudeDeg, 0.55, 0.001);
    // The earlier state is restored and the decoder keeps running. Stopping it then moves the
    // state to Ended.
    EXPECT_EQ(shared.state.load(), polar::PolarState::WaitingForImage);
    EXPECT_TRUE(decoder.isRunning());
    decoder.stop();
    EXPECT_EQ(shared.state.load(), polar::PolarState::Ended);
#endif
}
