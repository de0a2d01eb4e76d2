/*
 * Converts one picture file into an 8-bit BMP or an indexed PNG, optionally through a palette
 * given on the command line. Each reader is added to a shared list by a static
 * ExportTypeRegistration object, and the input is matched to a reader by its file extension. The
 * reader fills an ExportPicture, whose rows stay bottom-up: the BMP path hands them to the encoder
 * as they are, while the PNG path flips them through exportImage. The .dat reader also reads the
 * capture time from the end of the title and picks a channel palette for pictures saved with a
 * burnt-in land mask.
 */
#include "export_commands.h"

#include "picture_input.h"
#include "tool_command.h"

#include "geo/dat_file.h"
#include "geo/picture_bitmap.h"
#include "imaging/colour_algorithms.h"
#include "imaging/imaging_settings.h"
#include "imaging/palette_file.h"
#include "platform/bmp_writer.h"

#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>

namespace tool {

// A function-local static is built on first use, so registration objects in other translation
// units can add to it during static initialisation whatever order those units run in.
std::vector<ExportFileType>& exportFileTypes() {
    static std::vector<ExportFileType> types;
    return types;
}

// Every registered type is checked and the last match is kept, so of two matching extensions the
// later registration wins; "A.DAT" matches ".dat" because case is ignored. The pointer points into
// the vector and stays valid only while no further registration grows it.
const ExportFileType* exportFileTypeOf(const QString& path) {
    const ExportFileType* type = nullptr;
    for (const ExportFileType& t : exportFileTypes()) {
        if (path.endsWith(t.extension, Qt::CaseInsensitive))
            type = &t;
    }
    return type;
}

// The colour table comes from displayColours, and each top-down scanline y is copied from
// bottom-up row height-1-y. With a height of 3, scanline 0 takes the row at offset 2*width.
// rowsBottomUp must hold at least width*height bytes.
QImage exportImage(const ExportPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Indexed8);
    const DisplayColours shown = picture.colours.displayColours();
    image.setColorTable(QList<QRgb>(shown.begin(), shown.end()));
    const auto w = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(picture.height - 1 - y) * w;
        std::copy_n(picture.rowsBottomUp.begin() + static_cast<std::ptrdiff_t>(start), w,
                    image.scanLine(y));
    }
    return image;
}

namespace {

// The time a geostationary title ends in, "DD-MM-YY HHMM" as the satellite's
// header sends it in UTC; 0 when it has none.
long long titleTime(const QString& title) {
    // Static, so the pattern is compiled only once; the $ anchor matches the stamp only at the
    // very end of the title.
    static const QRegularExpression date(
        QStringLiteral("(\\d\\d)-(\\d\\d)-(\\d\\d) (\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = date.match(title);
    if (!m.hasMatch())
        return 0;
    // The two-digit year is read as 2000 plus its value, so 99 becomes 2099.
    const QDateTime t(
        QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
        QTime(m.captured(4).toInt(), m.captured(5).toInt()), QTimeZone::utc());
    // A match that is not a real time, such as month 13 or hour 25, makes an invalid QDateTime and
    // gives 0.
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

// A geostationary picture. One saved with its land mask burnt in is shown in
// its channel's palette, as the picture window's Auto Set would.
bool readDat(const QString& path, ExportPicture& out, QString* error) {
    geodoc::GeoPicture picture;
    // A failed read keeps the error readDatPicture wrote and produces no picture.
    if (!readDatPicture(path, picture, error))
        return false;
    out.width = picture.width();
    out.height = picture.height();
    // The .DAT pixels are taken as the bottom-up rows, unchanged.
    out.rowsBottomUp.assign(picture.pixels().begin(), picture.pixels().end());
    out.name = QString::fromStdString(picture.name()).trimmed();
    out.title = QString::fromStdString(picture.title()).simplified();
    out.timeUtc = titleTime(out.title);
    // The colours start from a default table; they change only if a channel palette loads below.
    out.colours = CColourTable();
    // Only pictures whose overlay flag is set get a palette. If the channel is None or the palette
    // file fails to load, the default colours stay, and the read still succeeds.
    if (picture.overlayFlag() != 0) {
        const imaging::PaletteChannel channel =
            imaging::defaultPaletteChannel(picture.satelliteType(), picture.name());
        if (channel != imaging::PaletteChannel::None &&
            imaging::loadPaletteFile(imaging::imagingSettings().paletteFor(channel), out.colours))
            out.colours.setColourOn(true);
    }
    return true;
}

// Registers the .dat reader in exportFileTypes during static initialisation, before runExport can
// run.
const ExportTypeRegistration kDat(QStringLiteral(".dat"), &readDat);

// The rows go to the encoder in their stored bottom-up order, with no flip as in exportImage;
// writeWholeFile fills in any error.
bool writeBmp(const QString& path, const ExportPicture& picture, QString* error) {
    platform::Bmp8Layout layout;
    layout.width = picture.width;
    layout.height = picture.height;
    return geodoc::writeWholeFile(
        path, platform::encodeBmp8(layout, picture.colours.bmpColours(), picture.rowsBottomUp),
        error);
}

bool writePng(const QString& path, const ExportPicture& picture, QString* error) {
    // QImage::save gives no reason for a failure, so the error names only the path.
    if (!exportImage(picture).save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// --palette may come anywhere, and the first and second other arguments are the input and the
// output. For example, "a.dat --palette p.plt out.png" sets all three; any further argument is
// rejected.
int runExport(const QStringList& args) {
    QString input;
    QString output;
    QString palette;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--palette")) {
            if (++i >= args.size())
                return fail("export", QStringLiteral("--palette needs a file"));
            palette = args[i];
        } else if (input.isEmpty()) {
            input = args[i];
        } else if (output.isEmpty()) {
            output = args[i];
        } else {
            return fail("export", QStringLiteral("unexpected argument '%1'").arg(args[i]));
        }
    }
    if (input.isEmpty() || output.isEmpty())
        return fail("export",
                    QStringLiteral("usage: export FILE [--palette P.PLT] OUT.bmp|OUT.png"));

    // Both the input type and the output extension are checked before anything is read, so a wrong
    // name fails without decoding the picture.
    const ExportFileType* type = exportFileTypeOf(input);
    if (!type)
        return fail("export",
                    QStringLiteral("%1: not a picture file type this tool reads").arg(input));
    const bool png = output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    if (!png && !output.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return fail("export",
                    QStringLiteral("%1: the output must end in .bmp or .png").arg(output));

    ExportPicture picture;
    QString error;
    if (!type->read(input, picture, &error))
        return fail("export", QStringLiteral("%1: %2").arg(input, error));
    // A --palette file replaces whatever colours the reader chose, including a channel palette
    // picked for a masked .dat picture.
    if (!palette.isEmpty()) {
        if (!loadPaletteOption(palette, picture.colours, &error))
            return fail("export", error);
        picture.colours.setColourOn(true);
    }
    // The output extension checked above picks the writer; .png goes through QImage and everything
    // else through the BMP encoder.
    if (!(png ? writePng(output, picture, &error) : writeBmp(output, picture, &error)))
        return fail("export", QStringLiteral("%1: %2").arg(output, error));
    // On success, prints the output path and the picture size and exits with 0.
    std::printf("%s: %d x %d\n", qPrintable(output), picture.width, picture.height);
    return 0;
}

// Registered at static initialisation, so the command exists as soon as the program starts.
const ToolCommandRegistration kExport({
    "export",
    "FILE.DAT|FILE.NOA [--palette P.PLT] OUT.bmp|OUT.png",
    "converts a picture through a palette to an 8-bit bitmap or a PNG",
    &runExport,
});

} // namespace

} // namespace tool
