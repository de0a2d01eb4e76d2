/*
 * Checks that a file given to a halvex-tool command is a picture the suite could have written,
 * before the command uses it. Each reader first asks unreadable() whether the file opens at all.
 * It then reads the file with the format's own reader and tests what came back: a .DAT by its byte
 * length and trailer type, a .NOA by its header type, its first-line time and the line rule for
 * its form. Every refusal goes through refuse(), which fills the optional error and returns false,
 * so each check is a single return statement. The palette option first resolves a bare name
 * against the station directory, then loads it.
 */
#include "picture_input.h"

#include "geo/dat_file.h"
#include "imaging/colour_table.h"
#include "imaging/palette_file.h"
#include "platform/station_dir.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace tool {

namespace {

// Why the file cannot be read at all, or empty when it can.
QString unreadable(const QString& path) {
    // Opening is the whole test. The QFile closes when it goes out of scope, and its errorString()
    // becomes the reason reported for a missing or locked file.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return {};
    return file.errorString();
}

// Always returns false, so a check can end with return refuse(...). A null error is allowed and
// only drops the reason.
bool refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// A header filled with junk is caught here. The year must be 1970 or later and the calendar date
// must exist, so day 30 of month 2 fails QDate::isValid. The clock must also be in range, so
// second 60 is refused.
bool realFirstLineTime(const polar::PolarDate& d) {
    return d.year >= 1970 && QDate::isValid(d.year, d.month, d.day) && d.hour >= 0 && d.hour < 24 &&
           d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 60;
}

} // namespace

bool readDatPicture(const QString& path, geodoc::GeoPicture& picture, QString* error) {
    if (const QString why = unreadable(path); !why.isEmpty())
        return refuse(error, why);
    // The size is checked before parsing, so a file of the wrong length is refused without being
    // read; the length of any of the three forms passes.
    const auto length = static_cast<std::size_t>(QFileInfo(path).size());
    if (length != geodoc::kDatFileBytes && length != geodoc::kDatPixelBytes &&
        length != geodoc::kDatOldestBytes)
        return refuse(error, QStringLiteral("not a geostationary picture: %1 bytes, where a .DAT "
                                            "holds %2 (or %3 or %4 in older forms)")
                                 .arg(length)
                                 .arg(geodoc::kDatFileBytes)
                                 .arg(geodoc::kDatPixelBytes)
                                 .arg(geodoc::kDatOldestBytes));
    // On failure readDatFile has already put its own reason in error. The trailer type is checked
    // only after a successful read.
    if (!geodoc::readDatFile(path, picture, nullptr, error))
        return false;
    // A file of the right length can still carry a polar or garbage type in its trailer, and only
    // 0 to 2 are accepted.
    if (picture.satelliteType() < 0 || picture.satelliteType() > 2)
        return refuse(error, QStringLiteral("not a geostationary picture: satellite type %1 in "
                                            "its trailer (0 Meteosat, 1 GOES, 2 GMS)")
                                 .arg(picture.satelliteType()));
    return true;
}

bool readNoaPicture(const QString& path, polar::PolarPicture& picture, polar::NoaReadResult* result,
                    QString* error) {
    if (const QString why = unreadable(path); !why.isEmpty())
        return refuse(error, why);
    // The read result is copied out before any check. A caller that passed result therefore gets
    // the header and form even when a later check refuses the file.
    polar::NoaReadResult r;
    if (!polar::readNoaFile(path, picture, &r, error))
        return false;
    if (result)
        *result = r;
    const auto length = static_cast<std::size_t>(QFileInfo(path).size());
    const polar::NoaHeader& h = r.header;
    // A header type outside the polar range is refused here, even though readNoaFile itself
    // managed to read the file.
    if (r.typeOutOfRange)
        return refuse(error, QStringLiteral("not a polar picture: satellite type %1 in its header "
                                            "(3 NOAA, 4 Meteor, 5 Okean)")
                                 .arg(h.satelliteType));
    if (!realFirstLineTime(h.date))
        return refuse(error, QStringLiteral("not a polar picture: its header's first-line time "
                                            "%1-%2-%3 %4:%5:%6 is no date")
                                 .arg(h.date.year)
                                 .arg(h.date.month)
                                 .arg(h.date.day)
                                 .arg(h.date.hour)
                                 .arg(h.date.minute)
                                 .arg(h.date.second));
    // Each form has its own completeness rule. A form not listed falls through to the final true.
    switch (r.form) {
    case polar::NoaForm::Empty:
        // The byte length is reported so that a file cut short before its first line can be
        // recognised.
        return refuse(error, QStringLiteral("holds no picture lines (%1 bytes)").arg(length));
    case polar::NoaForm::Current:
        // In the current form, the header's line width must equal the width the reader used, and
        // its announced count must equal the lines actually stored. A file cut off mid-pass fails
        // the second test.
        if (h.lineWidth != picture.width() || r.announcedLines != r.linesStored)
            return refuse(error, QStringLiteral("not a polar picture: its header announces %1 "
                                                "lines of %2 bytes, the file holds %3 of %4")
                                     .arg(r.announcedLines)
                                     .arg(h.lineWidth)
                                     .arg(r.linesStored)
                                     .arg(picture.width()));
        return true;
    case polar::NoaForm::Older:
        // Older files keep the direction as a number, and only 0 or 1 is accepted.
        if (h.ascending != 0 && h.ascending != 1)
            return refuse(
                error,
                QStringLiteral("not a polar picture: direction %1 in its header").arg(h.ascending));
        // Older files are whole records of kOlderRecordBytes each, or kOlderOkeanRecordBytes for
        // Okean, so any remainder means a torn last line. For example, with 1200-byte records a
        // 2401-byte file leaves 1 over and is refused.
        if (length % (picture.satelliteType() == polar::kOkean ? polar::kOlderOkeanRecordBytes
                                                               : polar::kOlderRecordBytes) !=
            0)
            return refuse(error, QStringLiteral("not a polar picture: %1 bytes are no whole "
                                                "number of lines")
                                     .arg(length));
        return true;
    }
    return true;
}

bool loadPaletteOption(const QString& path, CColourTable& table, QString* error) {
    // A path that exists as given wins. Otherwise the name is looked up in the station directory,
    // so a bare palette name works from any working directory.
    const QString found = QFileInfo::exists(path) ? path : platform::StationDir::filePath(path);
    // isFile also refuses a directory. The messages name the path as the user wrote it, not the
    // resolved one.
    if (!QFileInfo(found).isFile())
        return refuse(error, QStringLiteral("cannot read %1: no such file").arg(path));
    if (const QString why = unreadable(found); !why.isEmpty())
        return refuse(error, QStringLiteral("cannot read %1: %2").arg(path, why));
    // loadPaletteFile returns only a bool, so a failed parse can be reported only as no palette
    // file.
    if (!imaging::loadPaletteFile(found, table))
        return refuse(error, QStringLiteral("%1 is not a palette file").arg(path));
    return true;
}

} // namespace tool
