/*
 * Runs an installation script one line per step() call and keeps the state the lines build up: the
 * current disk folder, the chosen installation directory, the files copied so far and the current
 * program group. WINVER and CONFIRM set a platform filter and a skip flag, and these decide
 * whether each later line runs. GETDIRS must come before any line that uses @NEW_DIR, and NEWGROUP
 * before NEWITEM. Paths from the script are resolved inside the disks or the installation, and a
 * line that would reach outside is reported through the environment rather than carried out.
 * Questions and progress go through the InstallEnvironment.
 */
#include "install_interpreter.h"

#include "desktop_entry.h"
#include "expanding_copy.h"
#include "system_ini.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace installer {

namespace {

constexpr int kNewDirLength = 9; // "@NEW_DIR" and the separator after it
constexpr int kWinDirLength = 8; // "@WIN_DIR"; the separator after it stays

QString slashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString withTrailingSlash(const QString& dir) {
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// The leading decimal number of a text, as the C library reads one; 0 without one.
int leadingNumber(const QString& text) {
    // Digits stop once the value reaches 1000, so "12345" reads 1, 12, 123, 1234 and gives 1234;
    // "-5x" gives -5, and text without a digit gives 0.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < t.size() && t[i].isDigit() && value < 1000; ++i)
        value = value * 10 + t[i].digitValue();
    return static_cast<int>(negative ? -value : value);
}

// The part before the first space and the part after it.
QPair<QString, QString> splitAtSpace(const QString& argument) {
    // Only the first space splits: "$A.EXE @NEW_DIR\A.EXE" gives the source and the target, and
    // without a space the whole text is the first part.
    const qsizetype space = argument.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {argument, {}};
    return {argument.left(space), argument.mid(space + 1)};
}

} // namespace

// Returns the path unchanged when it exists, when it is empty, or when any component cannot be
// found. Otherwise it rebuilds the path one component at a time, each looked up case-insensitively
// in the folder found so far. A relative path is searched from the current directory but keeps
// only the found names.
QString findPathIgnoringCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString found = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        const QString dir = found.isEmpty() ? QStringLiteral(".") : found;
        const QString next = platform::caseInsensitivePath(dir, part);
        found = found.isEmpty() ? QFileInfo(next).fileName() : next;
        if (!QFileInfo::exists(found))
            return path;
    }
    return found;
}

InstallInterpreter::InstallInterpreter(InstallScript script, InstallSettings settings,
                                       InstallEnvironment& environment)
    : m_script(std::move(script)), m_settings(std::move(settings)), m_environment(environment) {
    // The disk the installer runs from; the disks stand side by side as directories.
    m_source = withTrailingSlash(QDir::cleanPath(m_settings.installerDirectory));
}

// The index advances before the line runs, so currentLine names the line being executed, and
// running past the last line finishes as DONE. A title line, and any line that does not split into
// a command, is passed over.
InstallInterpreter::Step InstallInterpreter::step() {
    if (m_lineIndex >= m_script.lines.size())
        return finish(QStringLiteral("DONE"));
    const int index = m_lineIndex++;
    m_currentIndex = index;
    if (index == 0 && m_script.firstLineIsTitle)
        return Step::Continue;
    const auto line = splitCommandLine(m_script.lines[index]);
    if (!line)
        return Step::Continue;
    return execute(*line);
}

// WINVER and CONFIRM are handled before the skip test, so a CONFIRM OFF or a new WINVER takes
// effect even inside a skipped section. CONFIRM asks its question and skips the following lines on
// No; OFF clears the skip without asking.
InstallInterpreter::Step InstallInterpreter::execute(const CommandLine& line) {
    const QString& command = line.command;
    const QString& argument = line.argument;
    if (command == QLatin1String("WINVER")) {
        if (argument == QLatin1String("95"))
            m_platformFilter = kWindows95Platform;
        else if (argument == QLatin1String("NT"))
            m_platformFilter = kNtPlatform;
        else
            m_platformFilter = kAllPlatforms;
        return Step::Continue;
    }
    if (command == QLatin1String("CONFIRM")) {
        m_skip = argument == QLatin1String("OFF") ? false : !m_environment.confirm(argument);
        return Step::Continue;
    }
    // A platform filter other than all skips lines unless it matches the running platform.
    if (m_skip || (m_platformFilter != kAllPlatforms && m_platformFilter != kRunningPlatform))
        return Step::Continue;

    // The commands that can end the installation return their step; the rest always continue.
    if (command == QLatin1String("GETDIRS"))
        return getDirectories(argument);
    if (command == QLatin1String("COPYFILE") || command == QLatin1String("COPYVERFILE"))
        return copyFile(argument, false);
    if (command == QLatin1String("COPYROFILE"))
        return copyFile(argument, true);
    if (command == QLatin1String("NEWDISK"))
        return newDisk(argument);
    if (command == QLatin1String("INSTALL"))
        return finish(argument);
    if (command == QLatin1String("MAKEDIR"))
        makeDirectory(argument);
    else if (command == QLatin1String("PROGRESS"))
        progress(argument);
    else if (command == QLatin1String("RUNFILE"))
        runFile(argument);
    else if (command == QLatin1String("NEWGROUP"))
        newGroup(argument);
    else if (command == QLatin1String("NEWITEM"))
        newItem(argument);
    else if (command == QLatin1String("INIDEVICE") || command == QLatin1String("INIDELETE"))
        changeSystemIni(argument, command == QLatin1String("INIDEVICE"));
    else if (command == QLatin1String("WIN95VXD") && !argument.isEmpty())
        setRegistryValues(QStringLiteral("SYSTEM/CurrentControlSet/Services/VxD/") + argument,
                          {{QStringLiteral("StaticVxD"), argument}});
    else if (command == QLatin1String("WINNTSYS") && !argument.isEmpty())
        setRegistryValues(QStringLiteral("SYSTEM/CurrentControlSet/Services/") + argument,
                          {{QStringLiteral("ErrorControl"), 1},
                           {QStringLiteral("Start"), 2},
                           {QStringLiteral("Type"), 1}});
    return Step::Continue;
}

// Only a leading "~" or "~/" is expanded; "~user" stays as typed.
QString InstallInterpreter::expandHome(const QString& typed) const {
    if (typed == QLatin1String("~"))
        return m_settings.homeDirectory;
    if (typed.startsWith(QLatin1String("~/")))
        return m_settings.homeDirectory + typed.mid(1);
    return typed;
}

// Cancel ends the installation. The source becomes whatever was typed, with a trailing slash. The
// destination is made absolute and cleaned, and one level of it is created when missing. An empty,
// non-directory or unwritable destination is reported with the text as typed, and the installation
// ends.
InstallInterpreter::Step InstallInterpreter::getDirectories(const QString& defaultDestination) {
    const auto dirs = m_environment.askDirectories(m_source, defaultDestination);
    if (!dirs)
        return Step::End;
    m_source = withTrailingSlash(expandHome(dirs->source.trimmed()));

    const QString typed = expandHome(dirs->destination.trimmed());
    const QString destination =
        typed.isEmpty() ? QString() : QDir::cleanPath(QDir(typed).absolutePath());
    if (!destination.isEmpty())
        QDir().mkdir(destination);
    const QFileInfo info(destination);
    if (destination.isEmpty() || !info.isDir() || !info.isWritable()) {
        m_environment.destinationUnusable(dirs->destination);
        return Step::End;
    }
    m_destination = withTrailingSlash(destination);
    return Step::Continue;
}

// A configured Windows directory takes precedence; otherwise it is the "windows" folder of the
// installation, which stays empty until GETDIRS has chosen one.
QString InstallInterpreter::windowsDirectory() const {
    if (!m_settings.windowsDirectory.isEmpty())
        return QDir::cleanPath(m_settings.windowsDirectory);
    if (m_destination.isEmpty())
        return {};
    return m_destination + QLatin1String("windows");
}

QString InstallInterpreter::currentLine() const {
    if (m_currentIndex < 0 || m_currentIndex >= m_script.lines.size())
        return {};
    return QStringLiteral("line %1: %2")
        .arg(m_currentIndex + 1)
        .arg(m_script.lines[m_currentIndex]);
}

void InstallInterpreter::refuse(const RootedProblem& problem) {
    m_environment.refused(currentLine(), problem.why);
}

// Splits a script path into a root and a path relative to it, accepting only the macros set in the
// mask, and marks every failure as an escape. "@NEW_DIR\BIN\A.EXE" gives the installation with
// "BIN\A.EXE", the separator dropped; "@WIN_DIR\X" under the installation gives "windows\X".
std::optional<InstallInterpreter::Destination>
InstallInterpreter::destinationOf(const QString& argument, unsigned macros,
                                  RootedProblem* problem) const {
    const auto none = [&](const QString& why) {
        if (problem)
            *problem = RootedProblem{why, true};
        return std::nullopt;
    };
    if ((macros & kNewDir) && argument.startsWith(QLatin1String("@NEW_DIR"))) {
        if (m_destination.isEmpty())
            return none(QStringLiteral("No installation directory has been chosen yet."));
        return Destination{m_destination, argument.mid(kNewDirLength)};
    }
    if ((macros & kWinDir) && argument.startsWith(QLatin1String("@WIN_DIR"))) {
        // The stand-in Windows directory lies in the installation unless one is
        // configured: its "windows" folder is then walked like any other.
        if (!m_settings.windowsDirectory.isEmpty())
            return Destination{QDir::cleanPath(m_settings.windowsDirectory),
                               argument.mid(kWinDirLength)};
        if (m_destination.isEmpty())
            return none(QStringLiteral("No installation directory has been chosen yet."));
        return Destination{m_destination, QStringLiteral("windows") + argument.mid(kWinDirLength)};
    }
    return none(QStringLiteral("%1 names no place in the installation directory.").arg(argument));
}

// Creates the SYSTEM folder first, along with any missing folders above it, so the later open of
// the Windows folder itself finds it present.
std::optional<UniqueFd> InstallInterpreter::windowsFolder(RootedProblem* problem) const {
    const auto windows = destinationOf(QStringLiteral("@WIN_DIR"), kWinDir, problem);
    if (!windows)
        return std::nullopt;
    // A Windows directory has its SYSTEM folder, where drivers go.
    RootedOptions make;
    make.makeFolders = true;
    if (!openFolderInside(windows->root, windows->relative + QLatin1String("/SYSTEM"), make,
                          problem))
        return std::nullopt;
    return openFolderInside(windows->root, windows->relative, {}, problem);
}

// A @WIN_DIR target first makes sure the Windows folder and its SYSTEM folder exist, so a copy
// into it has a folder to land in.
std::optional<RootedPlace> InstallInterpreter::targetPlace(const QString& argument,
                                                           RootedProblem* problem) const {
    const auto destination = destinationOf(argument, kNewDir | kWinDir, problem);
    if (!destination)
        return std::nullopt;
    if (argument.startsWith(QLatin1String("@WIN_DIR")) && !windowsFolder(problem))
        return std::nullopt;
    return resolveInside(destination->root, destination->relative, {}, problem);
}

// Builds a plain path string for display and for desktop entries. Unlike destinationOf, it accepts
// "$" for the disk folder when asked to, and passes any other text through with backslashes turned
// to slashes. It gives empty when the macro's root is not yet known.
QString InstallInterpreter::expandPath(const QString& path, unsigned macros) const {
    if ((macros & kNewDir) && path.startsWith(QLatin1String("@NEW_DIR"))) {
        if (m_destination.isEmpty())
            return {};
        return m_destination + slashes(path.mid(kNewDirLength));
    }
    if ((macros & kWinDir) && path.startsWith(QLatin1String("@WIN_DIR"))) {
        if (windowsDirectory().isEmpty())
            return {};
        return windowsDirectory() + slashes(path.mid(kWinDirLength));
    }
    if ((macros & kSourceDir) && path.startsWith(QLatin1Char('$')))
        return m_source + slashes(path.mid(1));
    return slashes(path);
}

// The first character of the source part is dropped as the disk marker, and the source is resolved
// ignoring case. Each pass of the loop resolves both ends afresh, so a Retry after the user fixes
// the disk or the destination sees the change.
InstallInterpreter::Step InstallInterpreter::copyFile(const QString& argument, bool readOnly) {
    const auto [sourcePart, targetPart] = splitAtSpace(argument);
    const QString source = m_source + slashes(sourcePart.mid(1));
    m_environment.setProgressText(QStringLiteral("Copying File : ") +
                                  expandPath(targetPart, kNewDir | kWinDir));
    for (;;) {
        CopyResult result;
        QString detail;
        RootedProblem problem;
        // Both ends stay inside their roots: the source on the disks, the
        // target in the installation. A link at the target itself is
        // replaced, never followed (so a read-only copy never changes the mode
        // of the file a link points to).
        RootedOptions onDisk;
        onDisk.ignoreCase = true;
        std::optional<RootedPlace> from =
            resolveInside(m_source, sourcePart.mid(1), onDisk, &problem);
        UniqueFd in = from ? openRegularAt(*from, &problem) : UniqueFd();
        std::optional<RootedPlace> to;
        if (!in.valid()) {
            result.outcome = CopyOutcome::SourceUnreadable;
            detail = problem.escape
                         ? QStringLiteral("%1 The source is refused: it would be read from "
                                          "outside the disks. %2")
                               .arg(currentLine(), problem.why)
                         : problem.why;
        } else if (!(to = targetPlace(targetPart, &problem))) {
            result.outcome = CopyOutcome::TargetUnwritable;
            detail = problem.escape
                         ? QStringLiteral("%1 The destination is refused: it would lie outside "
                                          "the installation directory. %2")
                               .arg(currentLine(), problem.why)
                         : problem.why;
        } else {
            // The copy runs through the environment, possibly on a worker thread, and m_stop lets
            // it be abandoned between pieces.
            m_environment.runLong([&] {
                // Made on the thread that reads it.
                QFile file;
                file.open(in.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
                result = copyExpandedInto(file, to->folder.get(), to->name,
                                          CopyOptions{readOnly, &m_stop});
            });
            detail = describeCopyFailure(result);
        }
        if (result.ok()) {
            // Recorded so that RUNFILE may later run this file as one installed from the disks.
            m_installed << QDir::cleanPath(to->path);
            return Step::Continue;
        }
        // A stopped copy ends the installation without asking the user.
        if (result.outcome == CopyOutcome::Stopped)
            return Step::End;
        // The user sees the resolved source path when there is one, otherwise the path built from
        // the script's text.
        switch (m_environment.copyFailed(from ? from->path : source, detail)) {
        case CopyErrorAnswer::Retry:
            continue;
        case CopyErrorAnswer::Ignore:
            return Step::Continue;
        case CopyErrorAnswer::Abort:
            return Step::End;
        }
    }
}

// The text before the first space names a file that must exist on the wanted disk, and the rest is
// the label. The current disk is checked first, then each sibling folder in name order, and the
// first sibling holding the file becomes the source; "disk1" and "disk2" side by side therefore
// need no question. Otherwise the user is asked, and each answer leads to a fresh search; Cancel
// ends the installation.
InstallInterpreter::Step InstallInterpreter::newDisk(const QString& argument) {
    const qsizetype space = argument.indexOf(QLatin1Char(' '));
    const QString checkFile = slashes(space < 0 ? argument : argument.left(space));
    // The label keeps its space: "Please insert the disk :" + " Disk 2".
    const QString label = space < 0 ? QString() : argument.mid(space);
    for (;;) {
        if (QFileInfo::exists(findPathIgnoringCase(m_source + checkFile)))
            return Step::Continue;
        // Disks laid out as directories side by side: the one asked for is taken
        // from beside the current one when it is there.
        const QDir current(QDir::cleanPath(m_source));
        const QFileInfo currentInfo(current.absolutePath());
        const QDir parent = currentInfo.dir();
        const QStringList siblings =
            parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& sibling : siblings) {
            if (sibling == currentInfo.fileName())
                continue;
            const QString disk = withTrailingSlash(parent.filePath(sibling));
            if (QFileInfo::exists(findPathIgnoringCase(disk + checkFile))) {
                m_source = disk;
                return Step::Continue;
            }
        }
        if (!m_environment.askForDisk(label))
            return Step::End;
    }
}

// Only @NEW_DIR paths are accepted; a path that fails without escaping is passed over silently.
void InstallInterpreter::makeDirectory(const QString& argument) {
    RootedProblem problem;
    const auto destination = destinationOf(argument, kNewDir, &problem);
    const auto place = destination
                           ? resolveInside(destination->root, destination->relative, {}, &problem)
                           : std::nullopt;
    if (!place) {
        if (problem.escape)
            refuse(problem);
        return;
    }
    // One level, as asked; a folder that is there already is fine.
    mkdirat(place->folder.get(), place->name.constData(), 0755);
}

// NEW shows an empty progress box. Any other argument is read as a percentage and clamped to
// 0..100, so "150" shows 100 and "abc" shows 0.
void InstallInterpreter::progress(const QString& argument) {
    if (argument == QLatin1String("NEW")) {
        m_environment.showProgress();
        m_environment.setProgressText({});
        return;
    }
    m_environment.setProgressPercent(std::clamp(leadingNumber(argument), 0, 100));
}

void InstallInterpreter::runFile(const QString& argument) {
    // Only a file from the disks runs: one on them, or one this installation
    // copied from them. The user is asked first, naming it.
    RootedProblem problem{
        QStringLiteral("%1 is neither on the disks nor installed from them.").arg(argument), true};
    std::optional<RootedPlace> place;
    bool fromDisks = false;
    // A "$" path is looked up on the disks, ignoring case. Any other path must lie under @NEW_DIR
    // and be among the files this run copied, compared after cleaning.
    if (argument.startsWith(QLatin1Char('$'))) {
        RootedOptions onDisk;
        onDisk.ignoreCase = true;
        place = resolveInside(m_source, argument.mid(1), onDisk, &problem);
        fromDisks = place.has_value();
    } else if (const auto destination = destinationOf(argument, kNewDir, &problem)) {
        place = resolveInside(destination->root, destination->relative, {}, &problem);
        fromDisks = place && m_installed.contains(QDir::cleanPath(place->path));
        if (place && !fromDisks)
            problem = RootedProblem{
                QStringLiteral("%1 was not installed from the disks.").arg(place->path), true};
    }
    // Opening the place as a regular file also turns away folders and other non-regular files.
    if (fromDisks && !openRegularAt(*place, &problem).valid())
        fromDisks = false;
    if (!fromDisks) {
        refuse(problem);
        return;
    }
    const QString path = QDir::cleanPath(place->path);
    if (!m_environment.confirmRun(path))
        return;
    // The program's own folder becomes its working directory; a path without a slash gets none.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_environment.runFile(path, slash < 0 ? QString() : path.left(slash));
}

// The group's folder is made under the desktop-entry directory with a file-safe name, falling back
// to "Programs", and later NEWITEM lines write into it.
void InstallInterpreter::newGroup(const QString& name) {
    const QString base = QDir::cleanPath(m_settings.desktopEntryDirectory);
    m_groupFolder =
        base + QLatin1Char('/') + platform::safeFileName(name, QStringLiteral("Programs"));
    QDir().mkpath(base);
    QDir().mkdir(m_groupFolder);
    m_environment.openFolder(m_groupFolder);
}

// The text before the first comma is the program and the rest is the item's name. Nothing is
// written before NEWGROUP and GETDIRS have run, or when the program path cannot be expanded. The
// working directory is the installation directory.
void InstallInterpreter::newItem(const QString& argument) {
    const qsizetype comma = argument.indexOf(QLatin1Char(','));
    const QString program = expandPath(comma < 0 ? argument : argument.left(comma), kNewDir);
    const QString name = comma < 0 ? QString() : argument.mid(comma + 1);
    if (m_groupFolder.isEmpty() || program.isEmpty() || m_destination.isEmpty())
        return;
    // A failed item is passed over, as a failed shell link was. A program that
    // opens documents is entered for their types, so that a double-click in a
    // file manager opens them with it.
    DesktopItem item{name, QDir::cleanPath(program), QDir::cleanPath(m_destination),
                     documentTypesOf(program)};
    // Document types are registered only when the program has any, and before its entry is
    // written.
    if (!item.mimeTypes.isEmpty())
        registerDocumentTypes(QDir::cleanPath(m_settings.desktopEntryDirectory));
    writeDesktopItem(m_groupFolder, item);
}

// INIDEVICE adds a device line and INIDELETE removes one, in the SYSTEM.INI of the Windows folder,
// which is found in any case. A link in its place is refused, and a failure that is not an escape
// passes silently.
void InstallInterpreter::changeSystemIni(const QString& argument, bool add) {
    const QString device = expandPath(argument, kWinDir);
    RootedProblem problem;
    const auto windows = destinationOf(QStringLiteral("@WIN_DIR"), kWinDir, &problem);
    RootedOptions anyCase;
    anyCase.ignoreCase = true;
    const auto ini =
        windows && !device.isEmpty()
            ? resolveInside(windows->root, windows->relative + QLatin1String("/SYSTEM.INI"),
                            anyCase, &problem)
            : std::nullopt;
    if (ini && isLinkAt(*ini))
        problem = RootedProblem{QStringLiteral("%1 is a symbolic link.").arg(ini->path), true};
    if (!ini || problem.escape) {
        if (problem.escape)
            refuse(problem);
        return;
    }
    // A SYSTEM.INI that cannot be read is passed over.
    changeDeviceLine(*ini, device, add ? DeviceLineChange::Add : DeviceLineChange::Remove);
}

// The Windows folder and its SYSTEM folder are made first, then the settings file is resolved
// inside it. Values go under HKEY_LOCAL_MACHINE with slashes: WINNTSYS FOO sets
// HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Services/FOO/Start to 2.
void InstallInterpreter::setRegistryValues(const QString& key,
                                           const QList<QPair<QString, QVariant>>& values) {
    RootedProblem problem;
    const auto windows = windowsFolder(&problem)
                             ? destinationOf(QStringLiteral("@WIN_DIR"), kWinDir, &problem)
                             : std::nullopt;
    const auto file =
        windows
            ? resolveInside(windows->root,
                            windows->relative + QLatin1Char('/') + QLatin1String(kRegistryFileName),
                            {}, &problem)
            : std::nullopt;
    if (file && isLinkAt(*file))
        problem = RootedProblem{QStringLiteral("%1 is a symbolic link.").arg(file->path), true};
    if (!file || problem.escape) {
        if (problem.escape)
            refuse(problem);
        return;
    }
    // Through the folder that was opened, so the settings file is written
    // there and nowhere a renamed or linked path might lead.
    QSettings registry(descriptorPath(*file), QSettings::IniFormat);
    const QString path = QStringLiteral("HKEY_LOCAL_MACHINE/") + slashes(key) + QLatin1Char('/');
    for (const auto& [name, value] : values)
        registry.setValue(path + name, value);
    registry.sync();
}

// Only REBOOT and DONE end the installation; any other INSTALL argument is passed over. A Yes to
// the restart question only tells the user the system cannot be restarted from here. Moving the
// index to the end makes every later step find no lines.
InstallInterpreter::Step InstallInterpreter::finish(const QString& argument) {
    const bool reboot = argument == QLatin1String("REBOOT");
    if (!reboot && argument != QLatin1String("DONE"))
        return Step::Continue;
    m_environment.hideProgress();
    if (reboot && m_environment.askRestart())
        m_environment.restartUnavailable();
    m_environment.complete();
    m_lineIndex = static_cast<int>(m_script.lines.size());
    return Step::End;
}

} // namespace installer
