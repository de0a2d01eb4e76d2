// halvex-tool commands on the orbit library: the element database, pass lists,
// look angles, tracking-window pictures and the pass-search benchmark.

#include "skorval_commands.h"
#include "station_location.h"
#include "tool_command.h"

#include "skorval/database_actions.h"
#include "skorval/day_number.h"
#include "skorval/element_record.h"
#include "skorval/elements_form.h"
#include "skorval/orbit_library.h"
#include "skorval/pass_predictor.h"
#include "skorval/propagator.h"
#include "skorval/skorval_messages.h"
#include "skorval/track_layout.h"
#include "skorval/ui/track_renderer.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using skorval::OrbitLibrary;

// Writes each progress line to stdout exactly as given, adding no line end of its own.
class PrintingProgress final : public skorval::ProgressSink {
public:
    void addLine(const std::string& line) override { std::fputs(line.c_str(), stdout); }
};

// The time of day starts at index 11 of this text, which passes relies on when it prints only the
// time.
QString formatUtc(std::int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Serves both as the check that an option names a format and as the format itself; any other word
// gives no value.
std::optional<skorval::ElementFormat> formatOption(const QString& option) {
    if (option == QLatin1String("--amsat"))
        return skorval::ElementFormat::Amsat;
    if (option == QLatin1String("--tle"))
        return skorval::ElementFormat::TwoLine;
    if (option == QLatin1String("--omm"))
        return skorval::ElementFormat::Omm;
    return std::nullopt;
}

QString messageText(int id, const QStringList& args = {}) {
    return skorval::messages().text(id, args);
}

// False after an error message when the database cannot be changed.
bool changeable(const char* command) {
    // When the shared table cannot be changed, the table's own description of the problem goes
    // into the error message.
    skorval::ElementDatabase& db = OrbitLibrary::instance().database();
    if (db.canChange())
        return true;
    tool::fail(command, messageText(skorval::kMessageTableNotShared,
                                    {QString::fromStdString(db.table().problem())}));
    return false;
}

// The slot of a satellite by name, or -1 after an error message.
int findSatellite(const char* command, const QString& name) {
    // A negative slot means the database holds no such name; the caller only has to test the sign.
    const int slot = OrbitLibrary::instance().database().index(name.toStdString());
    if (slot < 0)
        tool::fail(command, QStringLiteral("no satellite named '%1' in the database").arg(name));
    return slot;
}

int elementsAdd(const QStringList& args) {
    const char* cmd = "elements add";
    if (args.size() != 2)
        return tool::fail(cmd, QStringLiteral("usage: elements add NAME CATNO"));
    const std::string name = args[0].toStdString();
    bool ok = false;
    // toUInt fails on a sign or non-digits, so "-5" is rejected together with 0 and numbers above
    // 65535.
    const uint number = args[1].toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return tool::fail(cmd, QStringLiteral("the catalogue number must be 1 to 65535"));
    // The length is checked against kMaxUserNameLength here, and add can refuse it again with
    // NameTooLong.
    if (name.empty() || name.size() > skorval::kMaxUserNameLength)
        return tool::fail(cmd, QStringLiteral("the name must be 1 to 8 characters"));
    if (!changeable(cmd))
        return 1;
    OrbitLibrary& library = OrbitLibrary::instance();
    // A new satellite starts from the same elements as in the Elements dialog;
    // an import then brings its real ones.
    skorval::ElementsForm form;
    form.name = name;
    form.catalogueNumber = number;
    // Any outcome other than NameTooLong or Added is itself used as the message number for the
    // error text.
    const skorval::AddOutcome outcome = library.database().add(skorval::recordFromForm(form));
    if (outcome == skorval::AddOutcome::NameTooLong)
        return tool::fail(cmd, QStringLiteral("the name must be 1 to 8 characters"));
    if (outcome != skorval::AddOutcome::Added)
        return tool::fail(cmd, messageText(int(outcome)));
    // Derived orbit data is rebuilt after every change to the database; the same happens after
    // delete and clear.
    library.recompute();
    // The slot is looked up again after the add, since add does not return it.
    std::printf("added %s, catalogue number %u, in slot %d\n", name.c_str(), number,
                library.database().index(name));
    return 0;
}

int elementsDelete(const QStringList& args) {
    const char* cmd = "elements delete";
    if (args.size() != 1)
        return tool::fail(cmd, QStringLiteral("usage: elements delete NAME"));
    if (!changeable(cmd))
        return 1;
    OrbitLibrary& library = OrbitLibrary::instance();
    const std::string name = args[0].toStdString();
    // Slot 0 holds the Sun, which is refused before remove is tried.
    if (library.database().index(name) == 0)
        return tool::fail(cmd, QStringLiteral("the Sun cannot be deleted"));
    if (!library.database().remove(name))
        return tool::fail(cmd,
                          QStringLiteral("no satellite named '%1' in the database").arg(args[0]));
    library.recompute();
    std::printf("deleted %s\n", name.c_str());
    return 0;
}

int elementsImport(const QStringList& args) {
    const char* cmd = "elements import";
    if (args.size() != 2 || !formatOption(args[1]))
        return tool::fail(cmd, QStringLiteral("usage: elements import FILE --amsat|--tle|--omm"));
    if (!changeable(cmd))
        return 1;
    PrintingProgress progress;
    // The result counts updated satellites; kImportTooLarge is tested before the general negative
    // case, so a too-large file gets its own message.
    const int updates = skorval::importElementsFile(OrbitLibrary::instance(),
                                                    QFile::encodeName(args[0]).toStdString(),
                                                    *formatOption(args[1]), progress);
    if (updates == skorval::kImportTooLarge)
        return tool::fail(cmd, QStringLiteral("%1 is larger than %2 MiB: not an element file")
                                   .arg(args[0])
                                   .arg(skorval::kMaxElementFileBytes / (1024 * 1024)));
    if (updates < 0)
        return tool::fail(cmd, QStringLiteral("cannot read %1").arg(args[0]));
    // Nothing updated is a failure, reported with message 1041 on stderr and exit status 1.
    if (updates == 0) {
        std::fprintf(stderr, "%s\n", qPrintable(messageText(1041)));
        return 1;
    }
    std::printf("%s\n", qPrintable(messageText(1040, {skorval::satellitesUpdatedText(updates)})));
    return 0;
}

int elementsExport(const QStringList& args) {
    const char* cmd = "elements export";
    // Export takes only the AMSAT and two-line formats; --omm is refused here.
    if (args.size() != 2 || !formatOption(args[1]) ||
        formatOption(args[1]) == skorval::ElementFormat::Omm)
        return tool::fail(cmd, QStringLiteral("usage: elements export FILE --amsat|--tle"));
    if (!skorval::exportElementsFile(OrbitLibrary::instance(),
                                     QFile::encodeName(args[0]).toStdString(),
                                     *formatOption(args[1])))
        return tool::fail(cmd, QStringLiteral("cannot write %1").arg(args[0]));
    return 0;
}

constexpr double kStaleElementDays = 30.0;

int elementsList(const QStringList& args) {
    if (!args.isEmpty())
        return tool::fail("elements list", QStringLiteral("usage: elements list"));
    const skorval::SlotArray records = OrbitLibrary::instance().database().snapshot();
    std::printf("slot name       catno  epoch           incl     node     ecc        perigee  "
                "anomaly  motion       decay         age (days)\n");
    const std::int64_t now = OrbitLibrary::instance().now();
    // Every slot is visited and those not in use are skipped, so the slot numbers shown are the
    // real ones.
    for (int i = 0; i < skorval::kSlotCount; ++i) {
        const SatElements& e = records[i];
        if (!skorval::isInUse(e))
            continue;
        // The Sun's record has no epoch; a satellite's set shows how old it is.
        const std::optional<double> age =
            i == 0 ? std::nullopt : skorval::epochAgeDays(skorval::combinedEpoch(e), now);
        // Predictions from a set a month old are off by minutes along the track.
        const bool stale = age && *age > kStaleElementDays;
        std::printf("%4d %-9s %6u  %14.8f %8.4f %8.4f %9.7f %8.4f %8.4f %11.8f %11.8f  %s%s\n", i,
                    skorval::recordName(e).c_str(), skorval::catalogueNumber(e),
                    skorval::combinedEpoch(e), e.inclinationDeg, e.ascendingNodeDeg, e.eccentricity,
                    e.argPerigeeDeg, e.meanAnomalyDeg, e.meanMotionRevPerDay, e.decayRevPerDay2,
                    age ? qPrintable(QString::asprintf("%10.1f", *age)) : "         -",
                    stale ? "  OLD: more than 30 days" : "");
    }
    return 0;
}

int elementsClear(const QStringList& args) {
    if (args.size() != 1 || args[0] != QLatin1String("--yes"))
        return tool::fail("elements clear",
                          QStringLiteral("usage: elements clear --yes (deletes every satellite)"));
    if (!changeable("elements clear"))
        return 1;
    OrbitLibrary& library = OrbitLibrary::instance();
    library.database().clear();
    library.recompute();
    return 0;
}

int elements(const QStringList& args) {
    if (args.isEmpty())
        return tool::fail(
            "elements", QStringLiteral("usage: elements add|delete|import|export|list|clear ..."));
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    // The first word selects the subcommand and the remaining words go to it unchanged.
    if (sub == QLatin1String("add"))
        return elementsAdd(rest);
    if (sub == QLatin1String("delete"))
        return elementsDelete(rest);
    if (sub == QLatin1String("import"))
        return elementsImport(rest);
    if (sub == QLatin1String("export"))
        return elementsExport(rest);
    if (sub == QLatin1String("list"))
        return elementsList(rest);
    if (sub == QLatin1String("clear"))
        return elementsClear(rest);
    return tool::fail("elements", QStringLiteral("unknown subcommand '%1'").arg(sub));
}

int passes(const QStringList& args) {
    const char* cmd = "passes";
    if (args.isEmpty())
        return tool::fail(cmd, QStringLiteral("usage: passes NAME [--days N] [--minel DEG] %1")
                                   .arg(QLatin1String(tool::kPredictionUsage)));
    double days = 1.0;
    double minElevation = 0.0;
    tool::PredictionOptions where;
    // args[0] is the satellite's name, so options are read in pairs starting at index 1.
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return tool::fail(cmd, QStringLiteral("%1 needs a value").arg(args[i]));
        const QString& option = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (option == QLatin1String("--days")) {
            days = value.toDouble(&ok);
            // The range is above 0 and at most 7 days; a value that is not a number fails the same
            // way.
            ok = ok && days > 0.0 && days <= 7.0;
            if (!ok)
                return tool::fail(cmd, QStringLiteral("--days must be above 0 and at most 7"));
        } else if (option == QLatin1String("--minel")) {
            minElevation = value.toDouble(&ok);
            if (!ok || minElevation < 0.0 || minElevation >= 90.0)
                return tool::fail(cmd, QStringLiteral("--minel must be 0 to 90 degrees"));
        } else if (QString error; tool::predictionOption(option, value, where, error)) {
            if (!error.isEmpty())
                return tool::fail(cmd, error);
        } else {
            return tool::fail(cmd, QStringLiteral("unknown option %1").arg(option));
        }
    }
    // commandLocation prints its own message when no location can be settled, so only the exit
    // status is left to give.
    const auto here = tool::commandLocation(cmd, where.latitude, where.westLongitude);
    if (!here)
        return 2;
    OrbitLibrary& library = OrbitLibrary::instance();
    // The observer must be set before any pass is searched, since passes depend on where it
    // stands.
    library.setUserLocation(here->latitudeDeg, here->westLongitudeDeg);
    const int slot = findSatellite(cmd, args[0]);
    if (slot < 0)
        return 2;
    const std::int64_t start = where.from ? *where.from : library.now();
    // Example: --days 1.5 ends the search 129600 seconds after start.
    const std::int64_t end = start + static_cast<std::int64_t>(days * 86400.0);
    const skorval::Observer& o = library.observer();
    // The stored longitude is west positive, so a non-negative value prints with W and a negative
    // one with E.
    std::printf("passes of %s for %.3f%c %.3f%c from %s UTC\n", qPrintable(args[0]),
                std::fabs(o.latitudeDeg), o.latitudeDeg >= 0 ? 'N' : 'S',
                std::fabs(o.westLongitudeDeg), o.westLongitudeDeg >= 0 ? 'W' : 'E',
                qPrintable(formatUtc(start)));
    std::printf("rise (UTC)           set (UTC)            max el  rise az  set az");
    std::printf(minElevation > 0.0 ? "  above minimum\n" : "\n");
    const tool::PassList list = tool::passesBetween(slot, start, end, minElevation);
    // For a satellite that never sets, the elevation at start is printed in place of a pass table.
    if (list.alwaysUp) {
        std::printf(
            "above the horizon throughout (elevation %.1f)\n",
            library.position(slot, skorval::dayNumberFromCalendarTime(start), library.observer())
                .elevationDeg);
        return 0;
    }
    for (const PassInfo& p : list.passes) {
        std::printf("%s  %s  %6.1f  %7.1f  %6.1f", qPrintable(formatUtc(p.riseTime)),
                    qPrintable(formatUtc(p.setTime)), p.maxElevationDeg, p.riseAzimuthDeg,
                    p.setAzimuthDeg);
        // The extra column gives the times of day between which the pass is above the minimum
        // elevation.
        if (minElevation > 0.0)
            std::printf("  %s - %s", qPrintable(formatUtc(p.startTime).mid(11)),
                        qPrintable(formatUtc(p.endTime).mid(11)));
        std::printf("\n");
    }
    if (list.passes.empty())
        std::printf("no pass within %.3g days\n", days);
    return 0;
}

int look(const QStringList& args) {
    const char* cmd = "look";
    const QString usage =
        QStringLiteral("usage: look NAME [TIME] %1 (TIME or --from: now, seconds since 1970, or "
                       "2026-12-14T13:00:00 in UTC)")
            .arg(QLatin1String(tool::kPredictionUsage));
    tool::PredictionOptions where;
    QStringList words;
    // Words not starting with "--" are positional; each option takes the next argument as its
    // value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            words << a;
            continue;
        }
        if (i + 1 >= args.size())
            return tool::fail(cmd, QStringLiteral("%1 needs a value").arg(a));
        const QString& value = args[++i];
        if (QString error; tool::predictionOption(a, value, where, error)) {
            if (!error.isEmpty())
                return tool::fail(cmd, error);
        } else {
            return tool::fail(cmd, QStringLiteral("unknown option %1\n%2").arg(a, usage));
        }
    }
    // The moment is the second word or --from, one of the two.
    if (words.size() != (where.from ? 1 : 2))
        return tool::fail(cmd, usage);
    const auto time = where.from ? where.from : tool::parseUtcTime(words[1]);
    if (!time)
        return tool::fail(cmd, QStringLiteral("cannot read the time '%1'").arg(words[1]));
    const auto here = tool::commandLocation(cmd, where.latitude, where.westLongitude);
    if (!here)
        return 2;
    OrbitLibrary& library = OrbitLibrary::instance();
    library.setUserLocation(here->latitudeDeg, here->westLongitudeDeg);
    const int slot = findSatellite(cmd, words[0]);
    if (slot < 0)
        return 2;
    // Look angles come from the observer's view, while the sub-satellite point and radius come
    // from propagating the satellite's state to the same moment.
    const double t = skorval::dayNumberFromCalendarTime(*time);
    const LookAngles a = library.position(slot, t, library.observer());
    const skorval::OrbitPosition p = skorval::propagate(library.state(slot), t);
    std::printf("%s at %s UTC: azimuth %.2f, elevation %.2f; over %.2f%c %.2f%c, %.0f km from "
                "the Earth's centre\n",
                qPrintable(words[0]), qPrintable(formatUtc(*time)), a.azimuthDeg, a.elevationDeg,
                std::fabs(p.latitudeDeg), p.latitudeDeg >= 0 ? 'N' : 'S', std::fabs(p.longitudeDeg),
                p.longitudeDeg >= 0 ? 'W' : 'E', p.radiusKm);
    return 0;
}

// A tracking window as a picture: the satellites named (at most six, the Sun
// may be one) at a time, with the ground track of the minutes before it.
int trackPng(const QStringList& args) {
    const char* cmd = "track-png";
    const QString usage =
        QStringLiteral("usage: track-png NAME... [--time T] [--flags F] [--track-minutes M] "
                       "[--lat DEG --lon DEG] OUT.png");
    // The last argument is always the output file, so the loop below stops before it.
    if (args.size() < 2 || !args.last().endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return tool::fail(cmd, usage);
    std::int64_t time = static_cast<std::int64_t>(std::time(nullptr));
    std::uint32_t flags = tool::kTrackPictureFlags;
    int trackMinutes = tool::kTrackPictureMinutes;
    tool::PredictionOptions where;
    QStringList names;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            names << a;
            continue;
        }
        // i + 2 is checked so that the output file can never be taken as an option's value.
        if (i + 2 >= args.size())
            return tool::fail(cmd, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        bool ok = false;
        if (a == QLatin1String("--time")) {
            const auto t = tool::parseUtcTime(value);
            if (!t)
                return tool::fail(cmd, QStringLiteral("cannot read the time '%1'").arg(value));
            time = *t;
        } else if (a == QLatin1String("--flags")) {
            // Base 0 lets the value be written in decimal, as 0x hexadecimal or with a leading 0
            // as octal.
            flags = value.toUInt(&ok, 0);
            if (!ok)
                return tool::fail(cmd, QStringLiteral("--flags takes a number such as 0x1f07"));
        } else if (a == QLatin1String("--track-minutes")) {
            trackMinutes = value.toInt(&ok);
            if (!ok || trackMinutes < 0 || trackMinutes > 24 * 60)
                return tool::fail(cmd, QStringLiteral("--track-minutes must be 0 to 1440"));
        } else if (QString error; tool::predictionOption(a, value, where, error)) {
            if (!error.isEmpty())
                return tool::fail(cmd, error);
            // --from also sets the time, so whichever of --time and --from comes later wins.
            if (where.from)
                time = *where.from;
        } else {
            return tool::fail(cmd, QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (names.isEmpty() || names.size() > skorval::kSummaryColumns)
        return tool::fail(cmd, QStringLiteral("name one to six satellites"));
    const auto here = tool::commandLocation(cmd, where.latitude, where.westLongitude);
    if (!here)
        return 2;
    OrbitLibrary& library = OrbitLibrary::instance();
    library.setUserLocation(here->latitudeDeg, here->westLongitudeDeg);
    // Slots left at -1 are empty columns of the summary.
    int columns[skorval::kSummaryColumns] = {-1, -1, -1, -1, -1, -1};
    for (qsizetype i = 0; i < names.size(); ++i) {
        columns[i] = findSatellite(cmd, names[i]);
        if (columns[i] < 0)
            return 2;
    }
    QString error;
    // All kSummaryColumns entries are passed, the unused ones as -1.
    const std::optional<QImage> image =
        tool::trackingPicture(std::vector<int>(std::begin(columns), std::end(columns)), time, flags,
                              trackMinutes, &error);
    if (!image)
        return tool::fail(cmd, error);
    if (!image->save(args.last(), "PNG"))
        return tool::fail(cmd, QStringLiteral("cannot write %1").arg(args.last()));
    std::printf("%s: %s at %s UTC\n", qPrintable(args.last()), qPrintable(names.join(", ")),
                qPrintable(formatUtc(time)));
    return 0;
}

// 64 low-orbit satellites spread over the sky (NOAA-like orbits with their nodes
// and phases turned), each with its 7-day pass list for one observer: the work a
// schedule does for a full database.
int benchPasses(const QStringList& args) {
    if (!args.isEmpty())
        return tool::fail("bench-passes", QStringLiteral("usage: bench-passes"));
    // The satellites are made from fixed formulas, so every run does the same work and the times
    // can be compared.
    constexpr int kSatellites = 64;
    const std::int64_t start = 1781000000; // June 2026
    const skorval::Observer observer =
        skorval::makeObserver(skorval::kDefaultLatitudeDeg, skorval::kDefaultWestLongitudeDeg);
    std::vector<skorval::SatState> states(kSatellites);
    for (int i = 0; i < kSatellites; ++i) {
        SatElements e{};
        e.epochYear = 26;
        e.epochDay = 160.5;
        // Example: satellite 10 gets inclination 97.8°, node 370 mod 360 = 10°, perigee 530 mod
        // 360 = 170°, anomaly 710 mod 360 = 350° and 14.2 revolutions a day.
        e.inclinationDeg = 97.5 + 0.03 * i;
        e.ascendingNodeDeg = std::fmod(i * 37.0, 360.0);
        e.eccentricity = 0.001 + 0.00002 * i;
        e.argPerigeeDeg = std::fmod(i * 53.0, 360.0);
        e.meanAnomalyDeg = std::fmod(i * 71.0, 360.0);
        e.meanMotionRevPerDay = 14.0 + 0.02 * i;
        skorval::deriveState(e, false, states[i]);
    }
    // Only the pass searches are timed, not building the states above.
    const auto begin = std::chrono::steady_clock::now();
    long total = 0;
    const std::int64_t end = start + 7 * 86400;
    for (const skorval::SatState& s : states) {
        const skorval::PassPredictor predictor(observer, s);
        std::int64_t t = start;
        bool first = true;
        while (t < end) {
            const PassInfo p = predictor.pass(t, 0.0, first);
            first = false;
            // The same stop rule as passesBetween: a "pass" of a week or more, or one rising after
            // the end.
            if (p.setTime - p.riseTime >= 604800 || p.riseTime >= end)
                break;
            ++total;
            // Taking the maximum with t keeps the search moving forward even if a set time lies
            // before t.
            t = std::max<std::int64_t>(p.setTime, t) + 1;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%d satellites, 7 days, %ld passes in %.3f s\n", kSatellites, total, seconds);
    return 0;
}

} // namespace

tool::PassList tool::passesBetween(int slot, std::int64_t start, std::int64_t end,
                                   double minElevationDeg) {
    // Passes come one at a time from nextPass, each search starting one second after the previous
    // set; first is true only for the first search.
    OrbitLibrary& library = OrbitLibrary::instance();
    PassList list;
    std::int64_t t = start;
    bool first = true;
    while (t < end) {
        const PassInfo p = library.nextPass(slot, t, minElevationDeg, first);
        if (p.setTime - p.riseTime >= 604800 || p.riseTime >= end) {
            // Up now and no set within the search: a geostationary satellite in view.
            list.alwaysUp = first && p.riseTime == t;
            break;
        }
        first = false;
        // With a positive minimum, a pass is kept only when its peak is strictly above it; with
        // none, every pass is kept.
        if (minElevationDeg <= 0.0 || p.maxElevationDeg > minElevationDeg)
            list.passes.push_back(p);
        t = std::max<std::int64_t>(p.setTime, t) + 1;
    }
    return list;
}

std::optional<QImage> tool::trackingPicture(const std::vector<int>& satellites, std::int64_t time,
                                            std::uint32_t flags, int trackMinutes, QString* error) {
    OrbitLibrary& library = OrbitLibrary::instance();
    int columns[skorval::kSummaryColumns] = {-1, -1, -1, -1, -1, -1};
    // At most kSummaryColumns slots are copied; the others stay -1.
    for (std::size_t i = 0; i < satellites.size() && i < std::size(columns); ++i)
        columns[i] = satellites[i];
    skorval::TrackRenderer& renderer = skorval::TrackRenderer::instance();
    // A negative window number means no tracking window was free; nothing has been changed yet.
    const int window = renderer.openWindow(flags);
    if (window < 0) {
        if (error)
            *error = QStringLiteral("no free tracking window");
        return std::nullopt;
    }
    // The next events are found afresh for the picture's time, which may lie far
    // from the wall clock; then the track grows a minute at a time, as a window
    // following the clock paints it.
    const std::int64_t start = std::int64_t(time) - 60 * trackMinutes;
    library.trackingUpdate(std::max<std::int64_t>(start, 0), true);
    if (flags & SKORVAL_SHOW_GROUND_TRACK) {
        for (std::int64_t t = start; t < time; t += 60)
            renderer.compose(window, flags & ~std::uint32_t(SKORVAL_BEEP), t, columns);
    }
    // The picture's height depends on the flags, while its width is always the map's.
    const int height = skorval::trackWindowHeight(flags);
    QImage image(skorval::kMapWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives only in this block, so painting is finished before the window is
        // closed and the image returned.
        QPainter painter(&image);
        renderer.draw(window, flags & ~std::uint32_t(SKORVAL_BEEP), painter, time, columns,
                      QRect(0, 0, skorval::kMapWidth, height));
    }
    // The window is closed on this path only; every earlier failure returns before it has been
    // opened.
    renderer.closeWindow(window);
    return image;
}

namespace {

// Each registration gives a command's name, its usage, its help text and the function that runs
// it.
const tool::ToolCommandRegistration kElements{
    {"elements",
     "add NAME CATNO | delete NAME | import FILE --amsat|--tle|--omm | export FILE "
     "--amsat|--tle | list | clear --yes",
     "edit the satellite element database (TRACK.SAT) shared by the running programs", elements}};
const tool::ToolCommandRegistration kPasses{
    {"passes", "NAME [--days N] [--minel DEG] [--lat DEG --lon DEG] [--from UTC]",
     "list the passes of a satellite: rise, set, maximum elevation and azimuths (UTC; "
     "a signed --lon is west positive, or give 12.5E / 12.5W; --from starts the list at another "
     "moment)",
     passes}};
const tool::ToolCommandRegistration kLook{
    {"look", "NAME [TIME] [--lat DEG --lon DEG] [--from UTC]",
     "azimuth, elevation and sub-satellite point of a satellite at a time, seen from the "
     "station (halvex's location) or the place given",
     look}};
const tool::ToolCommandRegistration kTrackPng{
    {"track-png",
     "NAME... [--time T] [--flags F] [--track-minutes M] [--lat DEG --lon DEG] OUT.png",
     "draws a tracking window (map, ground tracks, footprints, summary) of up to six satellites "
     "into a PNG picture",
     trackPng}};
const tool::ToolCommandRegistration kBenchPasses{
    {"bench-passes", "", "time the 7-day pass lists of 64 low-orbit satellites", benchPasses}};

} // namespace
