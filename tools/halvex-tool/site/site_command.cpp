// halvex-tool site: the station's web site, built once from the station
// directory (halvex-tool receive --site keeps it up to date).

#include "site_builder.h"
#include "site_options.h"

#include "../tool_command.h"

#include "app/halvex_settings.h"
#include "platform/settings_store.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"

#include "skorval/include/skorval.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace {

// The name used in every error message and in the registration.
constexpr const char* kCommand = "site";

// Plain integer text is taken as seconds since 1970, and 0 or less is rejected. Any other text is
// read as an ISO date, then its zone is replaced by UTC with the clock reading kept, so
// "YYYY-MM-DDTHH:MM" means that time in UTC.
std::optional<long long> parseTime(const QString& text) {
    bool ok = false;
    const long long seconds = text.toLongLong(&ok);
    if (ok)
        return seconds > 0 ? std::optional(seconds) : std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t.isValid() ? std::optional(t.toSecsSinceEpoch()) : std::nullopt;
}

int buildSiteCommand(const QStringList& args) {
    const QString usage = QStringLiteral("usage: site DIR %1 [--track FILE.trk] [--time T]")
                              .arg(QLatin1String(site::kSiteOptionsUsage));
    site::BuildOptions o;
    // The station clock is the default; --time replaces it, which lets a site be built as of
    // another moment.
    o.now = platform::stationClockSeconds();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString why;
        // The shared site options are tried first. When taken is positive, i is advanced by taken
        // minus one and the loop's own increment adds the last; --title T gives taken 2, skipping
        // the value.
        const int taken = site::takeSiteOption(args, i, o, &why);
        if (taken < 0)
            return tool::fail(kCommand, why);
        if (taken > 0) {
            i += taken - 1;
            continue;
        }
        // Any argument without "--" is the site directory; a second one is refused.
        if (!a.startsWith(QLatin1String("--"))) {
            if (!o.directory.isEmpty())
                return tool::fail(kCommand, QStringLiteral("one site directory\n%1").arg(usage));
            o.directory = a;
            continue;
        }
        // Every remaining "--" option takes the next argument as its value.
        if (i + 1 >= args.size())
            return tool::fail(kCommand, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        if (a == QLatin1String("--track")) {
            o.trackFile = value;
        } else if (a == QLatin1String("--time")) {
            const auto t = parseTime(value);
            if (!t)
                return tool::fail(kCommand, QStringLiteral("--time takes seconds since 1970 or "
                                                           "YYYY-MM-DDTHH:MM[:SS] (UTC)"));
            o.now = *t;
        } else {
            return tool::fail(kCommand, QStringLiteral("unknown option %1\n%2").arg(a, usage));
        }
    }
    if (o.directory.isEmpty())
        return tool::fail(kCommand, usage);

    // The station's name and place, as halvex and the receiver use them.
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings settings = app::readHalvexSettings(store);
    // An out-of-range location index is clamped to the nearest end of the list.
    const auto& here = settings.locations[static_cast<std::size_t>(
        std::clamp(settings.locationIndex, 0, int(settings.locations.size()) - 1))];
    o.stationDirectory = platform::StationDir::path();
    o.stationName = here.name;
    o.latitudeDeg = here.latitude;
    o.westLongitudeDeg = here.longitude;
    // The orbit library's observer is set before buildSite, which asks the library for passes and
    // elevations.
    SkorvalSetUserLocation(here.latitude, here.longitude);

    site::BuildReport report;
    QString error;
    if (!site::buildSite(o, &report, &error))
        return tool::fail(kCommand, error);
    // The one-line summary comes from the build report.
    std::printf("%s: %d pictures, %d drawn, %d removed\n", qPrintable(o.directory), report.pictures,
                report.drawn, report.removed);
    return 0;
}

// The command's name, usage text, description and handler, handed to the tool's command
// registration.
const tool::ToolCommandRegistration kSite{{
    kCommand,
    "DIR [--title T] [--keep N] [--hide-location] [--log-days N] [--track FILE.trk] [--time T]",
    "build the station's web site in DIR: the latest pictures, the next passes of the automatic "
    "satellites with a tracking map, the station log and health, a page a day (static HTML, "
    "every file replaced whole)",
    buildSiteCommand,
}};

} // namespace
