/*
 * Holds a radiofax chart read from a grey PNG in a CHalvexDoc picture. openFile decodes the PNG,
 * resizes the picture to the chart and copies its rows into the buffer bottom-up, then builds the
 * histogram and refreshes the views. saveFile turns the rows back top-down and encodes them as a
 * grey PNG with the kept title and comment. When saveAs has picked a bitmap, saveFile hands the
 * write to the base document instead. The overlay commands are swallowed and shown disabled.
 */
#include "fax_chart_document.h"

#include "geo/picture_bitmap.h"

#include "platform/halvex_commands.h"
#include "platform/halvex_messages.h"
#include "platform/ui/named_file_dialog.h"

#include <QFileInfo>

#include <algorithm>

namespace fax {

namespace {

// These are the overlay commands that this document stops before they reach the base document.
bool isMaskCommand(int id) {
    return id == halvex::cmd::kAddOverlay || id == halvex::cmd::kRemoveOverlay;
}

} // namespace

// The picture is made at the chart's size when the file is read.
FaxChartDocument::FaxChartDocument(QObject* parent)
    : CHalvexDoc(audio::faxWidthForIoc(audio::kFaxIocNarrow), 1, parent) {
    picture().setSatelliteType(geodoc::kRadiofaxChart);
}

std::vector<std::uint8_t> FaxChartDocument::rowsTopFirst() const {
    const geodoc::GeoPicture& p = picture();
    std::vector<std::uint8_t> rows;
    rows.reserve(p.pixels().size());
    for (int k = 0; k < p.height(); ++k) {
        // Buffer row 0 is the picture's bottom, so output row k is buffer row height - 1 - k. For
        // a 3-row picture the order is buffer rows 2, 1, 0.
        const auto row = p.bufferRow(p.height() - 1 - k);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

bool FaxChartDocument::openFile(const QString& path, QString* error) {
    FaxPngText text;
    QString why;
    const auto chart = loadFaxPng(path, &why, &text);
    // A chart that decodes but has zero lines is refused with "no lines" rather than the loader's
    // reason.
    if (!chart || chart->lines() <= 0) {
        if (error)
            *error = QStringLiteral("%1 is not a radiofax chart: %2")
                         .arg(QFileInfo(path).fileName(), chart ? QStringLiteral("no lines") : why);
        return false;
    }
    // A failed resize is reported as insufficient memory before any pixel of the picture is
    // written.
    if (!resizePicture(chart->width, chart->lines())) {
        if (error)
            *error = halvex::msg::table().text(halvex::msg::kInsufficientMemory);
        return false;
    }
    geodoc::GeoPicture& p = picture();
    p.setSatelliteType(geodoc::kRadiofaxChart);
    const std::size_t width = static_cast<std::size_t>(chart->width);
    for (int k = 0; k < p.height(); ++k) {
        // Chart row k, counted from the top, goes to buffer row height - 1 - k, the inverse of
        // rowsTopFirst.
        const auto from = chart->pixels.begin() + static_cast<std::ptrdiff_t>(k * width);
        std::copy_n(from, width, p.bufferRow(p.height() - 1 - k).begin());
    }
    // The text read from the file is kept so saveFile can write it back.
    m_text = text;
    p.setName(QFileInfo(path).completeBaseName().toStdString());
    p.setTitle(text.title.toStdString());
    MakeHistogram();
    updateAllViews();
    return true;
}

bool FaxChartDocument::saveFile(const QString& path, QString* error) {
    // saveAs sets bitmapExport from the target's suffix.
    if (bitmapExport())
        return CHalvexDoc::saveFile(path, error);
    const std::vector<std::uint8_t> rows = rowsTopFirst();
    const std::vector<std::uint8_t> bytes = encodeGreyPng(picture().width(), rows, m_text);
    if (bytes.empty()) {
        if (error)
            *error = QStringLiteral("the chart could not be encoded");
        return false;
    }
    return geodoc::writeWholeFile(path, bytes, error);
}

bool FaxChartDocument::save(QWidget* dialogParent) {
    // This skips CHalvexDoc's save and goes straight to platform::Document's.
    return platform::Document::save(dialogParent);
}

bool FaxChartDocument::saveAs(QWidget* dialogParent) {
    // The flag is cleared first, so a cancelled dialog leaves later saves writing PNG.
    setBitmapExport(false);
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save As"), QStringLiteral("PNG"),
        QStringLiteral("Radiofax Chart (*.PNG)|*.PNG|Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setFileName(path().isEmpty() ? title() : path());
    if (!dialog.exec(dialogParent))
        return false;
    const QString target = dialog.path();
    // Only a .bmp suffix, in any letter case, selects a bitmap; any other ending is written as a
    // PNG.
    const bool bitmap =
        QFileInfo(target).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    setBitmapExport(bitmap);
    // A bitmap is an export: the document keeps its name and path.
    return writeTo(dialogParent, target, !bitmap);
}

bool FaxChartDocument::onCommand(int id) {
    // Returning true marks the command as handled, so the base document never runs it.
    if (isMaskCommand(id))
        return true;
    return CHalvexDoc::onCommand(id);
}

bool FaxChartDocument::onUpdateCommand(platform::CommandState& state) {
    if (isMaskCommand(state.id)) {
        state.enabled = false;
        return true;
    }
    return CHalvexDoc::onUpdateCommand(state);
}

} // namespace fax
