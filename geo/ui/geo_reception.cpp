/*
 * Connects the geostationary reception core to the document windows. The constructor registers the
 * instance, ties a 250 ms timer to Poll and gives the core callbacks that turn its reports into
 * status text, button states, drawn lines and picture hand-offs. startCommand makes the live
 * document, and a "Last Image" one when the dual window is set, then calls StartReception, which
 * marks the document live and starts the core; a failed start undoes the bar and live state. Each
 * published line is copied into the live picture with the land overlay burnt in. A finished
 * picture replaces the whole live buffer, goes to the matching sequence slots, then moves to the
 * last view. Stopping, failure and the live view's destruction lead to windowsStopped.
 */
#include "geo_reception.h"

#include "geo/colour_reception.h"

#include "halvex_doc.h"
#include "halvex_view.h"
#include "imaging/overlay_mask.h"
#include "platform/halvex_messages.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "receiver/sample_device.h"

#include <cstring>
#include <utility>

namespace reception {

namespace {

// Set by the constructor; being a QPointer, it reads null once the object is destroyed, so
// instance() then returns null.
QPointer<CGeoReception> g_instance;

// Returns the first of the document's views that is a CHalvexView, or null for a null document or
// one with no such view.
CHalvexView* viewOf(platform::MdiFrame& frame, platform::Document* doc) {
    if (!doc)
        return nullptr;
    for (QWidget* w : frame.viewsOf(doc))
        if (auto* view = qobject_cast<CHalvexView*>(w))
            return view;
    return nullptr;
}

// A picture with this name is treated by readingStarted as unsynchronized: grey colours, a fixed
// title and no picture info.
const QString kAsyncName = QStringLiteral("ASYNC");

} // namespace

CGeoReception::CGeoReception(QObject* parent) : QObject(parent) {
    g_instance = this;
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CGeoReception::Poll);
    // The callbacks capture this; the destructor clears them before stopping the core.
    m_core.setEvents(coreEvents());
}

CGeoReception::~CGeoReception() {
    m_timer.stop();
    // Cleared before the stop, so whatever the core reports while stopping no longer reaches this
    // object's handlers or signals.
    m_core.setEvents({});
    m_core.stop();
}

CGeoReception* CGeoReception::instance() {
    return g_instance.data();
}

void CGeoReception::status(const QString& text) {
    if (m_host.setStatus)
        m_host.setStatus(text);
}

// Every host hook is optional and tested before the call, so an unset GeoReceptionHost member
// drops that report.
GeoReceptionEvents CGeoReception::coreEvents() {
    GeoReceptionEvents e;
    e.status = [this](const QString& text) { status(text); };
    e.buttons = [this](bool start, bool save) {
        if (m_host.setButtons)
            m_host.setButtons(start, save);
    };
    e.saveMarked = [this](bool marked) {
        if (m_host.setSaveMarked)
            m_host.setSaveMarked(marked);
    };
    e.readingStarted = [this] { readingStarted(); };
    e.lineReady = [this](int line) { drawLine(line); };
    e.pictureFinished = [this](const GeoPictureDone& done) { pictureFinished(done); };
    // Refreshes every view of the live document, then tells listeners through pictureCompleted.
    e.pictureHandled = [this] {
        if (m_liveView && m_liveView->document())
            m_liveView->document()->updateAllViews();
        emit pictureCompleted();
    };
    e.peak = [this](int peak) {
        if (m_levelWindow)
            m_levelWindow(peak);
    };
    e.failed = [this](int messageId) { failed(messageId); };
    return e;
}

bool CGeoReception::startCommandEnabled() const {
    if (isRunning())
        return false;
    // False when the host gives no hook.
    const bool polarHere = m_host.polarOnSamePort && m_host.polarOnSamePort();
    // Geostationary reception may fill the time between scheduled polar pictures.
    return !polarHere || (m_host.polarAutosave && m_host.polarAutosave());
}

// Returns false without starting when already running, when there is no main frame, when the user
// cancels the shared-port question, or when the new document has no CHalvexView.
bool CGeoReception::startCommand(bool autosave) {
    if (isRunning())
        return false;
    auto* frame = platform::MdiFrame::instance();
    if (!frame)
        return false;
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : frame;
    if (m_host.polarOnSamePort && m_host.polarOnSamePort()) {
        platform::MessageBoxOptions options;
        options.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        if (platform::showMessage(parent, halvex::msg::table(), halvex::msg::kSharedSerialPort,
                                  options) != QMessageBox::Ok)
            return false;
    }
    m_autosaveChoice = autosave;
    const platform::DocumentTemplate* image = frame->templateNamed(QStringLiteral("Image"));
    CHalvexView* live = viewOf(*frame, frame->newDocument(image));
    if (!live)
        return false;
    // The "Last Image" window is optional: if its document or view cannot be made, reception
    // starts with the live view alone.
    CHalvexView* last = nullptr;
    if (m_settings.dualGeoWindow) {
        platform::Document* lastDoc = frame->newDocument(image);
        if (lastDoc) {
            lastDoc->setTitle(QStringLiteral("Last Image"));
            last = viewOf(*frame, lastDoc);
            if (last)
                last->setZoom(m_settings.bigGeoWindow ? 1 : 0);
        }
    }
    // Zoom 1 with the big-window setting, else 0, for both windows.
    live->setZoom(m_settings.bigGeoWindow ? 1 : 0);
    StartReception(live);
    StartAutosave(m_autosaveChoice);
    if (last)
        SetLastView(last);
    return true;
}

// Does nothing when already running or without a view.
void CGeoReception::StartReception(CHalvexView* liveView) {
    if (isRunning() || !liveView)
        return;
    m_liveView = liveView;
    liveView->document()->setLive(true);
    // UniqueConnection keeps repeated starts with the same view from connecting liveViewGone
    // twice.
    connect(liveView, &QObject::destroyed, this, &CGeoReception::liveViewGone,
            Qt::UniqueConnection);
    // The bar is shown and the running state set before the core starts; both are undone below if
    // the start fails.
    if (m_host.showStatusBar)
        m_host.showStatusBar(true);
    if (m_host.setRunning)
        m_host.setRunning(true);
    // std::exchange hands any pending level entry name to the core and empties the member, so a
    // name set while stopped is used by one start only.
    if (!m_core.start(m_settings, std::exchange(m_levelEntryName, QString()))) {
        if (m_host.showStatusBar)
            m_host.showStatusBar(false);
        if (m_host.setRunning)
            m_host.setRunning(false);
        liveView->document()->setLive(false);
        return;
    }
    m_timer.start();
    emit runningChanged(true);
}

void CGeoReception::setLevelEntryName(const QString& name) {
    // While running, the name goes straight to the core and any pending one is dropped; while
    // stopped, it waits for the next StartReception.
    if (isRunning()) {
        m_core.setLevelEntryName(name);
        m_levelEntryName.clear();
    } else {
        m_levelEntryName = name;
    }
}

void CGeoReception::applySettingsWhileRunning() {
    if (isRunning())
        m_core.applySettings(m_settings);
}

void CGeoReception::StartAutosave(bool on) {
    // When the core refuses autosave, the user sees the kNoScheduleEntries message; success shows
    // nothing.
    if (m_core.setAutosave(on))
        return;
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
    platform::showMessage(parent, halvex::msg::table(), halvex::msg::kNoScheduleEntries);
}

void CGeoReception::SetLastView(CHalvexView* view) {
    m_lastView = view;
    if (view)
        connect(view, &QObject::destroyed, this, [this] { m_lastView = nullptr; });
}

void CGeoReception::liveViewGone() {
    // Cleared first, so windowsStopped does not touch the destroyed view's document.
    m_liveView = nullptr;
    StopReception();
}

void CGeoReception::StopReception() {
    // m_stopping makes a nested StopReception, reached while the core stops or the windows are
    // updated, return at once.
    if (!isRunning() || m_stopping)
        return;
    m_stopping = true;
    m_core.stop();
    windowsStopped();
    m_stopping = false;
}

// The core has stopped its worker: the polls end, the pictures are no longer
// live and the bar and commands say so.
void CGeoReception::windowsStopped() {
    m_timer.stop();
    if (m_liveView)
        m_liveView->document()->setLive(false);
    if (m_lastView)
        m_lastView->document()->setLive(false);
    if (m_host.showStatusBar)
        m_host.showStatusBar(false);
    if (m_host.setRunning)
        m_host.setRunning(false);
    emit runningChanged(false);
}

void CGeoReception::failed(int messageId) {
    // The windows are put in the stopped state before the modal message, so bar and commands
    // already say stopped while it is open; the message table is chosen by the source-open fault
    // of the geostationary link.
    windowsStopped();
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
    platform::showMessage(
        parent,
        halvex::msg::noDataTable(receiver::sourceOpenFault(receiver::LinkRole::Geostationary)),
        messageId);
}

void CGeoReception::StartNow() {
    m_core.startNow();
}

void CGeoReception::ToggleSaveMark() {
    m_core.toggleSaveMark();
}

// The first free slot from index 0 is taken and its index returned; -1 when all kSlots are in use.
// The pattern is cut to kMaxSlotPattern characters. When not running, and no configuration is
// loading, reception is started with autosave off; the slot stays taken even if that start fails
// or is cancelled.
int CGeoReception::AddSequence(const QString& name, SequenceFeed feed) {
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.inUse)
            continue;
        slot.inUse = true;
        slot.pattern = name.left(kMaxSlotPattern);
        slot.feed = std::move(feed);
        if (!isRunning() && !m_loadingConfiguration)
            startCommand(false);
        return i;
    }
    return -1;
}

void CGeoReception::RemoveSequence(int slot) {
    // Out-of-range indices are ignored; a default Slot frees the entry and drops its callbacks.
    if (slot < 0 || slot >= kSlots)
        return;
    m_slots[static_cast<std::size_t>(slot)] = Slot{};
}

void CGeoReception::AttachLevelWindow(std::function<void(int)> showPeak) {
    m_levelWindow = std::move(showPeak);
    // The core measures the level only while a window is attached.
    m_core.setWatchingLevel(true);
}

void CGeoReception::DetachLevelWindow() {
    m_levelWindow = nullptr;
    m_core.setWatchingLevel(false);
}

void CGeoReception::Poll() {
    m_core.poll();
}

void CGeoReception::reshowStatus() {
    m_core.reshowStatus();
}

void CGeoReception::drawLine(int n) {
    CHalvexDoc* doc = m_liveView ? m_liveView->document() : nullptr;
    if (!doc)
        return;
    const int row = receiver::kGeoHeight - 1 - n;
    std::span<std::uint8_t> target = doc->picture().bufferRow(row);
    // When the core has no such line, nothing is burnt or redrawn.
    if (!m_core.copyLine(n, target))
        return;
    if (const imaging::OverlayMask* overlay = m_core.overlay())
        overlay->burnRow(target, n);
    m_liveView->updateLine(n);
}

void CGeoReception::readingStarted() {
    CHalvexDoc* doc = m_liveView ? m_liveView->document() : nullptr;
    if (m_core.pictureName() == kAsyncName) {
        if (m_liveView)
            m_liveView->colours().resetToGrey();
        if (doc)
            doc->setTitle(QStringLiteral("Unsynchronized Image"));
        return;
    }
    // The overlay flag passed below is 1 when the core holds an overlay, else 0.
    loadPalette();
    if (doc) {
        doc->setTitle(m_core.pictureTitle());
        doc->SetPictureInfo(m_core.pictureName().toStdString(), m_core.overlay() ? 1 : 0,
                            m_core.pictureType(), m_core.pictureTitle().toStdString());
    }
}

// Colour reception shows land through the channel's palette.
void CGeoReception::loadPalette() {
    // Without an overlay the view's colours are left as they are.
    if (!m_core.overlay())
        return;
    QString palette;
    switch (colourChoiceFor(m_core.pictureName(), m_core.pictureType()).channel) {
    case ColourChannel::Infrared:
        palette = m_settings.paletteIR;
        break;
    case ColourChannel::Visible:
        palette = m_settings.paletteVIS;
        break;
    case ColourChannel::WaterVapour:
        palette = m_settings.paletteWV;
        break;
    // No channel leaves the palette name empty, which then goes to loadPalette and, failing, is
    // reported as "(none chosen)".
    case ColourChannel::None:
        break;
    }
    // Without a live view the core's overlay is dropped.
    if (!m_liveView) {
        m_core.dropOverlay();
        return;
    }
    if (m_liveView->colours().loadPalette(palette))
        return;
    // The palette is missing: the mask is kept (it is burnt into the saved
    // picture as the user asked), shown with plain land colours, and the
    // missing file is named so it can be put back.
    m_liveView->colours().copyTable(landMaskColours());
    status(QStringLiteral("Palette %1 not found: land overlay kept, shown without it")
               .arg(palette.isEmpty() ? QStringLiteral("(none chosen)") : palette));
}

// The overlay coding keeps the picture's value halved in the low seven bits
// and the land bit in the top one: grey for the sea and a green tint for land.
CColourTable CGeoReception::landMaskColours() {
    // Worked example: index 0x85 gives grey (5 * 2) + 1 = 11 and, with the land bit set, colour
    // (8, 11, 8); index 0x05 gives (11, 11, 11). Index 0x7F reaches grey 255.
    CColourTable table;
    for (int i = 0; i < 256; ++i) {
        const int grey = (i & 0x7F) * 2 + 1;
        if (i & 0x80)
            table.setColour(i, grey * 3 / 4, grey, grey * 3 / 4);
        else
            table.setColour(i, grey, grey, grey);
    }
    table.setColourOn(true);
    return table;
}

void CGeoReception::pictureFinished(const GeoPictureDone& done) {
    CHalvexDoc* live = m_liveView ? m_liveView->document() : nullptr;
    if (!live)
        return;
    // The live document takes the finished picture whole: lines the window had
    // not drawn yet, or drew from the next picture, are its own again.
    live->SetPictureInfo(done.name.toStdString(), done.overlay ? 1 : 0, done.finished.pictureType,
                         done.title.toStdString());
    live->setTitle(done.title);
    // Same row mapping as drawLine: source row `row` of the finished pixels, at offset row *
    // kGeoWidth, lands in the same buffer row, and the overlay is burnt with the line number n.
    for (int n = 0; n < receiver::kGeoHeight; ++n) {
        const int row = receiver::kGeoHeight - 1 - n;
        std::span<std::uint8_t> target = live->picture().bufferRow(row);
        std::memcpy(target.data(),
                    done.finished.pixels.data() +
                        static_cast<std::ptrdiff_t>(row) * receiver::kGeoWidth,
                    receiver::kGeoWidth);
        if (done.overlay)
            done.overlay->burnRow(target, n);
    }

    // Several slots may take the same picture; each matching one gets the live document and its
    // own status text.
    for (Slot& slot : m_slots) {
        if (!slot.inUse || !slot.feed.addPicture ||
            !sequenceWants(slot.feed.wantsMinute, slot.pattern, done.name, done.startMinute))
            continue;
        // A picture with rows lost to a fade would show as a half-black frame.
        if (!done.finished.complete() &&
            !(slot.feed.takesIncomplete && slot.feed.takesIncomplete()))
            continue;
        status(QStringLiteral("Saving Image : %1").arg(done.name));
        slot.feed.addPicture(*live);
    }

    // With a last view, the finished picture, its info, title and colour table move there, and the
    // live view is cleared to "New Image" with grey colours; histograms are rebuilt for both.
    // Without one, the picture stays in the live view.
    if (m_lastView) {
        CHalvexDoc* last = m_lastView->document();
        const geodoc::GeoPicture& p = live->picture();
        last->SetPictureInfo(p.name(), p.overlayFlag(), p.satelliteType(), p.title());
        last->setTitle(live->title());
        std::memcpy(last->GetBits(), live->GetBits(), receiver::kGeoPixels);
        live->setTitle(QStringLiteral("New Image"));
        live->picture().clearPixels();
        live->MakeHistogram();
        last->MakeHistogram();
        m_lastView->colours().copyTable(m_liveView->colours().table());
        m_liveView->colours().resetToGrey();
        last->updateAllViews();
    }
}

} // namespace reception
