// halvex-tool commands of the tracking host: the multi schedule as text.

#include "station_location.h"
#include "tool_command.h"

#include "app/halvex_settings.h"
#include "platform/file_io.h"
#include "platform/settings_store.h"
#include "tracking/schedule_text.h"
#include "tracking/tracking_clock.h"

#include "skorval/include/skorval.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Accepts the text only when it converts, is finite and lies within [minimum, maximum] inclusive:
// "28" passes for --days, while "28.5", "nan" or "abc" give nullopt.
std::optional<double> parseNumber(const QString& text, double minimum, double maximum) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < minimum || v > maximum)
        return std::nullopt;
    return v;
}

// The Multi Schedule of up to six satellites from now on, as SCHEDULE.TXT holds
// it, for the observer halvex uses (or the one given) and in halvex's choice of
// local time or UTC.
int schedule(const QStringList& args) {
    const char* cmd = "schedule";
    const QString usage = QStringLiteral(
        "usage: schedule NAME... [--days N] [--minel DEG] [--lat DEG --lon DEG] [--from UTC] "
        "[--out FILE]");
    QStringList names;
    double days = 1.0;
    double minElevation = 0.0;
    tool::PredictionOptions where;
    QString out;
    // Any argument not starting with "--" is a satellite name, so names and options may
    // interleave; each option takes the next argument as its value, even one that itself starts
    // with "--".
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            names << a;
            continue;
        }
        if (i + 1 >= args.size())
            return tool::fail(cmd, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        std::optional<double> v;
        if (a == QLatin1String("--days")) {
            if (!(v = parseNumber(value, 0.0, 28.0)))
                return tool::fail(cmd, QStringLiteral("--days must be 0 to 28"));
            days = *v;
        } else if (a == QLatin1String("--minel")) {
            if (!(v = parseNumber(value, 0.0, 90.0)))
                return tool::fail(cmd, QStringLiteral("--minel must be 0 to 90 degrees"));
            minElevation = *v;
        } else if (QString error; tool::predictionOption(a, value, where, error)) {
            if (!error.isEmpty())
                return tool::fail(cmd, error);
        } else if (a == QLatin1String("--out")) {
            out = value;
        } else {
            return tool::fail(cmd, QStringLiteral("unknown option %1\n%2").arg(a, usage));
        }
    }
    // The loop below writes request.satellites[i] for each name, so this check keeps i within 0 to
    // 5.
    if (names.isEmpty() || names.size() > 6)
        return tool::fail(cmd, QStringLiteral("name one to six satellites\n%1").arg(usage));
    tracking::ScheduleRequest request;
    request.kind = tracking::ScheduleKind::Multi;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = names[i].toLatin1();
        // A negative index from the database is taken as an unknown name, and nothing is computed
        // until every name is found.
        if (SkorvalGetSatIndex(name.constData()) < 0)
            return tool::fail(
                cmd, QStringLiteral("no satellite named '%1' in the database").arg(names[i]));
        request.satellites[static_cast<std::size_t>(i)] = name.toStdString();
    }
    // halvex's own observer and clock display, as its Schedule window would use them.
    const auto here = tool::commandLocation(cmd, where.latitude, where.westLongitude);
    // commandLocation was given cmd, and on an empty result this returns 2 without printing
    // anything further.
    if (!here)
        return 2;
    // Set in the library before multiScheduleLog runs at the end.
    SkorvalSetUserLocation(here->latitudeDeg, here->westLongitudeDeg);
    request.locationName = here->name.toStdString();
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    // Any non-zero displayLocalTime in halvex's stored settings selects local time over UTC.
    request.localTime = app::readHalvexSettings(store).displayLocalTime != 0;
    request.minMaxElevationDeg = minElevation;
    request.lengthDays = days;
    // --from, when given, replaces the current system time as the start.
    request.startTime = where.from ? *where.from : tracking::systemTime();

    tracking::LibraryPassSource source;
    const std::string text = tracking::multiScheduleLog(source, request);
    if (out.isEmpty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    QString error;
    // On failure the writer's error text is reported and the exit status is 2.
    if (!platform::writeFileAtomically(
            out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            &error))
        return tool::fail(cmd, QStringLiteral("cannot write %1: %2").arg(out, error));
    return 0;
}

// Built during static initialisation, which appends the command to tool::commands(); the usage
// text here repeats the one in schedule(), so both must change together.
const tool::ToolCommandRegistration kSchedule{
    {"schedule", "NAME... [--days N] [--minel DEG] [--lat DEG --lon DEG] [--from UTC] [--out FILE]",
     "the Multi Schedule of up to six satellites from now (or --from) on, exactly as SCHEDULE.TXT "
     "holds it (halvex's location and time display unless --lat/--lon; a signed --lon is west "
     "positive, or give 12.5E / 12.5W)",
     schedule}};

} // namespace
