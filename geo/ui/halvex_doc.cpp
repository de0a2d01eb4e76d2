/*
 * Holds one geostationary picture and its temperature calibration, and carries it through file
 * reading and writing, the Process menu filters, inversion and overlays. Each edit changes the
 * picture's pixels in place, reports progress to the main frame under a caption, rebuilds the
 * histogram where pixel values change, marks the document modified and signals views through
 * contentsChanged and histogramChanged. While m_live is set, the commands that edit the picture
 * are disabled. saveAs sets a one-shot bitmap flag that saveFile consumes, and m_oldForm makes
 * save ask before overwriting an oldest-form file.
 */
#include "halvex_doc.h"

#include "imaging/image_commands.h"
#include "imaging/image_filters.h"

#include "geo/picture_bitmap.h"

#include "imaging/imaging_settings.h"
#include "imaging/overlay_mask.h"
#include "platform/halvex_commands.h"
#include "platform/halvex_messages.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QFileInfo>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace {

// Each caption is passed both to showProgress and to endProgress, so both calls refer to the same
// progress display.
const QString kAddOverlayCaption = QStringLiteral("Add Overlay : ");
const QString kRemoveOverlayCaption = QStringLiteral("Remove Overlay : ");
const QString kInvertCaption = QStringLiteral("Invert : ");

// The filter of a Process menu command and its progress caption.
std::optional<std::pair<imaging::PictureFilter, QString>> filterOf(int id) {
    // Both onCommand and onUpdateCommand go through this mapping, so a filter added here gets its
    // command and its enabling together.
    switch (id) {
    case imaging::cmd::kSmooth:
        return std::pair{imaging::PictureFilter::Smooth, QStringLiteral("Smoothing : ")};
    case imaging::cmd::kEdgeEnhance:
        return std::pair{imaging::PictureFilter::EdgeEnhance, QStringLiteral("Enhance : ")};
    case imaging::cmd::kMedianFilter:
        return std::pair{imaging::PictureFilter::Median, QStringLiteral("Median : ")};
    default:
        return std::nullopt;
    }
}

// The caption is captured by value, so the callback outlives its argument; a total of zero or less
// reports 1.0 instead of dividing by zero, and 300 of 600 reports 0.5.
imaging::FilterProgress progressTo(const QString& caption) {
    return [caption](int done, int total) {
        if (platform::MdiFrame* frame = platform::MdiFrame::instance())
            frame->showProgress(caption, total > 0 ? done / static_cast<double>(total) : 1.0);
    };
}

// lines is raised to at least 1, so a picture with no lines reports 0 rather than dividing by
// zero.
void progress(const QString& caption, int linesDone, int lines) {
    if (platform::MdiFrame* frame = platform::MdiFrame::instance())
        frame->showProgress(caption, linesDone / static_cast<double>(std::max(1, lines)));
}

// Nothing happens when there is no main frame, matching the two progress helpers above.
void endProgress(const QString& caption) {
    if (platform::MdiFrame* frame = platform::MdiFrame::instance())
        frame->endProgress(caption);
}

} // namespace

// Uses the width and height the members start with; a failed allocation is not reported here, and
// newDocument and openFile try again through allocatePicture.
CHalvexDoc::CHalvexDoc(QObject* parent) : platform::Document(parent) {
    allocatePicture();
    m_calibration.loadDefault();
}

CHalvexDoc::CHalvexDoc(int pictureWidth, QObject* parent)
    : platform::Document(parent), m_width(pictureWidth) {
    allocatePicture();
    m_calibration.loadDefault();
}

CHalvexDoc::CHalvexDoc(int pictureWidth, int pictureHeight, QObject* parent)
    : platform::Document(parent), m_width(pictureWidth), m_height(pictureHeight) {
    allocatePicture();
    m_calibration.loadDefault();
}

CHalvexDoc::~CHalvexDoc() = default;

// The new picture is built before the old one is replaced, so on bad_alloc the old picture and
// m_width and m_height stay as they were.
bool CHalvexDoc::resizePicture(int width, int height) {
    if (m_picture && m_picture->width() == width && m_picture->height() == height)
        return true;
    try {
        auto picture = std::make_unique<geodoc::GeoPicture>(width, height);
        m_picture = std::move(picture);
        // Sizes are read back from the picture as constructed rather than from the arguments.
        m_width = m_picture->width();
        m_height = m_picture->height();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Only allocates while there is no picture; after bad_alloc m_picture stays null and false is
// returned.
bool CHalvexDoc::allocatePicture() {
    if (m_picture)
        return true;
    try {
        m_picture = std::make_unique<geodoc::GeoPicture>(m_width, m_height);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CHalvexDoc::newDocument() {
    if (!allocatePicture()) {
        platform::showMessage(nullptr, halvex::msg::table(), halvex::msg::kInsufficientMemory);
        return false;
    }
    // Marks the document as one that reception fills.
    m_receptionDocument = true;
    setTitle(QStringLiteral("New Image"));
    return true;
}

bool CHalvexDoc::openFile(const QString& path, QString* error) {
    if (!allocatePicture()) {
        platform::showMessage(nullptr, halvex::msg::table(), halvex::msg::kInsufficientMemory);
        if (error)
            *error = halvex::msg::table().text(halvex::msg::kInsufficientMemory);
        return false;
    }
    geodoc::DatForm form{};
    if (!geodoc::readDatFile(path, *m_picture, &form, error))
        return false;
    // Remembered so that save can warn before writing this file over in the current form.
    m_oldForm = form == geodoc::DatForm::Oldest;
    // The histogram is rebuilt from the loaded pixels before views are told to redraw.
    m_picture->makeHistogram();
    updateAllViews();
    return true;
}

bool CHalvexDoc::saveFile(const QString& path, QString* error) {
    const bool bitmap = m_bitmapExport;
    // The flag is cleared before writing, so any later save writes a DAT file even if this bitmap
    // write fails.
    m_bitmapExport = false;
    if (bitmap) {
        const platform::BmpColourTable colours =
            m_exportColours ? m_exportColours() : platform::greyColourTable();
        return geodoc::writeWholeFile(path, geodoc::encodePictureBitmap(*m_picture, colours),
                                      error);
    }
    return geodoc::writeDatFile(path, *m_picture, error);
}

bool CHalvexDoc::save(QWidget* dialogParent) {
    // Only a file that already has a path is warned about; Cancel, also the default button, ends
    // the save without writing.
    if (m_oldForm && !path().isEmpty()) {
        const auto answer = platform::showMessage(
            dialogParent, halvex::msg::table(), halvex::msg::kOldFileFormat,
            {QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {}});
        if (answer != QMessageBox::Ok)
            return false;
    }
    if (!platform::Document::save(dialogParent))
        return false;
    // The file on disk now has the current form; there is nothing left to warn of.
    m_oldForm = false;
    return true;
}

bool CHalvexDoc::saveAs(QWidget* dialogParent) {
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save As"), QStringLiteral("DAT"),
        QStringLiteral("Geostationary Image (*.DAT)|*.DAT|Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setFileName(path().isEmpty() ? title() : path());
    if (!dialog.exec(dialogParent))
        return false;
    // Filter index 1 is the second entry, the bitmap; for example "PIC.DAT" becomes "PIC.BMP",
    // "PIC" becomes "PIC.BMP", and "PIC.bmp" is kept.
    const bool bitmap = dialog.filterIndex() == 1;
    QString target = dialog.path();
    if (bitmap) {
        // The dialog's default extension is the picture's own; a bitmap gets its own.
        const QString suffix = QFileInfo(target).suffix();
        if (suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0) {
            if (suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0)
                target.chop(suffix.size() + 1);
            target += QStringLiteral(".BMP");
        }
    }
    // Set before writeTo so that saveFile, reached through the write, sees the choice of form.
    m_bitmapExport = bitmap;
    // A bitmap is an export: the document keeps its name and path.
    if (!writeTo(dialogParent, target, !bitmap))
        return false;
    if (!bitmap)
        m_oldForm = false;
    return true;
}

void CHalvexDoc::filter(imaging::PictureFilter filter, const QString& caption) {
    if (!m_picture)
        return;
    // Filters the pixels in place; MakeHistogram follows because filtering changes the pixel
    // values, and it also emits histogramChanged.
    imaging::applyFilter(filter, m_picture->pixels(), m_picture->width(), m_picture->height(),
                         progressTo(caption));
    endProgress(caption);
    MakeHistogram();
    setModified(true);
    updateAllViews();
}

void CHalvexDoc::invert() {
    if (!m_picture)
        return;
    // The histogram of a turned picture is the same.
    imaging::rotate180(m_picture->pixels(), m_picture->width(), m_picture->height(),
                       progressTo(kInvertCaption));
    endProgress(kInvertCaption);
    setModified(true);
    updateAllViews();
}

bool CHalvexDoc::onCommand(int id) {
    // The main frame is the parent of the overlay file dialog.
    QWidget* parent = platform::MdiFrame::instance();
    if (const auto f = filterOf(id)) {
        filter(f->first, f->second);
        return true;
    }
    switch (id) {
    case halvex::cmd::kInvert:
        invert();
        return true;
    case halvex::cmd::kAddOverlay:
        addOverlayCommand(parent);
        return true;
    case halvex::cmd::kRemoveOverlay:
        removeOverlay();
        return true;
    default:
        return platform::Document::onCommand(id);
    }
}

bool CHalvexDoc::onUpdateCommand(platform::CommandState& state) {
    if (filterOf(state.id) || state.id == halvex::cmd::kInvert) {
        // Not while the picture is still being received.
        state.enabled = m_picture && !m_live;
        return true;
    }
    switch (state.id) {
    case halvex::cmd::kAddOverlay:
        // Add is offered only while no overlay is burned in, and Remove only while the flag is 1,
        // so the two are never enabled together.
        state.enabled = m_picture && m_picture->overlayFlag() == 0 && !m_live;
        return true;
    case halvex::cmd::kRemoveOverlay:
        state.enabled = m_picture && m_picture->overlayFlag() == 1 && !m_live;
        return true;
    default:
        return platform::Document::onUpdateCommand(state);
    }
}

void CHalvexDoc::SetPictureInfo(const std::string& name, int overlayFlag, int satelliteType,
                                const std::string& title) {
    m_picture->setPictureInfo(name, overlayFlag, satelliteType, title);
}

void CHalvexDoc::updateAllViews() {
    emit contentsChanged();
}

// Emits liveChanged only on a real change, so repeated calls with the same value are silent.
void CHalvexDoc::setLive(bool live) {
    if (live == m_live)
        return;
    m_live = live;
    emit liveChanged(live);
}

void CHalvexDoc::addOverlayCommand(QWidget* dialogParent) {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Open,
                                      QStringLiteral("Select Overlay"), QStringLiteral("ORL"),
                                      QStringLiteral("Overlay Files (*.ORL)|*.ORL||"),
                                      platform::StationDir::path());
    // The proposed overlay file follows from the picture's name and satellite; when none is
    // proposed, the dialog opens without a preset name.
    const std::string proposed =
        imaging::defaultOverlayName(m_picture->name(), m_picture->satelliteType());
    if (!proposed.empty())
        dialog.setFileName(platform::StationDir::filePath(QString::fromStdString(proposed)));
    if (!dialog.exec(dialogParent))
        return;
    imaging::OverlayMask mask;
    // A mask that fails to load still goes to addOverlay, which then leaves the pixels unchanged
    // and sets the overlay flag to 0.
    mask.load(dialog.path());
    addOverlay(mask);
}

int CHalvexDoc::addOverlay(const imaging::OverlayMask& mask) {
    if (mask.isLoaded()) {
        const int lines = m_picture->height();
        for (int line = 0; line < lines; ++line) {
            mask.burnRow(m_picture->bufferRow(lines - 1 - line), line);
            if (line % 16 == 0)
                progress(kAddOverlayCaption, line, lines);
        }
        endProgress(kAddOverlayCaption);
        setModified(true);
    }
    m_picture->makeHistogram();
    m_picture->setOverlayFlag(mask.isLoaded() ? 1 : 0);
    updateAllViews();
    emit histogramChanged();
    return m_picture->overlayFlag();
}

// Strips the overlay from every row in the same bottom-up order as addOverlay, then clears the
// flag and rebuilds the histogram from the restored pixels.
void CHalvexDoc::removeOverlay() {
    const int lines = m_picture->height();
    for (int line = 0; line < lines; ++line) {
        imaging::removeOverlay(m_picture->bufferRow(lines - 1 - line));
        if (line % 16 == 0)
            progress(kRemoveOverlayCaption, line, lines);
    }
    endProgress(kRemoveOverlayCaption);
    m_picture->setOverlayFlag(0);
    m_picture->makeHistogram();
    setModified(true);
    updateAllViews();
    emit histogramChanged();
}

std::uint8_t* CHalvexDoc::GetBits() {
    return m_picture->bits();
}

std::uint32_t CHalvexDoc::GetPixelCount() const {
    return m_picture->pixelCount();
}

// Points into the picture's own histogram, so it stays valid only while that picture is kept.
const std::uint32_t* CHalvexDoc::GetHistogram() const {
    return m_picture->histogram().data();
}

// Restricts the histogram to the given area and lets histogram views redraw.
void CHalvexDoc::MakeAreaHistogram(int x0, int y0, int x1, int y1) {
    m_picture->makeAreaHistogram(x0, y0, x1, y1);
    emit histogramChanged();
}

void CHalvexDoc::SetAreaFlag(bool flag) {
    m_picture->setAreaFlag(flag);
    emit histogramChanged();
}

void CHalvexDoc::MakeHistogram() {
    m_picture->makeHistogram();
    emit histogramChanged();
}

int CHalvexDoc::GetPixel(int x, int y) const {
    return m_picture->pixel(x, y);
}

// Reports in the unit chosen in the imaging settings; temperatureIn takes the unit explicitly.
int CHalvexDoc::GetTemperature(int level) const {
    return temperatureIn(level, imaging::imagingSettings().tempsDegF);
}

int CHalvexDoc::temperatureIn(int level, bool fahrenheit) const {
    if (!HasTemperatureCalibration())
        return imaging::kNoTemperature;
    const imaging::ImagingSettings& s = imaging::imagingSettings();
    // Whether an overlay is burned in is passed to the calibration, together with the two
    // reference points from the imaging settings.
    const int celsius = m_calibration.temperatureC(
        level, m_picture->overlayFlag() != 0, {s.lowTemp, s.lowValue, s.highTemp, s.highValue});
    return imaging::toDisplayUnit(celsius, fahrenheit);
}

bool CHalvexDoc::HasTemperatureCalibration() const {
    // Calibration applies only to Meteosat pictures whose name begins with 'D'; an empty name is
    // rejected before its first character is read.
    return m_calibration.isLoaded() && m_picture->satelliteType() == geodoc::kMeteosat &&
           !m_picture->name().empty() && m_picture->name()[0] == 'D';
}

int CHalvexDoc::GetOverlayFlag() const {
    return m_picture->overlayFlag();
}
