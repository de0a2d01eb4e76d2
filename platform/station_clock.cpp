/*
 * Keeps the station time in atomics so that any thread can read it without locking. stationClockMs
 * uses the stream clock once the stream's base time is known. Otherwise it uses the scaled clock,
 * which is the plain system clock while the speed is 0. setStationClockFromText validates its text
 * and only then calls one of the two setters. setStreamStationClock sets the scaled clock first
 * and then switches the stream clock on. The reader threads' calls to countStreamSamples fix the
 * base time and advance the stream clock.
 */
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
// Speed 2.5 is stored as 2500.
std::atomic<long long> g_speedMilli{0};
// The stream clock: on, the samples counted, and the time of the first of them.
std::atomic<bool> g_streamClock{false};
std::atomic<long long> g_streamSamples{0};
// -1 means the base time is not yet fixed.
std::atomic<long long> g_streamBaseMs{-1};
constexpr long long kSamplesPerSecond = 4800;

long long scaledClockMs() {
    const long long now = QDateTime::currentMSecsSinceEpoch();
    const long long speed = g_speedMilli.load(std::memory_order_acquire);
    if (speed <= 0)
        return now;
    const long long elapsed = now - g_originMs.load(std::memory_order_acquire);
    // With origin T, a reading at T+4000 ms and speed 2500, the result is start + 4000 * 2500 /
    // 1000 = start + 10000 ms.
    return g_startMs.load(std::memory_order_acquire) + elapsed * speed / 1000;
}

} // namespace

long long stationClockMs() {
    if (g_streamClock.load(std::memory_order_acquire)) {
        const long long base = g_streamBaseMs.load(std::memory_order_acquire);
        // Until the base time is fixed, the stream clock falls back to the scaled clock.
        if (base >= 0)
            return base +
                   g_streamSamples.load(std::memory_order_acquire) * 1000 / kSamplesPerSecond;
    }
    return scaledClockMs();
}

void setStreamStationClock(long long startMs, double speed, long long originMs) {
    setScaledStationClock(startMs, speed, originMs);
    g_streamSamples.store(0, std::memory_order_release);
    // Without an origin the base time is the start itself; with one it stays -1 until the first
    // samples fix it.
    g_streamBaseMs.store(originMs > 0 ? -1 : startMs, std::memory_order_release);
    g_streamClock.store(true, std::memory_order_release);
}

void countStreamSamples(long long samples) {
    // Until the first samples arrive the clock runs at the simulator's speed;
    // from then on it is the stream's own.
    if (g_streamClock.load(std::memory_order_acquire) &&
        g_streamBaseMs.load(std::memory_order_acquire) < 0) {
        long long expected = -1;
        // compare_exchange lets only the first caller set the base time. That base is the scaled
        // clock's reading at that moment.
        g_streamBaseMs.compare_exchange_strong(expected, scaledClockMs());
    }
    // Samples are added even while the stream clock is off, so the count is not necessarily 0 when
    // the clock is switched on; setStreamStationClock resets it to 0 before switching the clock
    // on.
    g_streamSamples.fetch_add(samples, std::memory_order_acq_rel);
}

void setScaledStationClock(long long startMs, double speed, long long originMs) {
    // The stream clock is switched off and the speed set to 0 before the other values change, so
    // readers see the system clock in the meantime.
    g_streamClock.store(false, std::memory_order_release);
    g_speedMilli.store(0, std::memory_order_release);
    // A speed of 0, a negative speed or NaN all leave the system clock in use.
    if (!(speed > 0))
        return;
    g_startMs.store(startMs, std::memory_order_release);
    g_originMs.store(originMs > 0 ? originMs : QDateTime::currentMSecsSinceEpoch(),
                     std::memory_order_release);
    // Rounded to thousandths: 2.5 gives 2500.5, which truncates to 2500.
    g_speedMilli.store(static_cast<long long>(speed * 1000.0 + 0.5), std::memory_order_release);
}

bool setStationClockFromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    QDateTime start = QDateTime::fromString(parts[0].trimmed(), Qt::ISODate);
    // The parsed time is taken as UTC whatever zone it was read in.
    start.setTimeZone(QTimeZone::utc());
    if (!start.isValid())
        return false;
    if (parts.size() == 2 && parts[1].trimmed() == QLatin1String("stream")) {
        setStreamStationClock(start.toMSecsSinceEpoch(), 1.0);
        return true;
    }
    bool ok = true;
    const double speed = parts.size() > 1 ? parts[1].toDouble(&ok) : 1.0;
    // Text input limits the speed to 1 to 10000, although the setter accepts any positive speed.
    if (!ok || !(speed >= 1.0) || speed > 10000.0)
        return false;
    // A missing origin is passed as 0, which the setter reads as now.
    const long long origin = parts.size() > 2 ? parts[2].toLongLong(&ok) : 0;
    if (!ok || origin < 0)
        return false;
    setScaledStationClock(start.toMSecsSinceEpoch(), speed, origin);
    return true;
}

} // namespace platform
