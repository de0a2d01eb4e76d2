#include "station_clock.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <atomic>

namespace platform {

namespace {

// The scaled clock: simulated start, the system time it belongs to and the
// speed in thousandths. A zero speed means the system clock.
std::atomic<long long> g_startMs{0};
std::atomic<long long> g_originMs{0};
std::atomic<long long> g_speedMilli{0};

} // namespace

long long stationClockMs() {
    const long long now = QDateTime::currentMSecsSinceEpoch();
    const long long speed = g_speedMilli.load(std::memory_order_acquire);
    if (speed <= 0)
        return now;
    const long long elapsed = now - g_originMs.load(std::memory_order_acquire);
    return g_startMs.load(std::memory_order_acquire) + elapsed * speed / 1000;
}

void setScaledStationClock(long long startMs, double speed, long long originMs) {
    g_speedMilli.store(0, std::memory_order_release);
    if (!(speed > 0))
        return;
    g_startMs.store(startMs, std::memory_order_release);
    g_originMs.store(originMs > 0 ? originMs : QDateTime::currentMSecsSinceEpoch(),
                     std::memory_order_release);
    g_speedMilli.store(static_cast<long long>(speed * 1000.0 + 0.5), std::memory_order_release);
}

bool setStationClockFromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    QDateTime start = QDateTime::fromString(parts[0].trimmed(), Qt::ISODate);
    start.setTimeZone(QTimeZone::utc());
    if (!start.isValid())
        return false;
    bool ok = true;
    const double speed = parts.size() > 1 ? parts[1].toDouble(&ok) : 1.0;
    if (!ok || !(speed >= 1.0) || speed > 10000.0)
        return false;
    const long long origin = parts.size() > 2 ? parts[2].toLongLong(&ok) : 0;
    if (!ok || origin < 0)
        return false;
    setScaledStationClock(start.toMSecsSinceEpoch(), speed, origin);
    return true;
}

} // namespace platform
