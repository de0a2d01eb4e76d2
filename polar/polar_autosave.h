#pragma once
// What happens to the pictures an unattended polar reception saves: the record
// of saved files, "Halvex Multi File Names.TXT" (one path a line, newest first),
// and the deletion of the oldest picture once more than the number to keep have
// been saved.

#include <QString>
#include <QStringList>

namespace polar {

// "Halvex Multi File Names.TXT" in dir.
QString multiFileListPath(const QString& dir);

// Up to count lines of the list, each cut at its end of line and to maxChars
// characters; a missing list gives no lines.
QStringList readMultiFileList(const QString& listPath, int count, int maxChars = 99);

struct SavedPictureRecord {
    // The file deleted to make room, when one was.
    QString deleted;
    // The list could not be written.
    bool listFailed = false;
};

// Records savedPath as the newest picture. With keep N > 0: when the N-th line
// of the list names an existing file, that file is deleted, but only when it is
// a polar picture (.NOA) of dir and not savedPath itself; then the list becomes
// savedPath followed by the first N - 1 lines that are not empty.
SavedPictureRecord recordSavedPicture(const QString& dir, const QString& savedPath, int keep);

} // namespace polar
