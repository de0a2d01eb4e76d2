/*
 * Opens paths below a root one component at a time with openat, so no folder below the root is
 * entered through a symbolic link. Any ".." is refused before anything is opened. resolveInside
 * walks to the parent folder and returns it open, together with the final name as found on disk.
 * Callers then open the file relative to that folder, for example with openRegularAt.
 * openFolderInside walks every component. The options choose whether missing folders are made and
 * whether names match without regard to case. Each failure fills the optional RootedProblem with a
 * sentence naming the path, marked as an escape for links and climbs.
 */
#include "rooted_path.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

// O_NOFOLLOW makes the open fail on a link and O_DIRECTORY on anything but a folder; folderProblem
// later tells which.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// cleanPath drops a trailing '/' except for "/" itself, hence the check: root "/" with parts a, b
// gives "/a/b", not "//a/b".
QString nativeJoin(const QString& root, const QStringList& parts) {
    QString path = QDir::cleanPath(root);
    for (const QString& p : parts)
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + p;
    return path;
}

// The entry of folder named like name without regard to case, or name itself.
QByteArray entryIgnoringCase(int folder, const QByteArray& name) {
    // An existing exact name, of any type including a link, is kept; the folder is only scanned
    // when it is missing.
    struct stat st {};
    if (fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    // A second descriptor, because closedir closes the one fdopendir took, and the caller's folder
    // must stay open.
    const int copy = openat(folder, ".", kFolderFlags);
    if (copy < 0)
        return name;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return name;
    }
    // The first case-insensitive match in directory order wins. With none, the name comes back
    // unchanged, so the later open reports the error.
    QByteArray found = name;
    const QString wanted = QFile::decodeName(name);
    while (const dirent* e = readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (entry != "." && entry != ".." &&
            QFile::decodeName(entry).compare(wanted, Qt::CaseInsensitive) == 0) {
            found = entry;
            break;
        }
    }
    closedir(dir);
    return found;
}

// A null problem means the caller wants no reason.
void setProblem(RootedProblem* problem, const QString& why, bool escape) {
    if (problem)
        *problem = RootedProblem{why, escape};
}

QString linkSentence(const QString& shown) {
    return QStringLiteral("%1 is a symbolic link, which could lead anywhere.").arg(shown);
}

// Why a component cannot be entered as a folder.
void folderProblem(int parent, const QByteArray& name, const QString& shown, int openErrno,
                   RootedProblem* problem) {
    struct stat st {};
    // Looked at only after the open failed, to say why. If this lookup fails too, the open's errno
    // is given.
    if (fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return setProblem(problem, linkSentence(shown), true);
        if (!S_ISDIR(st.st_mode))
            return setProblem(problem, QStringLiteral("%1 is not a folder.").arg(shown), false);
    }
    setProblem(problem, QStringLiteral("%1: %2").arg(shown, platform::systemReason(openErrno)),
               false);
}

QString climbSentence(const QString& relative) {
    return QStringLiteral("%1 climbs out with \"..\".").arg(relative);
}

// Opens each folder of parts below the open folder start.
std::optional<UniqueFd> walk(UniqueFd start, const QString& root, const QStringList& parts,
                             const RootedOptions& options, QStringList& found,
                             RootedProblem* problem) {
    // Each part is recorded in found as its on-disk spelling before opening, so error paths show
    // the name that was tried.
    UniqueFd current = std::move(start);
    for (const QString& part : parts) {
        QByteArray name = QFile::encodeName(part);
        if (options.ignoreCase)
            name = entryIgnoringCase(current.get(), name);
        found << QFile::decodeName(name);
        int fd = openat(current.get(), name.constData(), kFolderFlags);
        if (fd < 0 && errno == ENOENT && options.makeFolders) {
            // EEXIST also leads to a reopen, so an entry made between the open and mkdirat is
            // still opened with the same flags and refused if it is a link.
            if (mkdirat(current.get(), name.constData(), 0755) == 0 || errno == EEXIST)
                fd = openat(current.get(), name.constData(), kFolderFlags);
        }
        if (fd < 0) {
            folderProblem(current.get(), name, nativeJoin(root, found), errno, problem);
            return std::nullopt;
        }
        current = UniqueFd(fd);
    }
    return current;
}

UniqueFd openRoot(const QString& root, RootedProblem* problem) {
    // The root is the user's choice and may itself be reached through links.
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        setProblem(problem, QStringLiteral("%1: %2").arg(root, platform::systemReason(errno)),
                   false);
    return UniqueFd(fd);
}

} // namespace

UniqueFd::~UniqueFd() {
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Guarding self-move keeps the descriptor from being closed and then taken over.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

// Both separators split, and empty and "." parts are dropped: "\WIN\.\SYSTEM\" gives WIN, SYSTEM.
// Any ".." refuses the whole path, even "a/../b". An empty path gives an empty list, not a
// refusal.
std::optional<QStringList> pathComponents(const QString& relative) {
    QStringList parts;
    for (const QString& p : QString(relative)
                                .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            return std::nullopt;
        if (p != QLatin1String("."))
            parts << p;
    }
    return parts;
}

std::optional<RootedPlace> resolveInside(const QString& root, const QString& relative,
                                         const RootedOptions& options, RootedProblem* problem) {
    const auto parts = pathComponents(relative);
    // An empty list is no escape; a climb is.
    if (!parts || parts->isEmpty()) {
        if (parts)
            setProblem(problem, QStringLiteral("No file is named."), false);
        else
            setProblem(problem, climbSentence(relative), true);
        return std::nullopt;
    }
    UniqueFd start = openRoot(root, problem);
    if (!start.valid())
        return std::nullopt;
    QStringList found;
    auto folder =
        walk(std::move(start), root, parts->mid(0, parts->size() - 1), options, found, problem);
    if (!folder)
        return std::nullopt;
    RootedPlace place;
    // The last name is looked up but not opened, so the caller can open or create it against the
    // folder.
    place.name = QFile::encodeName(parts->back());
    if (options.ignoreCase)
        place.name = entryIgnoringCase(folder->get(), place.name);
    found << QFile::decodeName(place.name);
    place.folder = std::move(*folder);
    place.path = nativeJoin(root, found);
    return place;
}

std::optional<UniqueFd> openFolderInside(const QString& root, const QString& relative,
                                         const RootedOptions& options, RootedProblem* problem) {
    const auto parts = pathComponents(relative);
    if (!parts) {
        setProblem(problem, climbSentence(relative), true);
        return std::nullopt;
    }
    UniqueFd start = openRoot(root, problem);
    if (!start.valid())
        return std::nullopt;
    QStringList found;
    // An empty relative path yields the root folder itself.
    return walk(std::move(start), root, *parts, options, found, problem);
}

UniqueFd openRegularAt(const RootedPlace& place, RootedProblem* problem) {
    // O_NONBLOCK keeps a FIFO from stalling the open before the type check; it is cleared once the
    // file is known to be regular.
    const int fd = openat(place.folder.get(), place.name.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ELOOP here comes from O_NOFOLLOW meeting a link as the final name.
        if (errno == ELOOP)
            setProblem(problem, linkSentence(place.path), true);
        else
            setProblem(problem,
                       QStringLiteral("%1: %2").arg(place.path, platform::systemReason(errno)),
                       false);
        return UniqueFd();
    }
    UniqueFd file(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setProblem(problem, QStringLiteral("%1 is not a regular file.").arg(place.path), false);
        return UniqueFd();
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Only the final name is checked; the folders were already walked without links.
bool isLinkAt(const RootedPlace& place) {
    struct stat st {};
    return fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
}

// Reaches the name through the already-open folder's descriptor under /proc, so it names the same
// place only while place.folder stays open and only within this process.
QString descriptorPath(const RootedPlace& place) {
    return QStringLiteral("/proc/self/fd/%1/%2")
        .arg(place.folder.get())
        .arg(QFile::decodeName(place.name));
}

} // namespace installer
