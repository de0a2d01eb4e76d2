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
    // The build date is the pivot of the ten-bit week count: every week in the
    // 1024 after it has exactly one number, so a date before the pivot that one
    // rollover brings past it can only mean that date.
    const QDateTime once = receivedUtc.addDays(kWeekRolloverDays);
    if (receivedUtc < earliest && plausible(once)) {
        check.time = once;
        check.rolloverCorrected = true;
    }
    return check;
}

} // namespace gps
