#pragma once
// Writing whole files safely: the new content goes to a temporary file beside
// the target and replaces it only once it is completely written, so a full disk
// or a crash never leaves a half-written picture or table behind.

#include <QString>

#include <cstdint>
#include <span>

class QFile;

namespace platform {

// False (with the reason in error) when the file could not be written; the old
// file, if any, is then untouched. A symbolic link at path is followed: the file
// it names is replaced.
bool writeFileAtomically(const QString& path, std::span<const std::uint8_t> bytes,
                         QString* error = nullptr);

// A file name made from a text that came off the air (a picture title): path
// separators, control characters, ".." and leading dots are taken out, so the
// file always lands, visible, in the directory it is meant for. An empty result
// becomes fallback. Everything else is kept as it was sent.
QString safeFileName(const QString& text, const QString& fallback);

// The same for files whose place may have been tampered with (downloads kept in
// a shared directory): whatever is at path, a symbolic link included, is
// replaced by a new regular file (mode 0644), and nothing it pointed to is
// touched.
bool replaceFileAtomically(const QString& path, std::span<const std::uint8_t> bytes,
                           QString* error = nullptr);

// Writes a new file in directory, never replacing one that is there: the name
// is baseName + extension, or baseName + " (2)" + extension and so on when
// that is taken (by an earlier picture of the same title, say). The file
// appears under its name only once written whole. Returns the path written,
// or an empty string with the system's reason in error.
QString writeNewFile(const QString& directory, const QString& baseName, const QString& extension,
                     std::span<const std::uint8_t> bytes, QString* error = nullptr);

// Why a path names nothing a reader may open: empty when it is a regular file
// (links followed), else the system's reason or what it is instead ("a named
// pipe", "a device", "a folder"). Opens nothing, so a named pipe without a writer
// or a serial device is never touched.
QString regularFileProblem(const QString& path);

// Opens a regular file for reading without ever blocking: a named pipe or a
// device put in a file's place is refused (error says why) instead of waiting
// for a writer or waking a device.
bool openRegularFile(const QString& path, QFile& file, QString* error = nullptr);

// Why no file can be written in directory (read-only, no rights, no such
// folder, full): empty when a file could be made, filled and removed there.
QString directoryWriteProblem(const QString& directory);

// The system's reason for the last failure of a call, in the user's language.
QString systemReason(int errorNumber);

} // namespace platform
