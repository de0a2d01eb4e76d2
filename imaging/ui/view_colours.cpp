/*
 * Holds one picture window's colour table and runs the Colour menu's commands on it. Each change
 * goes through apply, which sets colour on or off, refreshes an open Set Colours dialog and emits
 * changed so the window repaints. Histograms are copied from the document operations just before
 * an algorithm uses them. The Set Colours dialog is held through a QPointer and deletes itself on
 * close, so m_dialog becomes null by itself and a later command builds a fresh one.
 */
#include "view_colours.h"

#include "imaging/image_commands.h"
#include "imaging/image_document_ops.h"
#include "imaging/imaging_settings.h"
#include "imaging/palette_file.h"
#include "set_colours_dialog.h"

#include "platform/halvex_commands.h"
#include "platform/ui/document.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QWidget>

#include <algorithm>

namespace imaging {

namespace {

const QString kPaletteFilter = QStringLiteral("Palette Files (*.PLT)|*.PLT||");

const platform::MessageTable& messages() {
    static const platform::MessageTable table{
        {kNoDefaultPaletteMessage,
         QStringLiteral("Warning : There is no default Palette file for this image")},
    };
    return table;
}

// A null histogram from the document leaves every count at zero instead of being read.
Histogram histogramOf(const ImageDocumentOps& ops) {
    Histogram h{};
    if (const std::uint32_t* counts = ops.GetHistogram())
        std::copy_n(counts, h.size(), h.begin());
    return h;
}

} // namespace

ViewColours::ViewColours(QWidget* view, platform::Document* document, ImageDocumentOps* ops)
    : QObject(view), m_view(view), m_document(document), m_ops(ops) {}

ViewColours::~ViewColours() {
    // Deletes a dialog that is still open when the view goes; once the dialog has closed itself,
    // the QPointer is null and nothing is deleted.
    delete m_dialog.data();
}

QVector<QRgb> ViewColours::displayColours() const {
    const DisplayColours shown = m_table.displayColours();
    return QVector<QRgb>(shown.begin(), shown.end());
}

void ViewColours::apply(bool colourOn) {
    m_table.setColourOn(colourOn);
    if (m_dialog)
        m_dialog->refresh();
    emit changed();
}

bool ViewColours::loadPalette(const QString& name, bool repaint) {
    // A file that does not load returns false and leaves the table and the display as they were.
    if (!loadPaletteFile(name, m_table))
        return false;
    m_table.setColourOn(true);
    if (m_dialog)
        m_dialog->refresh();
    // Without repaint the dialog is still refreshed, but no changed signal goes out.
    if (repaint)
        emit changed();
    return true;
}

void ViewColours::colourOff() {
    apply(false);
}

void ViewColours::resetToGrey() {
    m_table.reset();
    apply(false);
}

void ViewColours::copyTable(const CColourTable& other) {
    m_table = other;
    // The copy's own colour-on state is applied, not the one this table had.
    apply(other.colourOn());
}

void ViewColours::applyGreyCurve(const std::array<int, 256>& output, const CurveParameters& curve) {
    for (int i = 0; i < 256; ++i) {
        // Only the low 8 bits are used, so an output of 300 becomes grey 44.
        const int v = output[static_cast<std::size_t>(i)] & 0xFF;
        m_table.setColour(i, v, v, v);
    }
    m_curve = curve;
    m_contrastSet = true;
    apply(true);
}

GreyLimits ViewColours::automaticLimits() {
    const GreyLimits limits =
        imaging::autoLimits(m_table, histogramOf(*m_ops), m_ops->GetPixelCount());
    m_curve = defaultCurve(limits);
    m_contrastSet = true;
    apply(true);
    // limitsFound goes out after the display is updated and carries the curve built from the new
    // limits.
    emit limitsFound(m_curve);
    return limits;
}

bool ViewColours::setColoursOpen() const {
    return m_dialog && m_dialog->isVisible();
}

void ViewColours::histogramChanged() {
    if (m_dialog)
        m_dialog->refreshHistogram();
}

void ViewColours::loadPaletteCommand() {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Open,
                                      QStringLiteral("Load Palette"), QStringLiteral("PLT"),
                                      kPaletteFilter);
    if (dialog.exec(m_view))
        loadPalette(dialog.path(), true);
}

void ViewColours::loadDefaultCommand() {
    if (!loadPalette(defaultPalettePath(m_document->path()), true))
        platform::showMessage(m_view, messages(), kNoDefaultPaletteMessage,
                              {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {}});
}

void ViewColours::savePaletteCommand() {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Save,
                                      QStringLiteral("Save Palette"), QStringLiteral("PLT"),
                                      kPaletteFilter);
    dialog.setFileName(defaultPalettePath(m_document->path(), m_document->title()));
    dialog.setConfirmOverwrite(true);
    if (dialog.exec(m_view))
        savePaletteFile(dialog.path(), m_table);
}

void ViewColours::toggleColour() {
    apply(!m_table.colourOn());
}

void ViewColours::openSetColours() {
    // Only one dialog per view: a second request brings the open one to the front.
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    m_dialog = new SetColoursDialog(*this, *m_ops, m_document->title(), m_view);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
}

void ViewColours::autoSet() {
    // An overlay picture only gets its channel's default palette, if it has one, and skips the
    // histogram work below.
    if (m_ops->GetOverlayFlag()) {
        const PaletteChannel channel =
            defaultPaletteChannel(m_ops->satelliteType(), m_ops->pictureName());
        if (channel != PaletteChannel::None)
            loadPalette(imagingSettings().paletteFor(channel), true);
        return;
    }
    // The area flag is cleared before the histogram is read.
    m_ops->SetAreaFlag(false);
    autoColour(m_table, histogramOf(*m_ops));
    if (m_dialog)
        m_dialog->refreshHistogram();
    apply(true);
}

void ViewColours::equalizeCommand() {
    // A picture with no pixels leaves the table unchanged.
    if (m_ops->GetPixelCount() == 0)
        return;
    equalize(m_table, histogramOf(*m_ops), m_ops->GetPixelCount());
    apply(true);
}

void ViewColours::autoLimitsCommand() {
    automaticLimits();
}

// Returns true for each Colour menu id it runs and false for any other id.
bool ViewColours::handleCommand(int id) {
    switch (id) {
    case cmd::kLoadPalette:
        loadPaletteCommand();
        return true;
    case cmd::kLoadDefaultPalette:
        loadDefaultCommand();
        return true;
    case cmd::kSavePalette:
        savePaletteCommand();
        return true;
    case cmd::kColourOn:
        toggleColour();
        return true;
    case cmd::kSetColours:
        openSetColours();
        return true;
    case cmd::kAutoSet:
        autoSet();
        return true;
    case cmd::kEqualize:
        equalizeCommand();
        return true;
    case halvex::cmd::kAutoLimits:
        autoLimitsCommand();
        return true;
    default:
        return false;
    }
}

bool ViewColours::updateCommand(platform::CommandState& state) {
    switch (state.id) {
    case cmd::kLoadPalette:
    case cmd::kSavePalette:
    case cmd::kAutoSet:
    case cmd::kEqualize:
    case halvex::cmd::kAutoLimits:
        state.enabled = true;
        return true;
    case cmd::kColourOn:
        state.enabled = true;
        state.checkable = true;
        // Colour On shows as a check mark that follows the table's colour-on state.
        state.checked = m_table.colourOn();
        return true;
    case cmd::kLoadDefaultPalette:
        state.enabled = !m_live;
        return true;
    case cmd::kSetColours:
        // Set Colours is offered only when the picture isn't live and neither this dialog nor the
        // Curves dialog is already open.
        state.enabled = !m_live && !setColoursOpen() && !m_curvesOpen;
        return true;
    default:
        return false;
    }
}

} // namespace imaging
