/*
 * Document around one polar picture: it reads and writes NOA files with progress shown in the main
 * window, exports bitmaps, and runs the picture commands (invert, orbital elements, grid). A Save
 * As to bitmap sets a one-shot flag that saveFile reads and clears, so the next plain save writes
 * NOA again. Temperatures come from a per-half calibration that only NOAA pictures have; the
 * imaging interface methods forward to the picture and emit histogramChanged or contentsChanged so
 * views redraw.
 */
#include "halvex_noaa_doc.h"

#include "halvex_noaa_view.h"
#include "noaa_elements_dialog.h"

#include "polar/noa_file.h"
#include "polar/polar_bitmap.h"
#include "polar/polar_view_geometry.h"

#include "imaging/imaging_settings.h"
#include "imaging/meteosat_calibration.h"
#include "platform/file_io.h"
#include "platform/halvex_commands.h"
#include "platform/halvex_messages.h"
#include "platform/station_dir.h"
#include "platform/ui/command_target.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include "skorval.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <algorithm>
#include <atomic>

namespace {

// Shared by every document and read by retitle; changing it does not retitle documents already
// open.
std::atomic<bool> g_displayLocalTime{false};

const QString kSavingCaption = QStringLiteral("Saving : ");
const QString kLoadingCaption = QStringLiteral("Loading : ");
const QString kInvertCaption = QStringLiteral("Invert : ");
const QString kGridCaption = QStringLiteral("Calculating : ");

// Progress of a long pass through the picture in the main window.
polar::PolarProgress progressTo(const QString& caption) {
    // Reports only every 32nd step, and nothing when the total is unknown (0 or less): done 64 of
    // 2400 shows 64/2400, about 0.027, while done 65 shows nothing.
    return [caption](int done, int total) {
        if (total <= 0 || done % 32 != 0)
            return;
        if (platform::MdiFrame* frame = platform::MdiFrame::instance())
            frame->showProgress(caption, done / static_cast<double>(total));
    };
}

void endProgress(const QString& caption) {
    if (platform::MdiFrame* frame = platform::MdiFrame::instance())
        frame->endProgress(caption);
}

bool writeBytes(const QString& path, const std::vector<std::uint8_t>& bytes, QString* error) {
    return platform::writeFileAtomically(path, bytes, error);
}

} // namespace

CHalvexNOAADoc::CHalvexNOAADoc(QObject* parent) : platform::Document(parent) {}

CHalvexNOAADoc::~CHalvexNOAADoc() = default;

void CHalvexNOAADoc::setDisplayLocalTime(bool local) {
    g_displayLocalTime.store(local);
}

// The explicit title replaces whatever retitle, called inside setNamePrefix, made from the
// picture.
bool CHalvexNOAADoc::newDocument() {
    m_newForReception = true;
    setNamePrefix(QStringLiteral("New Image"));
    setTitle(QStringLiteral("New Image"));
    return true;
}

// Progress is ended and any allocation failure reported whether or not the read succeeded; views
// and histogram listeners are told only on success.
bool CHalvexNOAADoc::openFile(const QString& path, QString* error) {
    const QString caption = kLoadingCaption;
    const bool ok = polar::readNoaFile(path, m_picture, nullptr, error, progressTo(caption));
    endProgress(caption);
    reportAllocationFailure();
    if (ok) {
        updateAllViews();
        emit histogramChanged();
    }
    return ok;
}

// The export flag is cleared before writing, so a failed bitmap write still leaves later saves
// writing NOA. Without an export colour source the bitmap uses the grey table, and its write shows
// no progress.
bool CHalvexNOAADoc::saveFile(const QString& path, QString* error) {
    const bool bitmap = m_bitmapExport;
    m_bitmapExport = false;
    if (bitmap) {
        const platform::BmpColourTable colours =
            m_exportColours ? m_exportColours() : platform::greyColourTable();
        return writeBytes(path, polar::encodePolarBitmap(m_picture, colours), error);
    }
    const bool ok = polar::writeNoaFile(path, m_picture, error, progressTo(kSavingCaption));
    endProgress(kSavingCaption);
    return ok;
}

bool CHalvexNOAADoc::save(QWidget* dialogParent) {
    // An old-format picture with a file already behind it is saved in the current form only after
    // the user confirms; Cancel is the default answer.
    if (m_picture.oldFormat() && !path().isEmpty()) {
        const auto answer = platform::showMessage(
            dialogParent, halvex::msg::table(), halvex::msg::kOldFileFormat,
            {QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {}});
        if (answer != QMessageBox::Ok)
            return false;
    }
    if (!platform::Document::save(dialogParent))
        return false;
    // The file now has the current form.
    m_picture.setOldFormat(false);
    return true;
}

bool CHalvexNOAADoc::saveAs(QWidget* dialogParent) {
    // Cleared first so a dialog cancelled below leaves no bitmap export pending for a later save.
    m_bitmapExport = false;
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save As"), QStringLiteral("NOA"),
        QStringLiteral("NOAA/Polar Image (*.NOA)|*.NOA|Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setFileName(path().isEmpty() ? title() : path());
    if (!dialog.exec(dialogParent))
        return false;
    QString target = dialog.path();
    const QString suffix = QFileInfo(target).suffix();
    bool bitmap = suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    // Filter index 1 is the bitmap entry. With it chosen, "scan.NOA" becomes "scan.BMP" and "scan"
    // becomes "scan.BMP", but "scan.txt" becomes "scan.txt.BMP".
    if (!bitmap && dialog.filterIndex() == 1) {
        // The bitmap entry chosen with the picture's own extension still typed.
        if (suffix.compare(QLatin1String("noa"), Qt::CaseInsensitive) == 0)
            target.chop(suffix.size() + 1);
        target += QStringLiteral(".BMP");
        bitmap = true;
    }
    // Read and cleared by saveFile when the write reaches it.
    m_bitmapExport = bitmap;
    // A bitmap is an export: the document keeps its name and path.
    if (!writeTo(dialogParent, target, !bitmap))
        return false;
    // Only a NOA write puts the file in the current form; a bitmap export leaves the picture's
    // format flag alone.
    if (!bitmap)
        m_picture.setOldFormat(false);
    return true;
}

// Returns true for the ids handled here; any other id goes to the base document.
bool CHalvexNOAADoc::onCommand(int id) {
    switch (id) {
    case halvex::cmd::kInvert:
        invert();
        return true;
    case polar::cmd::kLoadElements:
        loadElements();
        return true;
    case polar::cmd::kSaveElements:
        saveElements();
        return true;
    case polar::cmd::kEditElements:
        editElements();
        return true;
    case polar::cmd::kCalculateGrid:
        calculateGrid();
        return true;
    default:
        return platform::Document::onCommand(id);
    }
}

bool CHalvexNOAADoc::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case halvex::cmd::kInvert:
    case polar::cmd::kLoadElements:
    case polar::cmd::kEditElements:
        // These change the picture, so they are off while a reception is writing into it.
        state.enabled = !m_receiving;
        return true;
    case polar::cmd::kSaveElements:
        state.enabled = !path().isEmpty() && m_picture.elementsPresent();
        return true;
    case polar::cmd::kCalculateGrid:
        // The grid also needs a scan geometry for the picture's satellite type.
        state.enabled = !m_receiving && m_picture.elementsPresent() &&
                        polar::scanGeometryOf(m_picture.satelliteType()) != nullptr;
        return true;
    default:
        return platform::Document::onUpdateCommand(state);
    }
}

// Passing false lets a caller set the time now and retitle later.
void CHalvexNOAADoc::setFirstLineTime(long long utcSeconds, bool retitleNow) {
    m_picture.setFirstLineTime(utcSeconds);
    if (retitleNow)
        retitle();
}

void CHalvexNOAADoc::setNamePrefix(const QString& prefix) {
    m_picture.setNamePrefix(prefix);
    retitle();
}

void CHalvexNOAADoc::retitle() {
    setTitle(m_picture.title(g_displayLocalTime.load()));
}

bool CHalvexNOAADoc::attachElements(const QString& satelliteName) {
    // A failed attach leaves the document unmodified and the views untouched.
    if (!m_picture.attachElements(satelliteName))
        return false;
    setModified(true);
    updateAllViews();
    return true;
}

bool CHalvexNOAADoc::loadElements() {
    // Zero-filled so the name stays terminated; a 0 result from the selection ends with nothing
    // attached.
    char name[16] = {};
    if (SkorvalSelectSatellite(name, 1) == 0)
        return false;
    return attachElements(QString::fromLatin1(name));
}

bool CHalvexNOAADoc::saveElements() {
    if (path().isEmpty() || !m_picture.elementsPresent())
        return false;
    // Writes the elements into the header of the file already at path, without marking the
    // document saved or modified.
    return polar::writeNoaHeaderInto(path(), m_picture);
}

void CHalvexNOAADoc::invert() {
    m_picture.invert(progressTo(kInvertCaption));
    endProgress(kInvertCaption);
    setModified(true);
    updateAllViews();
}

bool CHalvexNOAADoc::editElements() {
    platform::MdiFrame* frame = platform::MdiFrame::instance();
    NoaaElementsDialog dialog(polar::elementValuesOf(m_picture), frame);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The picture's elements are replaced only on acceptance; the grid is then calculated only if
    // the dialog asked for it.
    m_picture.setElements(polar::elementsFrom(dialog.values()));
    setModified(true);
    updateAllViews();
    if (dialog.calculateChosen())
        calculateGrid();
    return true;
}

bool CHalvexNOAADoc::calculateGrid() {
    // Refusal can come twice: before calculating, from the picture's state, and after, from the
    // result; in both cases the earlier m_grid stays.
    const QString refusal = polar::gridRefusal(m_picture);
    if (!refusal.isEmpty()) {
        QMessageBox::information(platform::MdiFrame::instance(), QStringLiteral("Calculate Grid"),
                                 refusal);
        return false;
    }
    polar::GridCalculation grid = polar::calculateGrid(m_picture, progressTo(kGridCaption));
    endProgress(kGridCaption);
    if (!grid.ok()) {
        QMessageBox::information(platform::MdiFrame::instance(), QStringLiteral("Calculate Grid"),
                                 grid.refusal);
        return false;
    }
    m_grid = grid;
    emit gridChanged();
    updateAllViews();
    if (platform::MdiFrame* frame = platform::MdiFrame::instance())
        frame->statusBar()->showMessage(polar::epochDistanceText(grid.epochDistanceDays));
    return true;
}

void CHalvexNOAADoc::shiftGrid(int dx, int dLines) {
    // A zero shift returns early so the document is not marked modified for nothing.
    if (dx == 0 && dLines == 0)
        return;
    // Offsets add up across calls: shifting by (3, 0) twice moves the grid 6 columns.
    m_picture.setGridOffsets(m_picture.gridX() + dx, m_picture.gridY() + dLines);
    setModified(true);
    emit gridChanged();
    updateAllViews();
}

namespace {

int halfIndex(int half) {
    // Any half of 1 or more maps to 1, anything else to 0: -3 gives 0, 2 gives 1.
    return half >= 1 ? 1 : 0;
}

} // namespace

int CHalvexNOAADoc::calibrateHalf(int half) {
    // Only NOAA pictures are calibrated; other types get 0 and no change.
    if (m_picture.satelliteType() != polar::kNoaa)
        return 0;
    const int before = m_calibration.channel(halfIndex(half));
    const int result =
        m_calibration.calibrateHalf(m_picture, halfIndex(half), platform::StationDir::path());
    // titleChanged is emitted only when calibration changed the half's channel.
    if (m_calibration.channel(halfIndex(half)) != before)
        emit titleChanged(title());
    return result;
}

int CHalvexNOAADoc::calibrationResult(int half) const {
    return m_calibration.result(halfIndex(half));
}

QString CHalvexNOAADoc::calibrationStatusText(int half) const {
    return polar::statusText(m_calibration.status(halfIndex(half)));
}

QString CHalvexNOAADoc::halfChannelSuffix(int half) const {
    const int channel = halfChannel(half);
    // Channel 2 gives " [VIS2]", 4 gives " [IR4]"; 0 (uncalibrated) or anything else gives no
    // suffix.
    if (channel == 1 || channel == 2)
        return QStringLiteral(" [VIS%1]").arg(channel);
    if (channel >= 3 && channel <= 5)
        return QStringLiteral(" [IR%1]").arg(channel);
    return {};
}

int CHalvexNOAADoc::halfChannel(int half) const {
    // A negative channel from the calibration is reported as 0.
    return std::max(0, m_calibration.channel(halfIndex(half)));
}

int CHalvexNOAADoc::temperatureAt(int x, int value) const {
    // The column picks the half: x 1039 reads half 0, x 1040 reads half 1.
    return halfTemperature(x >= polar::kNoaaHalfWidth ? 1 : 0, value);
}

int CHalvexNOAADoc::halfTemperature(int half, int value) const {
    return halfTemperatureIn(half, value, imaging::imagingSettings().tempsDegF);
}

int CHalvexNOAADoc::halfTemperatureIn(int half, int value, bool fahrenheit) const {
    // Without a calibrated NOAA half the caller gets the imaging marker for no temperature.
    if (!halfHasTemperatures(half))
        return imaging::kNoTemperature;
    return polar::kelvinToDisplay(m_calibration.kelvin(halfIndex(half), value), fahrenheit);
}

bool CHalvexNOAADoc::halfHasTemperatures(int half) const {
    return m_picture.satelliteType() == polar::kNoaa &&
           m_calibration.hasTemperatures(halfIndex(half));
}

void CHalvexNOAADoc::updateAllViews() {
    emit contentsChanged();
}

void CHalvexNOAADoc::reportAllocationFailure() {
    // The flag is cleared before the message so each failure is reported once.
    if (!m_picture.allocationFailed())
        return;
    m_picture.clearAllocationFailed();
    platform::showMessage(nullptr, halvex::msg::table(), halvex::msg::kInsufficientMemory);
}

std::uint8_t* CHalvexNOAADoc::GetBits() {
    // Any allocation failure the picture has recorded is reported right after block 0 is fetched.
    std::uint8_t* bits = m_picture.block(0);
    reportAllocationFailure();
    return bits;
}

std::uint32_t CHalvexNOAADoc::GetPixelCount() const {
    return m_picture.pixelCount();
}

const std::uint32_t* CHalvexNOAADoc::GetHistogram() const {
    return m_picture.histogram().data();
}

void CHalvexNOAADoc::MakeAreaHistogram(int x0, int y0, int x1, int y1) {
    // Each histogram change is signalled so colour dialogs can redraw theirs.
    m_picture.makeAreaHistogram(x0, y0, x1, y1);
    emit histogramChanged();
}

void CHalvexNOAADoc::SetAreaFlag(bool flag) {
    m_picture.setAreaFlag(flag);
    emit histogramChanged();
}

void CHalvexNOAADoc::MakeHistogram() {
    m_picture.makeHistogram();
    emit histogramChanged();
}

int CHalvexNOAADoc::GetPixel(int x, int y) const {
    return m_picture.pixel(x, y);
}

int CHalvexNOAADoc::GetTemperature(int level) const {
    // Uses the half showing channel A: channelAHalf is 0 or kNoaaHalfWidth, so the division gives
    // half 0 for a descending pass and half 1 for an ascending one.
    return halfTemperature(polar::channelAHalf(m_picture.ascending()) / polar::kNoaaHalfWidth,
                           level);
}

bool CHalvexNOAADoc::HasTemperatureCalibration() const {
    return halfHasTemperatures(polar::channelAHalf(m_picture.ascending()) / polar::kNoaaHalfWidth);
}

int CHalvexNOAADoc::GetOverlayFlag() const {
    // The polar document never reports an overlay.
    return 0;
}
