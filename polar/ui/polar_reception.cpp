#include "polar_reception.h"

#include "halvex_noaa_doc.h"
#include "halvex_noaa_view.h"

#include "platform/halvex_messages.h"
#include "platform/mdi_frame.h"
#include "platform/message_box.h"

#include <QDateTime>

namespace polar {

namespace {

QPointer<CPolarReception> g_instance;

CHalvexNOAAView* viewOf(platform::MdiFrame& frame, platform::Document* doc) {
    if (!doc)
        return nullptr;
    for (QWidget* w : frame.viewsOf(doc))
        if (auto* view = qobject_cast<CHalvexNOAAView*>(w))
            return view;
    return nullptr;
}

long long nowUtc() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

CPolarReception::CPolarReception(QObject* parent) : QObject(parent) {
    g_instance = this;
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CPolarReception::Poll);
    PolarReceptionEvents events;
    events.status = [this](const QString& text) {
        if (m_host.setStatus)
            m_host.setStatus(text);
    };
    events.buttons = [this](bool start, bool save) {
        if (m_host.setButtons)
            m_host.setButtons(start, save);
    };
    events.saveMarked = [this](bool marked) {
        if (m_host.setSaveMarked)
            m_host.setSaveMarked(marked);
    };
    events.lineStored = [this](int row) { lineStored(row); };
    events.readingStarted = [this] { readingStarted(); };
    events.pictureEnded = [this](bool stopping) { pictureEnded(stopping); };
    events.pictureSaved = [this](const QString& path) { emit pictureSaved(path); };
    events.peak = [this](int peak) {
        if (m_levelWindow)
            m_levelWindow(peak);
    };
    events.noData = [this] { noData(); };
    events.releasePort = [this] {
        if (m_host.resumeGeo)
            m_host.resumeGeo();
    };
    m_core.setEvents(std::move(events));
}

CPolarReception::~CPolarReception() {
    m_timer.stop();
    m_core.setEvents({});
    m_core.stop();
}

CPolarReception* CPolarReception::instance() {
    return g_instance.data();
}

receiver::CReceiverLink* CPolarReception::link() {
    return m_core.running() ? m_core.decoder().link() : nullptr;
}

bool CPolarReception::startCommandEnabled() const {
    if (m_core.running())
        return false;
    return !(m_host.geoOnSamePort && m_host.geoOnSamePort());
}

bool CPolarReception::startCommand() {
    if (!startCommandEnabled())
        return false;
    auto* frame = platform::MdiFrame::instance();
    if (!frame)
        return false;
    m_settings.decoder.autosave = false;
    m_settings.decoder.parameters.levelName.clear();
    const platform::DocumentTemplate* polar = frame->templateNamed(QStringLiteral("Polar"));
    CHalvexNOAAView* live = viewOf(*frame, frame->newDocument(polar));
    if (!live)
        return false;
    StartReception(live);
    return m_core.running();
}

void CPolarReception::StartReception(CHalvexNOAAView* liveView) {
    if (m_core.running() || !liveView)
        return;
    CHalvexNOAADoc* doc = liveView->document();
    m_liveView = liveView;
    // The picture lives in the document: whichever goes first ends the reception.
    connect(liveView, &QObject::destroyed, this, &CPolarReception::liveViewGone,
            Qt::UniqueConnection);
    connect(doc, &QObject::destroyed, this, &CPolarReception::liveViewGone, Qt::UniqueConnection);
    if (m_host.showStatusBar)
        m_host.showStatusBar(true);
    liveView->setReceiving(true);
    doc->setReceiving(true);
    doc->setNewForReception(false);
    m_core.setWatchingLevel(static_cast<bool>(m_levelWindow));
    if (!m_core.start(m_settings, &doc->picture())) {
        liveView->setReceiving(false);
        doc->setReceiving(false);
        if (m_host.showStatusBar)
            m_host.showStatusBar(false);
        return;
    }
    // Titled "New Image" until the first line gives the picture its time.
    doc->picture().setNamePrefix(QStringLiteral("New Image"));
    doc->setTitle(QStringLiteral("New Image"));
    doc->updateAllViews();
    // The reception window starts on the whole line; at the picture's start and
    // end it shows the half of channel A.
    liveView->setZoom(0);
    liveView->setShownHalf(kNoaaHalfWidth);
    if (doc->picture().ascending())
        liveView->scrollToBottom();
    if (m_host.setRunning)
        m_host.setRunning(true);
    m_timer.start();
    emit runningChanged(true);
}

void CPolarReception::StopReception() {
    if (!m_core.running() || m_stopping)
        return;
    m_stopping = true;
    m_timer.stop();
    m_core.stop();
    ended();
    m_stopping = false;
}

void CPolarReception::ended() {
    m_timer.stop();
    if (m_host.showStatusBar)
        m_host.showStatusBar(false);
    if (m_host.setRunning)
        m_host.setRunning(false);
    if (m_liveView) {
        m_liveView->setReceiving(false);
        if (CHalvexNOAADoc* doc = m_liveView->document())
            doc->setReceiving(false);
    }
    emit runningChanged(false);
}

void CPolarReception::noData() {
    ended();
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
    platform::showMessage(parent, halvex::msg::table(), halvex::msg::kNoDataPresent);
}

void CPolarReception::liveViewGone() {
    const bool wasRunning = m_core.running();
    m_liveView = nullptr;
    m_core.abandon();
    if (wasRunning)
        ended();
}

void CPolarReception::StartNow() {
    m_core.startNow(nowUtc());
}

void CPolarReception::ToggleSaveMark() {
    m_core.toggleSaveMark();
}

void CPolarReception::Poll() {
    m_core.poll(nowUtc());
}

void CPolarReception::AttachLevelWindow(std::function<void(int)> showPeak) {
    m_levelWindow = std::move(showPeak);
    m_core.setWatchingLevel(true);
}

void CPolarReception::DetachLevelWindow() {
    m_levelWindow = nullptr;
    m_core.setWatchingLevel(false);
}

void CPolarReception::lineStored(int row) {
    if (m_liveView)
        m_liveView->updateRow(row);
}

void CPolarReception::readingStarted() {
    if (!m_liveView)
        return;
    CHalvexNOAADoc* doc = m_liveView->document();
    doc->retitle();
    if (m_liveView->zoom() == 0)
        m_liveView->setShownHalf(channelAHalf(doc->picture().ascending()));
}

void CPolarReception::pictureEnded(bool) {
    if (!m_liveView)
        return;
    CHalvexNOAADoc* doc = m_liveView->document();
    doc->retitle();
    if (m_liveView->zoom() == 0)
        m_liveView->setShownHalf(channelAHalf(doc->picture().ascending()));
    emit doc->histogramChanged();
}

} // namespace polar
