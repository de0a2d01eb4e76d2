/*
 * Plays an animation sequence in an MDI window. One shared FrameTimers object posts each view its
 * due frame advances; the view moves its player through the document's frame ring, updates the
 * progress bar and status text, and has its FrameCanvas repaint the shown frame at the size of the
 * current zoom. The view registers the sequence with the geostationary reception so finished
 * pictures reach the document. It follows the document's settingsChanged, framesChanged and
 * speedChanged signals and writes its zoom, size, scroll position and bar visibility back into the
 * sequence settings. Toolbar buttons call onCommand directly, and the menus are built through the
 * frame's commandAction with the same ids.
 */
#include "halvex_anim_view.h"

#include "anim_commands.h"
#include "geo/anim_gif.h"
#include "geo/anim_sequence.h"
#include "halvex_anim_doc.h"
#include "imaging/palette_file.h"

#include "geo_reception.h"
#include "halvex_doc.h"
#include "imaging/ui/picture_window.h"
#include "platform/halvex_commands.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/picture_drawing.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <map>
#include <tuple>

namespace anim {

// The one frame timer of the program: every open sequence has a slot in its
// table; a 20 ms tick posts each due view one frame advance, and the next only
// after the view has handled it. User-interface thread.
class FrameTimers : public QObject {
public:
    // A function-local static, so the single table and tick are created on first use.
    static FrameTimers& instance() {
        static FrameTimers timers;
        return timers;
    }
    // Returns -1 when the table refuses a slot, and the view then has no frame timer. The tick
    // starts with the first registered view.
    int add(CHalvexAnimView* view, unsigned intervalMs) {
        const int slot = m_table.registerTimer(intervalMs, m_clock.elapsed());
        if (slot < 0)
            return -1;
        m_views[slot] = view;
        if (!m_tick.isActive())
            m_tick.start();
        return slot;
    }
    // The tick stops once no slot is active, so an idle program gets no timeouts.
    void remove(int slot) {
        m_table.unregisterTimer(slot);
        m_views.erase(slot);
        if (!m_table.anyActive())
            m_tick.stop();
    }
    void setInterval(int slot, unsigned intervalMs) { m_table.setInterval(slot, intervalMs); }
    // Called by the view after each advance; the table holds back that slot's next notification
    // until then.
    void handled(int slot) { m_table.handled(slot); }

private:
    FrameTimers() {
        m_clock.start();
        m_tick.setInterval(20);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            // Each due slot gets one posted call that carries how many intervals passed, so a view
            // that has fallen behind can skip ahead in one advance. The QPointer is copied into
            // the call, so a view deleted before the call runs is skipped.
            for (const TimingTable::Notification& n : m_table.due(m_clock.elapsed())) {
                QPointer<CHalvexAnimView> view = m_views[n.slot];
                const int intervals = n.intervals;
                // Posted, as the frame advances of all sequences queue behind
                // the other work of the window thread.
                QMetaObject::invokeMethod(
                    this,
                    [view, intervals] {
                        if (view)
                            view->frameAdvance(intervals);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    // m_views maps table slots to views; the clock supplies the millisecond times the table
    // compares.
    TimingTable m_table;
    std::map<int, QPointer<CHalvexAnimView>> m_views;
    QTimer m_tick;
    QElapsedTimer m_clock;
};

// Draws the shown frame's 800 x 800 area at the zoomed size, centred and
// framed in white when the window is larger.
class FrameCanvas : public QWidget {
public:
    // Opaque painting is allowed because paintEvent fills its whole rectangle first.
    explicit FrameCanvas(CHalvexAnimView* view) : QWidget(view), m_view(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The minimum size adds two pixels for the white outline around the frame; updateGeometry lets
    // the scroll area take the new size.
    void setSide(int side) {
        m_side = side;
        setMinimumSize(side + 2, side + 2);
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const std::vector<std::uint8_t>* frame = m_view->shownFrame();
        if (!frame)
            return;
        // The frame is centred: in a widget 1000 pixels wide with side 800, it starts at x 100.
        const QRect target((width() - m_side) / 2, (height() - m_side) / 2, m_side, m_side);
        // The outline is drawn only when there is space around the frame. adjusted(-1,-1,0,0)
        // makes the rectangle one pixel larger, so the one-pixel pen runs just outside all four
        // target edges.
        if (target.width() < width() || target.height() < height()) {
            painter.setPen(Qt::white);
            painter.drawRect(target.adjusted(-1, -1, 0, 0));
        }
        if (m_view->document()->settings().renderOffscreen) {
            // Composed once at the frame's own size, lines and all, then stretched.
            const QImage composed = m_view->frameImage();
            platform::drawPicture(painter, composed, composed.rect(), target);
            return;
        }
        // Otherwise the raw 8-bit frame is wrapped with the display colours, and only the
        // satellite's square frame area, starting at frameAreaLeft, is scaled onto the target.
        const auto& table = m_view->colours().displayColours();
        const QVector<QRgb> colours(table.begin(), table.end());
        const QImage image = platform::indexed8Image(*frame, kFrameWidth, kFrameLines, colours);
        const int left = frameAreaLeft(m_view->document()->settings().satelliteType);
        platform::drawPicture(painter, image, QRect(left, 0, kFrameArea, kFrameArea), target);
    }
    QSize sizeHint() const override { return {m_side + 2, m_side + 2}; }

private:
    CHalvexAnimView* m_view;
    int m_side = 800;
};

} // namespace anim

namespace {
namespace ac = anim::cmd;
namespace hc = halvex::cmd;
namespace pc = platform::cmd;
} // namespace

// Builds the toolbar, the scroll area that holds the canvas, and a status bar. It then restores
// bar visibility, zoom and palette from the settings, and joins reception and the frame timer
// before connecting to the document.
CHalvexAnimView::CHalvexAnimView(CHalvexAnimDoc* document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    setWindowTitle(document->title());
    const anim::AnimSettings& s = document->settings();

    m_controls = new QToolBar(QStringLiteral("Animation Controls"), this);
    // Each button keeps its command id as action data, which the Pause command uses to find its
    // button; only Pause is checkable.
    const std::tuple<int, QStyle::StandardPixmap, const char*> buttons[] = {
        {ac::kGoToStart, QStyle::SP_MediaSkipBackward, "Go to Start"},
        {ac::kGoToEnd, QStyle::SP_MediaSkipForward, "Go to End"},
        {ac::kStepBack, QStyle::SP_MediaSeekBackward, "Step Back"},
        {ac::kStepForward, QStyle::SP_MediaSeekForward, "Step Forward"},
        {ac::kPause, QStyle::SP_MediaPause, "Pause"},
    };
    for (const auto& [id, icon, text] : buttons) {
        QAction* a = m_controls->addAction(style()->standardIcon(icon), QString::fromLatin1(text));
        a->setToolTip(QString::fromLatin1(text));
        a->setCheckable(id == ac::kPause);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id = id] { onCommand(id); });
    }

    m_canvas = new anim::FrameCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas->setBackgroundRole(QPalette::Dark);
    m_canvas->setAutoFillBackground(true);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("Animation Status"));
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_status = new QLabel;
    auto* statusLayout = new QHBoxLayout(m_statusBar);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    statusLayout->addWidget(m_progress);
    statusLayout->addWidget(m_status, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_controls);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_statusBar);

    // The stored layout of the bars: which of them show.
    const QByteArray bars = document->barLayout();
    // Only an explicit "=0" hides a bar, so an empty or missing layout shows both.
    m_controls->setVisible(!bars.contains("controls=0"));
    m_statusBar->setVisible(!bars.contains("status=0"));

    m_showBoundaries = s.showBoundaries;
    placeBoundaries();
    // The stored zoom is clamped to 0–3 before it indexes kZoomSizes.
    m_zoom = std::clamp(s.zoom, 0, 3);
    m_canvas->setSide(kZoomSizes[m_zoom]);
    loadPalette();
    // Playback starts at the oldest frame; the end pause is derived from the frame delay.
    m_player.current = document->sequence().ring().oldest();
    m_player.endPause = anim::endPauseTicks(s.imageDelayMs);

    if (s.receiveEnabled)
        registerReception();
    // A slot of -1 means no frame timer, so frameAdvance is never posted for this view.
    m_timerSlot = anim::FrameTimers::instance().add(this, s.imageDelayMs);

    connect(document, &CHalvexAnimDoc::settingsChanged, this, &CHalvexAnimView::settingsChanged);
    connect(document, &CHalvexAnimDoc::framesChanged, this, &CHalvexAnimView::framesChanged);
    connect(document, &CHalvexAnimDoc::speedChanged, this, [this](unsigned delayMs) {
        anim::FrameTimers::instance().setInterval(m_timerSlot, delayMs);
        m_player.endPause = anim::endPauseTicks(delayMs);
    });
    // The window's size, scroll position and bars are kept in the sequence as
    // they change, and written with it.
    for (QScrollBar* bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Scroll changes are stored only after the first show, so scroll-bar movements while
            // the window is built cannot overwrite the stored position.
            if (m_sized)
                storeWindowSettings();
        });
    refresh();
}

// m_sliceKey is a guarded pointer, so a key window that is already gone is deleted as null. The
// timer slot and the reception registration are released so neither calls back into a destroyed
// view.
CHalvexAnimView::~CHalvexAnimView() {
    delete m_sliceKey.data();
    if (m_timerSlot >= 0)
        anim::FrameTimers::instance().remove(m_timerSlot);
    unregisterReception();
}

void CHalvexAnimView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs once, on the first show.
    if (m_sized || !m_document)
        return;
    m_sized = true;
    // The frame window takes the size that gives the view the stored client area.
    const anim::AnimSettings& s = m_document->settings();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // extra is the frame's border and title around the view; stored sizes below 200 by 150 are
        // raised to that.
        const QSize extra = frame->size() - size();
        frame->resize(QSize(std::max(200, s.wndWidth), std::max(150, s.wndHeight)) + extra);
    }
    // The scroll position is set from the event loop, after layout has given the scroll bars their
    // new ranges; a value set now could be clamped to the old range.
    QTimer::singleShot(0, this, [this] {
        if (m_document) {
            m_scroll->horizontalScrollBar()->setValue(m_document->settings().scrollX);
            m_scroll->verticalScrollBar()->setValue(m_document->settings().scrollY);
        }
    });
}

void CHalvexAnimView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_sized)
        storeWindowSettings();
}

// Copies the window state into the settings without marking the document modified. The bar layout
// is written as "controls=1\nstatus=0\n", the form the constructor reads back.
void CHalvexAnimView::storeWindowSettings() {
    if (!m_document)
        return;
    anim::AnimSettings& s = m_document->settings();
    s.zoom = m_zoom;
    s.showBoundaries = m_showBoundaries;
    s.wndWidth = width();
    s.wndHeight = height();
    s.scrollX = m_scroll->horizontalScrollBar()->value();
    s.scrollY = m_scroll->verticalScrollBar()->value();
    m_document->setBarLayout(QByteArray("controls=") + (m_controls->isHidden() ? "0" : "1") +
                             "\nstatus=" + (m_statusBar->isHidden() ? "0" : "1") + "\n");
}

void CHalvexAnimView::loadPalette() {
    // Starts from reset colours with colour on, so an unnamed or unreadable palette leaves the
    // reset table.
    m_colours.reset();
    m_colours.setColourOn(true);
    const QString name = QString::fromStdString(m_document->settings().paletteName);
    // The name as given, beside the sequence, else in the station directory; a
    // missing palette leaves grey.
    if (!name.isEmpty() && name != QLatin1String(anim::kNoFile) &&
        !imaging::loadPaletteFile(m_document->sequence().directory().filePath(name), m_colours))
        imaging::loadPaletteFile(name, m_colours);
    // Runs on the colours just loaded, including when no palette file was read.
    applyTemperatureSteps();
}

// Null for no document, an empty ring, or a shown slot whose frame the sequence cannot provide;
// refresh reports that last case as a missing frame file.
const std::vector<std::uint8_t>* CHalvexAnimView::shownFrame() {
    if (!m_document)
        return nullptr;
    const anim::FrameRing ring = m_document->sequence().ring();
    if (!ring.count)
        return nullptr;
    return m_document->sequence().frame(m_player.shown(ring));
}

QString CHalvexAnimView::statusText() const {
    if (!m_document)
        return {};
    const anim::FrameRing ring = m_document->sequence().ring();
    // The position is -1 when the player's shown slot is not in the ring. Numbering starts at 1,
    // so position 2 of 5 reads "Frame 3 of 5".
    const int position = ring.positionOf(m_player.shown(ring));
    if (!ring.count || position < 0)
        return QStringLiteral("No current frames");
    return QStringLiteral("Frame %1 of %2").arg(position + 1).arg(ring.count);
}

void CHalvexAnimView::refresh() {
    if (!m_document)
        return;
    const anim::FrameRing ring = m_document->sequence().ring();
    const int position = ring.positionOf(m_player.shown(ring));
    if (!ring.count || position < 0) {
        m_progress->setRange(0, 1);
        m_progress->reset();
    } else {
        // The range is 0 to count - 1 but never 0 to 0: with 5 frames it is 0 to 4, with one frame
        // 0 to 1. Only here does the document learn the shown position, which the Delete Frame
        // dialog uses.
        m_progress->setRange(0, std::max(1, static_cast<int>(ring.count) - 1));
        m_progress->setValue(position);
        m_document->setShownPosition(position);
    }
    QString text = statusText();
    if (ring.count && position >= 0 && !shownFrame())
        text += QStringLiteral("  (frame file missing)");
    m_status->setText(text);
    m_canvas->update();
}

void CHalvexAnimView::frameAdvance(int intervals) {
    // handled is called even when nothing advanced or the document is gone, so the slot keeps
    // receiving notifications.
    if (m_document && m_player.advance(m_document->sequence().ring(), intervals))
        refresh();
    anim::FrameTimers::instance().handled(m_timerSlot);
}

void CHalvexAnimView::framesChanged() {
    const anim::FrameRing ring = m_document->sequence().ring();
    // A player pointing at a slot that has left the ring goes back to the oldest frame;
    // kPastNewest lies outside the ring by design and is kept.
    if (m_player.current != anim::FrameRing::kPastNewest && ring.positionOf(m_player.current) < 0)
        m_player.current = ring.oldest();
    refresh();
}

// Reloads the palette only when the dialog changed it. While receiving is enabled, the sequence is
// registered again so AddSequence gets the current image name and a feed built for the current
// schedule. The timer and end pause follow the new delay, and framesChanged ends with a refresh.
void CHalvexAnimView::settingsChanged(bool paletteChanged) {
    const anim::AnimSettings& s = m_document->settings();
    if (paletteChanged)
        loadPalette();
    placeBoundaries();
    if (s.receiveEnabled) {
        unregisterReception();
        registerReception();
    }
    anim::FrameTimers::instance().setInterval(m_timerSlot, s.imageDelayMs);
    m_player.endPause = anim::endPauseTicks(s.imageDelayMs);
    framesChanged();
}

void CHalvexAnimView::registerReception() {
    auto* reception = reception::CGeoReception::instance();
    // Does nothing without a reception, or when this view already holds a slot, so the sequence is
    // never added twice.
    if (!reception || !m_document || m_receptionSlot >= 0)
        return;
    // The callbacks hold a guarded pointer, so once the document is deleted they take no minutes,
    // add nothing and refuse incomplete frames.
    QPointer<CHalvexAnimDoc> doc = m_document;
    reception::SequenceFeed feed;
    feed.wantsMinute = [doc](int minute) {
        return doc && doc->settings().timedSchedule &&
               anim::takesPicture(doc->settings(), doc->sequence().times(), QString(), minute);
    };
    // Without a timed schedule, no minute filter is passed.
    if (!m_document->settings().timedSchedule)
        feed.wantsMinute = nullptr;
    feed.addPicture = [doc](CHalvexDoc& picture) {
        if (doc)
            doc->addReceivedImage(picture.picture());
    };
    feed.takesIncomplete = [doc] { return doc && doc->settings().incompleteFrames; };
    m_receptionSlot =
        reception->AddSequence(QString::fromStdString(m_document->settings().imageName), feed);
}

// The slot is cleared even without a reception object, so a later registerReception can add the
// sequence again.
void CHalvexAnimView::unregisterReception() {
    if (m_receptionSlot < 0)
        return;
    if (auto* reception = reception::CGeoReception::instance())
        reception->RemoveSequence(m_receptionSlot);
    m_receptionSlot = -1;
}

// The receive flag belongs to the sequence, so changing it marks the document for a silent save,
// without saving now.
void CHalvexAnimView::setReceiving(bool on) {
    m_document->settings().receiveEnabled = on;
    if (on)
        registerReception();
    else
        unregisterReception();
    m_document->changedBySequence(false);
}

// Keeps a frame point at the window centre across zoom changes. fx and fy are fractions of the
// canvas side: with side 800, a viewport 600 wide and scroll 100, fx = (100 + 300) / 800 = 0.5; at
// side 1600 the scroll becomes 0.5 × 1600 − 300 = 500. A given centre must use the same fractions.
// Zooms outside 0 to 3 are clamped, and an unchanged zoom does nothing.
void CHalvexAnimView::setZoom(int zoom, std::optional<QPointF> centre) {
    zoom = std::clamp(zoom, 0, 3);
    if (zoom == m_zoom)
        return;
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    // The frame point given, else the one at the window centre, ends at the centre.
    const double fx = centre
                          ? centre->x()
                          : (h->value() + m_scroll->viewport()->width() / 2.0) / kZoomSizes[m_zoom];
    const double fy =
        centre ? centre->y()
               : (v->value() + m_scroll->viewport()->height() / 2.0) / kZoomSizes[m_zoom];
    m_zoom = zoom;
    m_canvas->setSide(kZoomSizes[m_zoom]);
    // Resizes the canvas now so the scroll bars have their new ranges before the values are set.
    m_canvas->adjustSize();
    h->setValue(static_cast<int>(fx * kZoomSizes[m_zoom] - m_scroll->viewport()->width() / 2.0));
    v->setValue(static_cast<int>(fy * kZoomSizes[m_zoom] - m_scroll->viewport()->height() / 2.0));
    m_document->settings().zoom = m_zoom;
    // A plain modification, not a sequence change, so saveModified leaves it to the base
    // document's handling.
    m_document->setModified(true);
}

// Frames are copied in ring order, and any the sequence cannot provide are left out, so the GIF
// may hold fewer than ring.count frames. The pointers taken next stay valid because frames is not
// resized again. A negative return means failure, with error set.
int CHalvexAnimView::exportAnimation(const QString& path, QString* error) {
    anim::Sequence& seq = m_document->sequence();
    const anim::FrameRing ring = seq.ring();
    std::vector<std::vector<std::uint8_t>> frames;
    frames.reserve(ring.count);
    for (unsigned i = 0; i < ring.count; ++i)
        if (const auto* f = seq.frame(ring.slotAt(i)))
            frames.push_back(*f);
    anim::GifExport what;
    for (const auto& f : frames)
        what.frames.push_back(&f);
    what.satelliteType = seq.settings().satelliteType;
    what.colours = m_colours.displayColours();
    what.delayMs = seq.settings().imageDelayMs;
    return anim::writeAnimatedGif(path, what, error);
}

bool CHalvexAnimView::onCommand(int id) {
    if (!m_document)
        return false;
    const anim::FrameRing ring = m_document->sequence().ring();
    // Navigation commands break out of the switch to refresh at the new position; all other cases
    // return on their own.
    switch (id) {
    case ac::kTempSlice:
        toggleTemperatureSlice();
        return true;
    case ac::kPause:
        // The toolbar Pause button is found by its action data and kept checked in step with the
        // player.
        m_player.paused = !m_player.paused;
        for (QAction* a : m_controls->actions())
            if (a->data().toInt() == ac::kPause)
                a->setChecked(m_player.paused);
        return true;
    case ac::kGoToStart:
        m_player.current = ring.oldest();
        break;
    case ac::kGoToEnd:
        m_player.current = ring.newest();
        break;
    case ac::kStepForward:
        m_player.stepForward(ring);
        break;
    case ac::kStepBack:
        m_player.stepBack(ring);
        break;
    case ac::kReceive:
        setReceiving(!m_document->settings().receiveEnabled);
        return true;
    case hc::kZoomIn:
        setZoom(m_zoom + 1);
        return true;
    case hc::kZoomOut:
        setZoom(m_zoom - 1);
        return true;
    case ac::kShowControls:
        // The bar is toggled and its new visibility is stored at once in the bar layout.
        m_controls->setVisible(m_controls->isHidden());
        storeWindowSettings();
        return true;
    case ac::kShowBoundaries:
        m_showBoundaries = !m_showBoundaries;
        storeWindowSettings();
        m_canvas->update();
        return true;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        // The print callback receives the printer and whether this is a preview.
        imaging::runPrintCommand(
            this, m_document->title(), id == pc::kFilePrintPreview,
            [this](QPrinter& printer, bool preview) { print(printer, preview); });
        return true;
    case ac::kShowStatus:
        m_statusBar->setVisible(m_statusBar->isHidden());
        storeWindowSettings();
        return true;
    case ac::kExportAnimation: {
        // The suggested file is the save name plus .gif in the sequence's directory; a cancelled
        // dialog returns an empty path and nothing is exported.
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Export Animation"),
            m_document->sequence().directory().filePath(
                QString::fromStdString(m_document->settings().saveName) + QStringLiteral(".gif")),
            QStringLiteral("Animated GIF (*.gif)"));
        if (path.isEmpty())
            return true;
        QString error;
        if (exportAnimation(path, &error) < 0)
            QMessageBox::warning(this, QStringLiteral("Export Animation"), error);
        return true;
    }
    default:
        return false;
    }
    refresh();
    return true;
}

// Navigation is enabled only while paused. Printing needs a paused player and at least one frame,
// Show Boundaries needs off-screen rendering, and zoom stops at 0 and 3.
bool CHalvexAnimView::onUpdateCommand(platform::CommandState& state) {
    if (!m_document)
        return false;
    switch (state.id) {
    case ac::kTempSlice:
        state.enabled = m_document->hasTemperatureCalibration();
        state.checkable = true;
        state.checked = m_document->settings().tempSlice;
        return true;
    case ac::kPause:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_player.paused;
        return true;
    case ac::kGoToStart:
    case ac::kGoToEnd:
    case ac::kStepForward:
    case ac::kStepBack:
        state.enabled = m_player.paused;
        return true;
    case ac::kReceive:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_document->settings().receiveEnabled;
        return true;
    case hc::kZoomIn:
        state.enabled = m_zoom < 3;
        return true;
    case hc::kZoomOut:
        state.enabled = m_zoom > 0;
        return true;
    case ac::kShowControls:
        state.checkable = true;
        state.checked = !m_controls->isHidden();
        return true;
    case ac::kShowBoundaries:
        state.enabled = m_document->settings().renderOffscreen;
        state.checkable = true;
        state.checked = m_showBoundaries;
        return true;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        state.enabled = m_player.paused && m_document->sequence().count() > 0;
        return true;
    case ac::kShowStatus:
        state.checkable = true;
        state.checked = !m_statusBar->isHidden();
        return true;
    case ac::kExportAnimation:
        state.enabled = m_document->sequence().count() > 0;
        return true;
    default:
        return false;
    }
}

// Each item is created through the frame's commandAction with the ids that onCommand and
// onUpdateCommand handle; F9 and F10 zoom in and out.
QList<QMenu*> CHalvexAnimView::createMenus(platform::MdiFrame& frame, QWidget* menuParent) {
    auto action = [&frame](int id, const QString& text, const QString& tip,
                           const QList<QKeySequence>& keys = {}) {
        return frame.commandAction(id, text, keys, tip);
    };
    auto* menu = new QMenu(QStringLiteral("&Animate"), menuParent);
    menu->addAction(action(ac::kOptions, QStringLiteral("&Options..."),
                           QStringLiteral("Set Animation Options")));
    menu->addAction(action(ac::kSpeed, QStringLiteral("&Speed..."),
                           QStringLiteral("Set Animation Playback Speed")));
    menu->addSeparator();
    menu->addAction(
        action(ac::kDeleteSequence, QStringLiteral("&Delete Sequence"),
               QStringLiteral("Delete all Images from the current Animation Sequence")));
    menu->addAction(
        action(ac::kDeleteFrame, QStringLiteral("Delete &Frame..."),
               QStringLiteral("Delete a single image frame from the animation sequence")));
    menu->addSeparator();
    QAction* receive =
        action(ac::kReceive, QStringLiteral("&Receive"),
               QStringLiteral("Enable or Disable reception of new images for this sequence"));
    receive->setCheckable(true);
    menu->addAction(receive);
    menu->addSeparator();
    QAction* pause = action(ac::kPause, QStringLiteral("Pause"), QStringLiteral("Pause"));
    pause->setCheckable(true);
    menu->addAction(pause);
    menu->addAction(
        action(ac::kGoToStart, QStringLiteral("Go to Start"), QStringLiteral("Go to Start")));
    menu->addAction(action(ac::kGoToEnd, QStringLiteral("Go to End"), QStringLiteral("Go to End")));
    menu->addAction(
        action(ac::kStepForward, QStringLiteral("Step Forward"), QStringLiteral("Step Forward")));
    menu->addAction(
        action(ac::kStepBack, QStringLiteral("Step Back"), QStringLiteral("Step Back")));
    menu->addSeparator();
    menu->addAction(action(hc::kZoomIn, QStringLiteral("Zoom &In"),
                           QStringLiteral("Zoom in to this image "), {QKeySequence(Qt::Key_F9)}));
    menu->addAction(action(hc::kZoomOut, QStringLiteral("Zoom &Out"),
                           QStringLiteral("Zoom out from the image"), {QKeySequence(Qt::Key_F10)}));
    menu->addSeparator();
    QAction* boundaries = action(ac::kShowBoundaries, QStringLiteral("Show &Boundaries"),
                                 QStringLiteral("Draw country / political boundaries"));
    boundaries->setCheckable(true);
    menu->addAction(boundaries);
    QAction* slice = action(ac::kTempSlice, QStringLiteral("Temperature &Slice"),
                            QStringLiteral("Show Temperature variations using bright colours"));
    slice->setCheckable(true);
    menu->addAction(slice);
    menu->addSeparator();
    QAction* controls = action(ac::kShowControls, QStringLiteral("Animation &Controls"),
                               QStringLiteral("Show or Hide the Animation Controller Bar"));
    controls->setCheckable(true);
    menu->addAction(controls);
    QAction* status = action(ac::kShowStatus, QStringLiteral("A&nimation Status"), QString());
    status->setCheckable(true);
    menu->addAction(status);
    return {menu};
}

// The one File menu item this view adds: the animated GIF export.
QList<QAction*> CHalvexAnimView::fileItems(platform::MdiFrame& frame) {
    return {frame.commandAction(ac::kExportAnimation, QStringLiteral("Export &Animation..."), {},
                                QStringLiteral("Save the sequence as an animated GIF"))};
}
