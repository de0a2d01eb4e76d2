#pragma once
// The station's clock: the time the reception workers stamp pictures with and
// the schedules run by. Normally the system clock; a receiver driven by a
// simulator that plays a recorded or synthetic day faster than real time runs
// the clock from the simulated start at the simulator's speed, so schedules,
// predictions and picture names follow the simulated day.
//
// Read from any thread; set once before the workers start.

#include <QString>

namespace platform {

// UTC, milliseconds since 1970.
long long stationClockMs();
inline long long stationClockSeconds() {
    return stationClockMs() / 1000;
}

// The clock read startMs at the system time originMs (UTC ms; now when 0) and
// runs speed times faster than the system clock (speed > 0). A speed of 0
// returns to the system clock.
void setScaledStationClock(long long startMs, double speed, long long originMs = 0);

// The clock reads startMs plus the time of the samples read from the receiver
// interface since (4800 a second): a station fed by a simulator then keeps the
// simulated day's time however fast the simulator manages to play it.
// Without an origin the first sample read is startMs (a simulator that holds
// its programme for the reader); with one, the clock runs as the scaled clock
// below until the first samples arrive and the stream counts from there.
void setStreamStationClock(long long startMs, double speed, long long originMs = 0);
// The receiver links count every block of samples they read.
void countStreamSamples(long long samples);

// "START[,SPEED[,ORIGIN]]" (START as YYYY-MM-DDTHH:MM[:SS] UTC, ORIGIN in ms
// since 1970), or "START,stream" for the stream clock, as set by
// KELMORTH_STATION_CLOCK for a station run against a simulator. False, and the clock unchanged,
// when the text does not read.
bool setStationClockFromText(const QString& text);

} // namespace platform
