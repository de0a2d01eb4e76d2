/*
 * Chooses the station directory from the command line, the environment or the XDG default. It
 * keeps that directory in a file-level string, set through initialise() or setPath(), and resolves
 * data-file names against it without regard to case. productDataDir locates the shipped data, and
 * seed copies any of it the station directory lacks. g_path is a plain QString with no locking,
 * which is why initialise() must run before threads start.
 */
#include "station_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace platform {

namespace {

QString g_path;

// The first --home wins. {"--home", "/srv/st"} and "--home=/srv/st" both give "/srv/st", the
// latter through mid(7), which removes the seven characters of "--home=". A trailing "--home" with
// nothing after it is ignored.
QString homeArgument(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(QLatin1String("--home=")))
            return a.mid(7);
    }
    return {};
}

} // namespace

QString StationDir::choose(const QStringList& arguments) {
    QString dir = homeArgument(arguments);
    if (dir.isEmpty())
        dir = qEnvironmentVariable("KELMORTH_HOME");
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QLatin1String("/.local/share");
        dir = base + QLatin1String("/kelmorth");
    }
    // A relative name is resolved against the current directory and cleaned, so "st/../x" becomes
    // "<current dir>/x".
    return QDir::cleanPath(QDir(dir).absolutePath());
}

bool StationDir::initialise(const QStringList& arguments, QString* error) {
    const QString dir = choose(arguments);
    // A directory named on the command line is one the user means to use: a
    // mistyped name must not quietly become a new, empty station.
    if (!homeArgument(arguments).isEmpty() && !QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("The station directory %1 given with --home does not exist.")
                         .arg(dir);
        return false;
    }
    // mkpath also returns true when the directory already exists.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("The station directory %1 cannot be created.").arg(dir);
        return false;
    }
    setPath(dir);
    // Exported so that a later choose() with no arguments, and any child process, lands on the
    // same directory.
    qputenv("KELMORTH_HOME", QFile::encodeName(dir));
    return true;
}

QString StationDir::path() {
    // Before initialise() the path is recomputed on every call, so a change to KELMORTH_HOME
    // changes the result.
    return g_path.isEmpty() ? choose({}) : g_path;
}

void StationDir::setPath(const QString& dir) {
    g_path = QDir::cleanPath(dir);
}

QString StationDir::filePath(const QString& name) {
    return caseInsensitivePath(path(), name);
}

QString StationDir::findFile(const QString& name) {
    // The current directory is searched first, so a file there shadows the station's file of the
    // same name.
    const QString here = caseInsensitivePath(QDir::currentPath(), name);
    if (QFileInfo(here).isFile())
        return here;
    const QString station = filePath(name);
    if (QFileInfo(station).isFile())
        return station;
    return {};
}

QString StationDir::productDataDir() {
    // An installation moved or made elsewhere than its configured prefix (the
    // installer puts it in any directory) keeps its data beside its programs.
    if (QCoreApplication::instance()) {
        const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                               QLatin1String("/../share/kelmorth"));
        if (QFileInfo(beside).isDir())
            return beside;
    }
    const QString installed = QStringLiteral(KELMORTH_INSTALLED_DATA_DIR);
    if (QFileInfo(installed).isDir())
        return installed;
    const QString source = QStringLiteral(KELMORTH_SOURCE_DATA_DIR);
    if (QFileInfo(source).isDir())
        return source;
    return {};
}

SeedResult StationDir::seed(const QString& fromDir) {
    SeedResult result;
    // An empty source directory gives zero copied and zero failed.
    if (fromDir.isEmpty())
        return result;
    const QDir from(fromDir);
    const QDir to(path());
    QDirIterator it(fromDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        // Only paths starting with "." at the top level are skipped, such as ".hidden" or
        // ".git/x". A path such as "sub/.x" is still copied.
        if (relative.startsWith(QLatin1Char('.')) || relative == QLatin1String("CMakeLists.txt"))
            continue;
        const QString target = to.filePath(relative);
        // The case-blind check stops SCHEDULE.TXT from being copied beside an existing
        // schedule.txt.
        if (QFileInfo::exists(target) ||
            QFileInfo::exists(
                caseInsensitivePath(QFileInfo(target).path(), QFileInfo(target).fileName())))
            continue;
        QDir().mkpath(QFileInfo(target).path());
        // A failed copy, including one into a directory mkpath could not make, is counted as
        // failed.
        if (QFile::copy(source, target)) {
            // Shipped files are read-only when installed; the user's copy must be writable.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
            ++result.copied;
        } else {
            ++result.failed;
        }
    }
    return result;
}

QString caseInsensitivePath(const QString& dir, const QString& name) {
    const QDir d(dir);
    // The exact name is tried first. Only when it is absent are the entries scanned, and the first
    // case-insensitive match in listing order is taken.
    if (QFileInfo::exists(d.filePath(name)))
        return d.filePath(name);
    const QStringList entries = d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    }
    // With no match the name keeps its given case, so a file created later gets exactly that name.
    return d.filePath(name);
}

QStringList withoutHomeArgument(const QStringList& arguments) {
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The value after "--home" is dropped along with it; a trailing "--home" alone is simply
        // removed.
        if (arguments[i] == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (arguments[i].startsWith(QLatin1String("--home=")))
            continue;
        out << arguments[i];
    }
    return out;
}

} // namespace platform
