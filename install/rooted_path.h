#pragma once
// Paths kept inside a root folder: the disks the installer reads from, the
// installation directory and the Windows directory it writes into. A path is
// walked one component at a time from the root's open folder with
// openat(O_NOFOLLOW): a symbolic link anywhere below the root, a ".." or
// anything but a folder where a folder belongs refuses the whole path, so no
// link planted in the installation (or on a disk) leads a file out of its
// root. The root itself is taken as the user chose it, links and all.
// Owned by whichever thread uses it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace installer {

// A file descriptor closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A file's place: the open folder that holds (or will hold) it and its name there.
struct RootedPlace {
    UniqueFd folder;
    QByteArray name;
    // For messages: root + the components as found.
    QString path;
};

struct RootedOptions {
    // Folders missing on the way are made (one level each, mode 0755).
    bool makeFolders = false;
    // A component missing under its own name is matched without regard to case
    // (disks made elsewhere often show their names in another case).
    bool ignoreCase = false;
};

// The components of a script path ('\' or '/' separated); "." and empty ones
// dropped. None when a component is "..": the path would climb out.
std::optional<QStringList> pathComponents(const QString& relative);

// Why a path was not resolved: a sentence, and whether the path tried to leave
// its root (a "..", a link) rather than met a missing or unreadable folder.
struct RootedProblem {
    QString why;
    bool escape = false;
};

// Walks relative below root and returns the place of its last component; none
// on failure, with the problem.
std::optional<RootedPlace> resolveInside(const QString& root, const QString& relative,
                                         const RootedOptions& options, RootedProblem* problem);

// The same for a folder: relative names the folder itself (empty: the root).
std::optional<UniqueFd> openFolderInside(const QString& root, const QString& relative,
                                         const RootedOptions& options, RootedProblem* problem);

// Opens the regular file at a place for reading, neither following a link nor
// waiting on a named pipe; -1 with the problem otherwise.
UniqueFd openRegularAt(const RootedPlace& place, RootedProblem* problem);

// What stands at the place without following a link: whether it is a link.
bool isLinkAt(const RootedPlace& place);

// A path that reaches the place's folder through the process's own descriptor
// (/proc/self/fd), for code that only takes paths: it names the folder that was
// opened, whatever is renamed or linked meanwhile.
QString descriptorPath(const RootedPlace& place);

} // namespace installer
