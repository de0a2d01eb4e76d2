#pragma once
// Keeps the station's web site up to date while the receiver runs: after every
// saved picture and every few minutes of the station clock the site is built
// afresh by a `halvex-tool site` process of its own, so the drawing never holds
// up reception and one that fails never stops the station.

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace site {

// Owned by the receiver's polling thread, which alone calls it.
class SiteRefresher {
public:
    // siteArguments: the site's directory and options as the site command
    // takes them; report: says what went wrong.
    SiteRefresher(QStringList siteArguments, std::function<void(const QString&)> report);
    ~SiteRefresher();

    void pictureSaved() { m_wanted = true; }
    // Starts a build when one is wanted or due and none runs; notes the end of
    // the one that ran.
    void poll(long long stationNow);
    // The last build, with the receiver's last events, waited for.
    void finish(long long stationNow);

private:
    void start(long long stationNow);
    bool reap(int waitMs);

    // Station time between builds, and the least real time between them when
    // the clock runs faster than real time.
    static constexpr long long kEverySeconds = 300;
    static constexpr std::chrono::seconds kAtMostEvery{10};

    QStringList m_arguments;
    std::function<void(const QString&)> m_report;
    std::unique_ptr<QProcess> m_process;
    bool m_wanted = true; // the first at once
    long long m_lastBuilt = 0;
    std::chrono::steady_clock::time_point m_lastStarted{};
};

} // namespace site
