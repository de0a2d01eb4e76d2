#include "gps_date.h"

#include <QLocale>
#include <QTimeZone>

namespace gps {

QDate programBuildDate() {
    // The compiler's "Mmm dd yyyy", with a space before a single-digit day.
    static const QDate built = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(),
                                                   QStringLiteral("MMM d yyyy"));
    return built;
}

GpsTimeCheck checkGpsTime(const QDateTime& receivedUtc, QDate builtOn) {
    GpsTimeCheck check;
    if (!receivedUtc.isValid() || !builtOn.isValid())
        return check;
    // A day of slack before the build date: the build machine's clock may have
    // been in a zone ahead of UTC.
    const QDateTime earliest(builtOn.addDays(-1), QTime(0, 0), QTimeZone::utc());
    const QDateTime latest(builtOn.addYears(kPlausibleYearsAfterBuild), QTime(0, 0),
                           QTimeZone::utc());
    const auto plausible = [&](const QDateTime& t) { return t >= earliest && t <= latest; };
    if (plausible(receivedUtc)) {
        check.time = receivedUtc;
        return check;
    }
    // The build date is the pivot of the ten-bit week count. A receiver one
    // rollover behind reports the true date 1024 weeks early; taken so, the
    // true date lies in the first half of the period after the build. A date
    // just before the build is no such receiver (a rollover would put the
    // clock nearly 20 years ahead): it is a wrong date, and refused.
    const QDateTime once = receivedUtc.addDays(kWeekRolloverDays);
    if (receivedUtc < earliest && once >= earliest &&
        once <= earliest.addDays(kWeekRolloverDays / 2)) {
        check.time = once;
        check.rolloverCorrected = true;
    }
    return check;
}

} // namespace gps
