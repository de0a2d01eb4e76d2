// The gpsd source against a stand-in gpsd on a loopback socket: it greets with
// its version, takes the watch request and reports position fixes in gpsd's
// JSON, as the daemon does.

#include "gps/gpsd_update.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

using namespace gps;

namespace {

// A minimal gpsd server for one client. It listens on a loopback port the kernel picks, and its
// thread accepts one connection, sends a VERSION line, waits for the watch request, sends each
// report as a line, and then drains input until the client hangs up.
class FakeGpsd {
public:
    explicit FakeGpsd(std::vector<std::string> reports) : m_reports(std::move(reports)) {
        // The address's port is left zero so the kernel chooses a free one. getsockname reads it
        // back into m_port.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listening socket down lets a serve thread still blocked in accept return when
    // no client ever connected, so the join can finish.
    ~FakeGpsd() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    QString port() const { return QString::number(m_port); }

private:
    void serve() {
        const int c = ::accept(m_listen, nullptr, nullptr);
        if (c < 0)
            return;
        send(
            c,
            R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})");
        // One read takes in the watch request. The reports go out only after it, so the client is
        // already streaming when they arrive.
        char buffer[512];
        // The watch request, then the reports.
        if (::read(c, buffer, sizeof buffer) > 0) {
            for (const std::string& r : m_reports)
                send(c, r);
        }
        // Until the client hangs up.
        while (::read(c, buffer, sizeof buffer) > 0) {
        }
        ::close(c);
    }
    static void send(int c, const std::string& line) {
        // Each JSON object goes out as one line ending in "\r\n". A short or failed write is
        // ignored.
        const std::string text = line + "\r\n";
        (void)!::write(c, text.data(), text.size());
    }

    std::vector<std::string> m_reports;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST(GpsdUpdate, TakesTheFixAndReportsTheClockResult) {
    if (!gpsdAvailable())
        GTEST_SKIP() << "built without gpsd's client library";
    // The first report has no fix (mode 1) but a time of 12:00:04. The second has a 3D fix, a
    // position and 12:00:05.
    FakeGpsd gpsd(
        {R"({"class":"TPV","device":"/dev/ttyS1","mode":1,"time":"2024-05-01T12:00:04.000Z"})",
         R"({"class":"TPV","device":"/dev/ttyS1","mode":3,"time":"2024-05-01T12:00:05.000Z","lat":-33.87,"lon":151.21,"alt":20.0})"});
    GpsdSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = gpsd.port();
    s.deadlineMs = 20000;
    // With this build day, a 2024-05-01 date falls inside the range checkGpsTime accepts.
    s.builtOn = QDate(2024, 1, 10);
    std::vector<QDateTime> clockCalls;
    s.setClock = [&clockCalls](const QDateTime& utc) {
        clockCalls.push_back(utc);
        return ClockOutcome::NoPermission;
    };
    receiver::WorkerSignal signal;
    const GpsResult r = runGpsdUpdate(s, signal);
    EXPECT_EQ(r.error, GpsError::None);
    ASSERT_TRUE(r.latitudeDeg && r.westLongitudeDeg);
    EXPECT_NEAR(*r.latitudeDeg, -33.87, 1e-6);
    EXPECT_NEAR(*r.westLongitudeDeg, -151.21, 1e-6);
    // The time of the report without a fix is not taken.
    ASSERT_EQ(clockCalls.size(), 1u);
    // The clock receives 12:00:05 exactly. Unlike the NMEA collector, the gpsd path adds no
    // second.
    EXPECT_EQ(clockCalls[0], QDateTime(QDate(2024, 5, 1), QTime(12, 0, 5), Qt::UTC));
    EXPECT_EQ(r.clock, ClockOutcome::NoPermission);
}

// gpsd passes on what the receiver says, a receiver's epoch date included.
TEST(GpsdUpdate, AnImplausibleDateSetsNoClockButThePositionStands) {
    if (!gpsdAvailable())
        GTEST_SKIP() << "built without gpsd's client library";
    // A 3D fix that carries the first GPS epoch's date, which the check refuses for this build
    // day.
    FakeGpsd gpsd(
        {R"({"class":"TPV","device":"/dev/ttyS1","mode":3,"time":"1980-01-06T00:00:05.000Z","lat":52.16,"lon":-0.55})"});
    GpsdSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = gpsd.port();
    s.deadlineMs = 20000;
    s.builtOn = QDate(2024, 1, 10);
    int clockCalls = 0;
    // Answers Set so that a call, if one happened, would look like success. Only the counter shows
    // it.
    s.setClock = [&clockCalls](const QDateTime&) {
        ++clockCalls;
        return ClockOutcome::Set;
    };
    receiver::WorkerSignal signal;
    const GpsResult r = runGpsdUpdate(s, signal);
    EXPECT_EQ(r.error, GpsError::None);
    EXPECT_TRUE(r.latitudeDeg.has_value());
    EXPECT_EQ(clockCalls, 0);
    // The date is refused, yet the error stays None because the position was taken.
    EXPECT_EQ(r.clock, ClockOutcome::Implausible);
}

TEST(GpsdUpdate, NoFixAndNoDaemonAreFailures) {
    if (!gpsdAvailable())
        GTEST_SKIP() << "built without gpsd's client library";
    {
        // Reports arrive but none has a fix, so after the 1.5 s deadline the result is NoFix
        // rather than NoData.
        FakeGpsd gpsd({R"({"class":"TPV","device":"/dev/ttyS1","mode":1})"});
        GpsdSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = gpsd.port();
        s.deadlineMs = 1500;
        receiver::WorkerSignal signal;
        EXPECT_EQ(runGpsdUpdate(s, signal).error, GpsError::NoFix);
    }
    // A port where nothing listens: the one a closed stand-in had.
    QString closedPort;
    {
        // The server is destroyed at the end of this block and its listener closed. Its port
        // number is then used for a connection that is expected to fail.
        FakeGpsd gone({});
        closedPort = gone.port();
    }
    GpsdSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = closedPort;
    s.deadlineMs = 1500;
    receiver::WorkerSignal signal;
    // gps_open cannot connect, so the update returns OpenFailed without reading anything.
    EXPECT_EQ(runGpsdUpdate(s, signal).error, GpsError::OpenFailed);
}
