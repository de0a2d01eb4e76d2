/*
 * Builds the station's web site in a separate run of this same program and paces those runs. poll
 * first reaps any build that has ended, passing a failed start or a non-zero exit to the report
 * callback, then starts a new one when a picture was saved or kEverySeconds of station time have
 * passed, but not sooner than kAtMostEvery of real time after the last start. finish waits for a
 * running build, starts one more and waits for it too.
 */
#include "site_refresh.h"

#include "platform/station_dir.h"

#include <QCoreApplication>

namespace site {

SiteRefresher::SiteRefresher(QStringList siteArguments, std::function<void(const QString&)> report)
    : m_arguments(std::move(siteArguments)), m_report(std::move(report)) {}

SiteRefresher::~SiteRefresher() {
    // A build still running at destruction gets up to a minute to end before the QProcess is
    // destroyed.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(60000);
}

void SiteRefresher::start(long long stationNow) {
    m_process = std::make_unique<QProcess>();
    // The builder's standard output is thrown away; its error output goes to this process's own
    // stderr.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--home"), platform::StationDir::path(),
                     QStringLiteral("site")};
    // The builder is handed the station clock's time, so the site it draws shows station time
    // rather than the wall clock.
    args << m_arguments << QStringLiteral("--time") << QString::number(stationNow);
    m_process->start(QCoreApplication::applicationFilePath(), args);
    // Clearing m_wanted here means pictures saved during this build ask for the next one.
    m_wanted = false;
    m_lastBuilt = stationNow;
    m_lastStarted = std::chrono::steady_clock::now();
}

// True when no build runs any more.
bool SiteRefresher::reap(int waitMs) {
    if (!m_process)
        return true;
    // waitForFinished can return false for a process that has already ended, so the state is
    // checked again before reporting "still running".
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(waitMs) &&
        m_process->state() != QProcess::NotRunning)
        return false;
    if (m_process->error() == QProcess::FailedToStart)
        m_report(QStringLiteral("site: cannot start %1").arg(m_process->program()));
    else if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
        m_report(QStringLiteral("site: not refreshed (the builder ended with status %1)")
                     .arg(m_process->exitCode()));
    m_process.reset();
    return true;
}

void SiteRefresher::poll(long long stationNow) {
    if (!reap(0))
        return;
    // Example: m_lastBuilt 1000 and stationNow 1300 gives 300 ≥ kEverySeconds, so a build is due
    // even with no new picture.
    const bool due = stationNow - m_lastBuilt >= kEverySeconds;
    if ((m_wanted || due) && std::chrono::steady_clock::now() - m_lastStarted >= kAtMostEvery)
        start(stationNow);
}

void SiteRefresher::finish(long long stationNow) {
    // The final build ignores both pacing limits and runs after the previous one has ended.
    reap(120000);
    start(stationNow);
    reap(120000);
}

} // namespace site
