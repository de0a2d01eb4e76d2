/*
 * Keeps an animation sequence as a document. It reads and writes the .ANM file, the .TIM reception
 * times and the .BAR window layout, moves frame files along when the sequence is saved to a new
 * directory, and takes pictures from reception into the frame ring. Changes from reception,
 * deletion or settings go through changedBySequence, which sets a flag that saveModified and
 * saveFile read, so such changes are saved without a prompt. The menu commands change the sequence
 * and then emit framesChanged or settingsChanged so the view redraws. The calibration loaded here
 * turns pixel levels of infrared sequences into Kelvin.
 */
#include "halvex_anim_doc.h"

#include "anim_commands.h"
#include "anim_dialogs.h"
#include "imaging/imaging_settings.h"

#include "geo/geo_picture.h"
#include "geo_reception.h"
#include "imaging/colour_algorithms.h"
#include "imaging/imaging_settings.h"
#include "imaging/overlay_mask.h"
#include "platform/halvex_messages.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Shown by Delete Sequence before deleteAll; Cancel leaves the sequence untouched.
const QString kDeleteSequenceWarning = QStringLiteral(
    "Warning : If the current sequence is deleted, all associated image files will be lost "
    "forever. Continue only if this is really what you want to do.");

} // namespace

// The satellite type starts as the reception's current choice, or 0 without a reception; the
// default calibration is loaded once here and used by every temperature query.
CHalvexAnimDoc::CHalvexAnimDoc(QObject* parent) : platform::Document(parent) {
    settings().satelliteType = selectedSatellite();
    m_calibration.loadDefault();
}

// Both conditions must hold: a loaded calibration and an image name whose first character is 'D'.
// An empty name never qualifies.
bool CHalvexAnimDoc::hasTemperatureCalibration() const {
    const std::string& name = m_sequence.settings().imageName;
    return m_calibration.isLoaded() && !name.empty() && name[0] == 'D';
}

// Returns -1000 when hasTemperatureCalibration fails. Otherwise any overlay name other than
// (NONE), in any letter case, counts as masked. The two calibration points come from the global
// imaging settings, and 273 is added to the Celsius result, so a level reading -50 °C returns 223.
int CHalvexAnimDoc::temperatureKelvin(int level) const {
    if (!hasTemperatureCalibration())
        return -1000;
    const imaging::ImagingSettings& s = imaging::imagingSettings();
    const std::string& overlay = m_sequence.settings().overlayName;
    const bool masked =
        QString::fromStdString(overlay).compare(QLatin1String("(NONE)"), Qt::CaseInsensitive) != 0;
    return m_calibration.temperatureC(level, masked,
                                      {s.lowTemp, s.lowValue, s.highTemp, s.highValue}) +
           273;
}

CHalvexAnimDoc::~CHalvexAnimDoc() = default;

// 0 when CGeoReception::instance() returns null.
int CHalvexAnimDoc::selectedSatellite() {
    if (auto* reception = reception::CGeoReception::instance())
        return static_cast<int>(reception->settings().satellite);
    return 0;
}

// Only the first word of the image name picks the overlay: for "D2 IR" the lookup uses "D2" with
// the sequence's satellite, and no default overlay stores kNoFile. The palette channel uses the
// full name and the reception's current satellite instead. With no channel it returns before
// touching the palette; otherwise only the file-name part of the configured palette path is kept,
// and an empty one leaves the old name.
void CHalvexAnimDoc::applyImageNameDefaults() {
    anim::AnimSettings& s = settings();
    const std::string name = s.imageName.substr(0, s.imageName.find(' '));
    const std::string overlay = imaging::defaultOverlayName(name, s.satelliteType);
    s.overlayName = overlay.empty() ? std::string(anim::kNoFile) : overlay;
    const imaging::PaletteChannel channel =
        imaging::defaultPaletteChannel(selectedSatellite(), s.imageName);
    if (channel == imaging::PaletteChannel::None)
        return;
    const QString palette = QFileInfo(imaging::imagingSettings().paletteFor(channel)).fileName();
    if (!palette.isEmpty())
        s.paletteName = palette.toStdString();
}

// The counter is shared by all documents for the program's run and advances even if the dialog is
// cancelled, so titles run Anim1, Anim2 and so on without reuse. Returns whether the settings
// dialog was accepted.
bool CHalvexAnimDoc::newDocument() {
    static int created = 0;
    setTitle(QStringLiteral("Anim%1").arg(++created));
    settings().receiveEnabled = true;
    settings().satelliteType = selectedSatellite();
    return runSettingsDialog(platform::MdiFrame::instance(), true);
}

bool CHalvexAnimDoc::openFile(const QString& path, QString* error) {
    // Reads into a local copy, so a failed read leaves the current settings untouched and returns
    // false with the error from readAnmFile.
    anim::AnimSettings s;
    s.satelliteType = selectedSatellite();
    if (!anim::readAnmFile(path, s, error))
        return false;
    settings() = s;
    // Frame files are looked for in the .ANM file's directory, so this must come before the
    // recovery.
    m_sequence.setDirectory(QFileInfo(path).absoluteDir());
    // Frames left under temporary names by an interrupted renumbering.
    m_sequence.files().recoverTemporary(s.maxImages);
    // The .TIM times are read only for a timed schedule; the .BAR layout is always read.
    if (s.timedSchedule)
        m_sequence.times() = anim::readTimFile(anim::companionPath(path, QStringLiteral(".TIM")));
    m_barLayout = anim::readBarFile(anim::companionPath(path, QStringLiteral(".BAR")));
    return true;
}

// Writes .ANM, then .TIM for a timed schedule, then .BAR; only a failed .ANM write stops the save.
bool CHalvexAnimDoc::saveFile(const QString& path, QString* error) {
    if (!anim::writeAnmFile(path, settings(), error))
        return false;
    if (settings().timedSchedule)
        anim::writeTimFile(anim::companionPath(path, QStringLiteral(".TIM")), m_sequence.times());
    anim::writeBarFile(anim::companionPath(path, QStringLiteral(".BAR")), m_barLayout);
    // Frame files live beside the sequence file: saved somewhere new, the
    // sequence takes its frames along, or it would open without them.
    const QDir dir = QFileInfo(path).absoluteDir();
    if (dir.absolutePath() != m_sequence.directory().absolutePath()) {
        const anim::FrameRing ring = m_sequence.ring();
        const anim::FrameFiles files = m_sequence.files();
        const QString saveName = QString::fromStdString(settings().saveName);
        // Walks the ring by position and skips slots without an existing file. The target is
        // removed first because QFile::rename does not overwrite. If the rename fails the frame is
        // copied, and the source is removed only once the copy succeeded.
        for (unsigned i = 0; i < ring.count; ++i) {
            const int slot = ring.slotAt(i);
            const QString from = files.existingPath(slot);
            const QString to = dir.filePath(anim::frameFileName(saveName, slot));
            if (from.isEmpty())
                continue;
            QFile::remove(to);
            if (!QFile::rename(from, to) && QFile::copy(from, to))
                QFile::remove(from);
        }
        // Buffers are dropped before the directory switch, so later frame reads come from the new
        // place.
        m_sequence.freeBuffers();
        m_sequence.setDirectory(dir);
    }
    // Clears the flag that lets saveModified save silently; a save into the same directory moves
    // no files.
    m_changedBySequence = false;
    return true;
}

// A change marked by changedBySequence on a document with a path is saved without a prompt. If
// that save fails, or the change was the user's own, the base document's handling decides.
bool CHalvexAnimDoc::saveModified(QWidget* dialogParent) {
    if (isModified() && m_changedBySequence && !path().isEmpty()) {
        QString error;
        if (saveFile(path(), &error)) {
            setModified(false);
            return true;
        }
    }
    return platform::Document::saveModified(dialogParent);
}

// With saveNow, a successful save clears the modified mark at once. Without a path, or after a
// failed save, the document stays modified and flagged for saveModified.
void CHalvexAnimDoc::changedBySequence(bool saveNow) {
    m_changedBySequence = true;
    setModified(true);
    if (saveNow && !path().isEmpty()) {
        QString error;
        if (saveFile(path(), &error))
            setModified(false);
    }
}

// A Duplicate returns with no change and no signal. Every other result, NoMemory included after
// its critical message, marks the sequence changed with an immediate save and tells the view that
// the frames changed.
anim::AddResult CHalvexAnimDoc::addReceivedImage(const geodoc::GeoPicture& picture) {
    const anim::AddResult result = m_sequence.addReceivedImage(
        picture.pixels(), picture.name(), picture.satelliteType(), picture.title());
    if (result == anim::AddResult::Duplicate)
        return result;
    if (result == anim::AddResult::NoMemory) {
        platform::MessageBoxOptions options;
        options.icon = QMessageBox::Critical;
        platform::showMessage(platform::MdiFrame::instance(), halvex::msg::table(),
                              halvex::msg::kInsufficientMemory, options);
    }
    changedBySequence(true);
    emit framesChanged();
    return result;
}

// For a new sequence, acceptance alone returns true, with nothing marked or signalled here. For
// Options, a change of maxImages, e.g. 24 to 48, saves at once; other changes only mark the
// document.
bool CHalvexAnimDoc::runSettingsDialog(QWidget* parent, bool newSequence) {
    const unsigned maximum = settings().maxImages;
    AnimSettingsDialog dialog(m_sequence, title(), newSequence, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (newSequence)
        return true;
    // Renumbered frame files must not be left behind by an older sequence file.
    changedBySequence(settings().maxImages != maximum);
    emit settingsChanged(dialog.paletteChanged());
    emit framesChanged();
    return true;
}

// Each handled command returns true even when its dialog is cancelled; unknown ids go to the base
// document.
bool CHalvexAnimDoc::onCommand(int id) {
    QWidget* parent = platform::MdiFrame::instance();
    switch (id) {
    case anim::cmd::kOptions:
        runSettingsDialog(parent, false);
        return true;
    case anim::cmd::kSpeed: {
        AnimSpeedDialog dialog(settings().imageDelayMs, parent);
        // Only a changed delay marks the sequence and reaches the view through speedChanged; it is
        // not saved at once.
        if (dialog.exec() == QDialog::Accepted && dialog.delayMs() != settings().imageDelayMs) {
            settings().imageDelayMs = dialog.delayMs();
            changedBySequence(false);
            emit speedChanged(settings().imageDelayMs);
        }
        return true;
    }
    case anim::cmd::kDeleteSequence: {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete Sequence"),
                        kDeleteSequenceWarning, QMessageBox::Ok | QMessageBox::Cancel, parent);
        if (box.exec() != QMessageBox::Ok)
            return true;
        m_sequence.deleteAll();
        changedBySequence(false);
        emit framesChanged();
        return true;
    }
    case anim::cmd::kDeleteFrame: {
        DeleteFrameDialog dialog(m_sequence, m_shownPosition, parent);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        // A failed deleteFrame reports a rename failure, but the sequence is still marked changed
        // and the view refreshed.
        if (!m_sequence.deleteFrame(static_cast<unsigned>(dialog.position())))
            platform::showMessage(nullptr, halvex::msg::table(), halvex::msg::kFileRenameFailed);
        changedBySequence(false);
        emit framesChanged();
        return true;
    }
    default:
        return platform::Document::onCommand(id);
    }
}

// Options and Speed are always available; both deletions need at least one frame.
bool CHalvexAnimDoc::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case anim::cmd::kOptions:
    case anim::cmd::kSpeed:
        state.enabled = true;
        return true;
    case anim::cmd::kDeleteSequence:
    case anim::cmd::kDeleteFrame:
        state.enabled = m_sequence.count() > 0;
        return true;
    default:
        return platform::Document::onUpdateCommand(state);
    }
}
