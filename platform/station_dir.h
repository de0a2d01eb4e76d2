#pragma once
// The station directory: where every program of the suite keeps its data files
// (schedules, level list, pictures, TRACK.SAT, settings-like text files). The
// programs' own directory is not writable on Linux, so the station directory
// stands in for it everywhere.

#include <QString>
#include <QStringList>

namespace platform {

struct SeedResult {
    int copied = 0;
    int failed = 0;
};

class StationDir {
public:
    // Chooses the directory: "--home DIR" (or "--home=DIR") on the command line,
    // else KELMORTH_HOME, else $XDG_DATA_HOME/kelmorth (~/.local/share/kelmorth).
    static QString choose(const QStringList& arguments);

    // Chooses, creates and remembers the directory, and exports KELMORTH_HOME so
    // that the orbit library and child processes use the same one. Call once at
    // start-up, before any thread starts. A directory given with --home must
    // exist already; the others are made when missing. Returns false, with the
    // sentence to show in error, when the directory cannot be had.
    static bool initialise(const QStringList& arguments, QString* error = nullptr);

    // The remembered directory, without a trailing separator. Before initialise()
    // it is whatever choose() gives for no arguments.
    static QString path();
    static void setPath(const QString& dir);

    // The path of a data file in the station directory. The name is matched
    // without regard to case against files already there, as the data files'
    // names were case-blind on the platform they come from; a missing file keeps
    // the name as given.
    static QString filePath(const QString& name);

    // A file looked for in the current directory first, then in the station
    // directory. Empty when neither has it.
    static QString findFile(const QString& name);

    // The shipped product data: share/kelmorth beside the program's bin/, the
    // installed share/kelmorth, or the source tree's data/ when running from a
    // build.
    static QString productDataDir();

    // Copies every product data file that the station directory lacks; never
    // overwrites a file that is there.
    static SeedResult seed(const QString& fromDir);
};

// Finds name in dir without regard to case; returns the path of the existing file
// or dir/name when there is none.
QString caseInsensitivePath(const QString& dir, const QString& name);

// Removes a "--home DIR" or "--home=DIR" pair from the arguments.
QStringList withoutHomeArgument(const QStringList& arguments);

} // namespace platform
