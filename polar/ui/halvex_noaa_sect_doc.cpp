/*
 * Holds a polar section as a CHalvexDoc picture whose buffer keeps rows bottom-first, so the top
 * row k of the picture is buffer row height-1-k. rowsTopFirst and setRowsTopFirst turn that order
 * around for the section file form, which holds rows top-first. openFile reads through
 * readSectionFile and then rebuilds the histogram and redraws the views. saveFile writes the
 * section form unless saveAs has set the bitmap-export flag, in which case CHalvexDoc writes the
 * bitmap. The invert and overlay commands are consumed and shown disabled.
 */
#include "halvex_noaa_sect_doc.h"

#include "polar/polar_section.h"

#include "platform/halvex_commands.h"
#include "platform/ui/named_file_dialog.h"

#include <QFileInfo>

#include <algorithm>

CHalvexNOAASectDoc::CHalvexNOAASectDoc(QObject* parent) : CHalvexDoc(polar::kSectionWidth, parent) {
    picture().setSatelliteType(polar::kNoaa);
}

// Walks kSectionHeight rows from the top; for k = 0 it reads the last buffer row, so the result
// starts with the picture's top line.
std::vector<std::uint8_t> CHalvexNOAASectDoc::rowsTopFirst() const {
    std::vector<std::uint8_t> rows;
    rows.reserve(polar::kSectionBytes);
    const geodoc::GeoPicture& p = picture();
    for (int k = 0; k < polar::kSectionHeight; ++k) {
        const auto row = p.bufferRow(p.height() - 1 - k);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// Rows are taken kSectionWidth bytes at a time; a vector holding two and a half rows' bytes fills
// the top two rows and leaves the rest of the buffer as it was.
void CHalvexNOAASectDoc::setRowsTopFirst(const std::vector<std::uint8_t>& rows) {
    geodoc::GeoPicture& p = picture();
    for (int k = 0; k < polar::kSectionHeight; ++k) {
        const std::size_t start = static_cast<std::size_t>(k) * polar::kSectionWidth;
        if (start + polar::kSectionWidth > rows.size())
            break;
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(start), polar::kSectionWidth,
                    p.bufferRow(p.height() - 1 - k).begin());
    }
}

bool CHalvexNOAASectDoc::openFile(const QString& path, QString* error) {
    const auto rows = polar::readSectionFile(path, error);
    if (!rows)
        return false;
    setRowsTopFirst(*rows);
    MakeHistogram();
    updateAllViews();
    return true;
}

bool CHalvexNOAASectDoc::saveFile(const QString& path, QString* error) {
    if (bitmapExport())
        return CHalvexDoc::saveFile(path, error);
    return polar::writeSectionFile(path, rowsTopFirst(), error);
}

bool CHalvexNOAASectDoc::save(QWidget* dialogParent) {
    // Goes straight to platform::Document::save rather than through CHalvexDoc's save.
    return platform::Document::save(dialogParent);
}

bool CHalvexNOAASectDoc::saveAs(QWidget* dialogParent) {
    // Cleared before the dialog, so a cancelled dialog leaves no bitmap export pending for a later
    // save.
    setBitmapExport(false);
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save As"), QStringLiteral("NSC"),
        QStringLiteral("Polar Section (*.NSC)|*.NSC|Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setFileName(path().isEmpty() ? title() : path());
    if (!dialog.exec(dialogParent))
        return false;
    QString target = dialog.path();
    // The match ignores case, so ".BMP" and ".bmp" both export a bitmap; any other ending, or
    // none, writes the section form.
    const bool bitmap =
        QFileInfo(target).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    setBitmapExport(bitmap);
    // A bitmap is an export: the document keeps its name and path.
    return writeTo(dialogParent, target, !bitmap);
}

bool CHalvexNOAASectDoc::onCommand(int id) {
    switch (id) {
    case halvex::cmd::kInvert:
    case halvex::cmd::kAddOverlay:
    case halvex::cmd::kRemoveOverlay:
        // Reporting the command as handled, while doing nothing, keeps it from reaching
        // CHalvexDoc.
        return true;
    default:
        return CHalvexDoc::onCommand(id);
    }
}

bool CHalvexNOAASectDoc::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case halvex::cmd::kInvert:
    case halvex::cmd::kAddOverlay:
    case halvex::cmd::kRemoveOverlay:
        state.enabled = false;
        return true;
    default:
        return CHalvexDoc::onUpdateCommand(state);
    }
}
