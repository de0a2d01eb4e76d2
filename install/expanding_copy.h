#pragma once
// The installer's copy: a file from the disk to its place in the installation,
// expanded when the disk holds it compressed (SZDD) and copied unchanged
// otherwise. The result replaces the target only when it is complete and
// correct. Runs on whichever thread calls it; it shares nothing but the stop
// flag.

#include <QByteArray>
#include <QString>

#include <atomic>

class QFile;

namespace installer {

enum class CopyOutcome {
    Copied,
    SourceUnreadable,   // missing, a directory, or a read error
    TruncatedHeader,    // compressed, but the file ends inside its header
    UnknownMethod,      // compressed with a method the format does not have
    EndsEarly,          // compressed, but the stream stops before the declared length
    LongerThanDeclared, // compressed, but the stream writes more than declared
    TargetUnwritable,   // the target's directory cannot take the file
    Stopped,            // the stop flag was raised
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Copied;
    QString detail; // the system's reason, when it gave one
    bool ok() const { return outcome == CopyOutcome::Copied; }
};

struct CopyOptions {
    // The installed file loses its write permissions.
    bool readOnly = false;
    // Checked between pieces; raising it abandons the copy.
    const std::atomic<bool>* stop = nullptr;
};

// Programs (ELF files and scripts) become executable: the compressed format keeps
// no permissions, and on the disks' original platform a program ran by its name.
CopyResult copyExpanded(const QString& source, const QString& target, const CopyOptions& options);
// The same from a source already open for reading into the file name of an
// open folder.
CopyResult copyExpandedInto(QFile& source, int targetFolder, const QByteArray& targetName,
                            const CopyOptions& options);

// A sentence for the user saying what went wrong.
QString describeCopyFailure(const CopyResult& result);

} // namespace installer
