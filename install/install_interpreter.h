#pragma once
// The installer's whole logic: INSTALL.LST carried out one line at a time. It
// keeps the source and destination directories, the program-group folder, the
// platform filter and the skip state that CONFIRM questions set, and reaches the
// user and the desktop through an InstallEnvironment. Owned by the
// user-interface thread; only stop() may be called from elsewhere.
//
// The script's paths are written with '\' as on the disks' original platform:
// the interpreter turns them into '/'. It reads nothing from outside the disks
// and writes nothing outside the installation directory, the stand-in Windows
// directory and the user's applications folder (for the program-group items):
// every path is walked inside its root without following a link (see
// rooted_path.h), and a line that would reach further is refused and named.

#include "install_environment.h"
#include "install_script.h"
#include "rooted_path.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <atomic>

namespace installer {

// The platforms of WINVER: 0 all, 1 the Windows 95 family, 2 the NT family.
inline constexpr int kAllPlatforms = 0;
inline constexpr int kWindows95Platform = 1;
inline constexpr int kNtPlatform = 2;
// The installer counts as running on the NT family.
inline constexpr int kRunningPlatform = kNtPlatform;

struct InstallSettings {
    // The installer's own directory: INSTALL.LST and the first disk.
    QString installerDirectory;
    // The user's applications folder, where program groups go.
    QString desktopEntryDirectory;
    // Stands in for the Windows directory (SYSTEM.INI, drivers, the registry
    // file); empty for "windows" in the installation directory.
    QString windowsDirectory;
    // What a leading "~" stands for in a typed directory.
    QString homeDirectory;
};

// The registry's stand-in, in the Windows directory.
inline constexpr const char* kRegistryFileName = "REGISTRY.INI";

class InstallInterpreter {
public:
    enum class Step { Continue, End };

    InstallInterpreter(InstallScript script, InstallSettings settings,
                       InstallEnvironment& environment);

    // Carries out the next line. End once the installation has finished or was
    // given up; the interpreter never runs past its last line, and a script
    // without an INSTALL line finishes there as with INSTALL=DONE.
    Step step();

    // Abandons a copy in progress; the installation then ends. Any thread.
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

    int lineIndex() const { return m_lineIndex; }
    const QString& sourceDirectory() const { return m_source; }
    const QString& destinationDirectory() const { return m_destination; }
    const QString& groupFolder() const { return m_groupFolder; }
    int platformFilter() const { return m_platformFilter; }
    bool skipping() const { return m_skip; }
    // The Windows directory in use, without a trailing '/'; empty while there is
    // none (no installation directory chosen yet).
    QString windowsDirectory() const;

private:
    Step execute(const CommandLine& line);
    Step getDirectories(const QString& defaultDestination);
    Step copyFile(const QString& argument, bool readOnly);
    Step newDisk(const QString& argument);
    void makeDirectory(const QString& argument);
    void progress(const QString& argument);
    void runFile(const QString& argument);
    void newGroup(const QString& name);
    void newItem(const QString& argument);
    void changeSystemIni(const QString& argument, bool add);
    void setRegistryValues(const QString& key, const QList<QPair<QString, QVariant>>& values);
    Step finish(const QString& argument);

    enum Macro : unsigned { kNewDir = 1, kWinDir = 2, kSourceDir = 4 };
    // The path with its macro replaced and '/' for '\'; empty when the macro has
    // no directory yet.
    QString expandPath(const QString& path, unsigned macros) const;
    // Where a destination lies: the root it must stay inside and its path there.
    struct Destination {
        QString root;
        QString relative;
    };
    std::optional<Destination> destinationOf(const QString& argument, unsigned macros,
                                             RootedProblem* problem) const;
    // The place of a copy's target, folders of the Windows directory made.
    std::optional<RootedPlace> targetPlace(const QString& argument, RootedProblem* problem) const;
    // The Windows directory's open folder, made with its SYSTEM folder.
    std::optional<UniqueFd> windowsFolder(RootedProblem* problem) const;
    QString expandHome(const QString& typed) const;
    // The line being carried out, as "line N: TEXT".
    QString currentLine() const;
    void refuse(const RootedProblem& problem);

    InstallScript m_script;
    InstallSettings m_settings;
    InstallEnvironment& m_environment;
    std::atomic<bool> m_stop{false};

    int m_lineIndex = 0;
    int m_currentIndex = -1;
    // Files this installation copied from the disks: RUNFILE runs only these
    // and what is on the disks.
    QStringList m_installed;
    QString m_source;      // ends with '/'
    QString m_destination; // ends with '/' once chosen
    QString m_groupFolder;
    int m_platformFilter = kAllPlatforms;
    bool m_skip = false;
};

// The path with each component matched without regard to case where the exact
// name is missing: disks made elsewhere often show their names in another case.
QString findPathIgnoringCase(const QString& path);

} // namespace installer
