#pragma once
// halvex's side of the GPS reader: starts and stops the GPS thread with the
// program, brings its reports to the main window (the "GPS Status" bar and the
// "GPS" user location) and runs "GPS Setup...".
//
// Owned by the application on the user-interface thread; the thread's
// callbacks are posted to it.

#include "gps/gps_reader.h"
#include "platform/thread_mailbox.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

namespace app {

class CHalvexApp;

// The texts the "GPS Status" bar shows for a result: the position as
// "%5.2lf°N %6.2lf°W" (absolute values), or the failure; an update whose port
// could not be opened leaves the field as it was (nullopt).
std::optional<QString> gpsResultText(const gps::GpsResult& result);
QString gpsClockText(const gps::GpsResult& result);

class HalvexGps : public QObject {
    Q_OBJECT
public:
    explicit HalvexGps(CHalvexApp& app);
    ~HalvexGps() override;

    void start();
    void stop();
    // "GPS Setup...".
    void openSetup();
    gps::GpsReader& reader() { return m_reader; }

    // The bar's reaction to the thread's reports (called on the user-interface
    // thread).
    void showActive(bool active);
    void showResult(const gps::GpsResult& result);

private:
    CHalvexApp& m_app;
    // Where the reader's thread posts its reports; outlives the thread.
    platform::ThreadMailbox m_mailbox;
    gps::GpsReader m_reader;
    // COM1 = 0; Update Now may change it while the thread runs.
    std::atomic<int> m_portIndex{1};
    std::atomic<bool> m_fromGpsd{false};
};

} // namespace app
