/*
 * CZenoltApp holds zenolt's settings in memory from start to exit, and the document and tracking
 * code read and change that single copy. InitInstance reads the store, registers the app as
 * tracking host and hands the location to the orbit library. Only then does it build the frame and
 * a document parented to the frame. Commands are tried in turn against zenolt's block and clock
 * commands, then the tracking service, then the element commands. ExitInstance writes the whole
 * settings copy back and syncs it.
 */
#include "zenolt_app.h"

#include "zenolt_commands.h"
#include "zenolt_doc.h"
#include "zenolt_frame.h"

#include "platform/settings_store.h"
#include "skorval/include/skorval.h"
#include "tracking/ui/element_commands.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_service.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace zenolt {

CZenoltApp::CZenoltApp() = default;

CZenoltApp::~CZenoltApp() {
    // The window goes first: its view still talks to the tracking service.
    m_frame.reset();
    tracking::setTrackingHost(nullptr);
}

bool CZenoltApp::InitInstance() {
    QLocale::setDefault(QLocale::system());
    m_store = std::make_unique<platform::SettingsStore>(QString::fromLatin1(kZenoltSettingsTitle));
    m_settings = readZenoltSettings(*m_store);
    // The program reopens with the satellites it had when it closed.
    m_settings.currentBlock = 0;
    // The host is registered before the frame and document exist, so their creation can already
    // read locations and switches through it.
    tracking::setTrackingHost(this);
    const tracking::Location& here = m_settings.locations.currentLocation();
    SkorvalSetUserLocation(here.latitudeDeg, here.westLongitudeDeg);

    m_frame = std::make_unique<CZenoltFrame>();
    m_frame->setApplicationTarget(this);
    m_doc = new CZenoltDoc(m_settings);
    // The frame owns the document through Qt parenting and deletes it. m_doc is a plain pointer
    // into that ownership.
    m_doc->setParent(m_frame.get());
    m_doc->newDocument();
    if (!m_frame->showDocument(m_doc))
        return false;
    m_frame->show();
    m_frame->fitToView();
    // Once more when the window system has placed the frame and its bars.
    QTimer::singleShot(0, m_frame.get(), &CZenoltFrame::fitToView);
    return true;
}

int CZenoltApp::ExitInstance() {
    // m_store is set only by InitInstance, so an exit without a start writes nothing. The result
    // is 0 in every case.
    if (m_store) {
        writeZenoltSettings(*m_store, m_settings);
        m_store->sync();
    }
    return 0;
}

void CZenoltApp::loadBlock(int block) {
    // Only user blocks are loaded. Block 0 and numbers past the last block are ignored and leave
    // the document as it was.
    if (block < kFirstUserBlock || block >= kBlockCount)
        return;
    m_settings.currentBlock = block;
    newDocument();
}

void CZenoltApp::newDocument() {
    if (m_doc)
        m_doc->newDocument();
}

void CZenoltApp::setLocalTime(bool on) {
    m_settings.displayLocalTime = on;
    tracking::TrackingService::instance().rebuildAllViews();
}

bool CZenoltApp::onCommand(int id) {
    // Ids map to blocks by offset plus one: 34002 loads block 2. Save reports the command handled
    // even when saveBlock refuses the number.
    if (id >= cmd::kLoadBlockFirst && id < cmd::kLoadBlockFirst + 4) {
        loadBlock(id - cmd::kLoadBlockFirst + 1);
        return true;
    }
    if (id >= cmd::kSaveBlockFirst && id < cmd::kSaveBlockFirst + 4) {
        saveBlock(m_settings, id - cmd::kSaveBlockFirst + 1);
        return true;
    }
    switch (id) {
    case platform::cmd::kFileNew:
        newDocument();
        return true;
    case cmd::kShowLocalTime:
        setLocalTime(true);
        return true;
    case cmd::kShowUtc:
        setLocalTime(false);
        return true;
    default:
        break;
    }
    // Commands zenolt does not handle go to the tracking service, then to the element commands.
    // The result is false only when neither takes the id.
    if (tracking::TrackingService::instance().onCommand(id))
        return true;
    return tracking::elementCommand(id);
}

bool CZenoltApp::onUpdateCommand(platform::CommandState& state) {
    const int id = state.id;
    if ((id >= cmd::kLoadBlockFirst && id < cmd::kLoadBlockFirst + 4) ||
        (id >= cmd::kSaveBlockFirst && id < cmd::kSaveBlockFirst + 4) ||
        id == platform::cmd::kFileNew) {
        state.enabled = true;
        return true;
    }
    if (id == cmd::kShowLocalTime || id == cmd::kShowUtc) {
        state.enabled = true;
        state.checkable = true;
        // Local time is checked when displayLocalTime is on and UTC when it is off, so exactly one
        // of the pair is checked.
        state.checked = m_settings.displayLocalTime == (id == cmd::kShowLocalTime);
        return true;
    }
    if (tracking::TrackingService::instance().onUpdateCommand(state))
        return true;
    return tracking::elementCommandState(state);
}

tracking::LocationBook CZenoltApp::locationBook() const {
    return m_settings.locations;
}

void CZenoltApp::setLocationBook(const tracking::LocationBook& book) {
    m_settings.locations = book;
    // The book of this program has no GPS entry.
    m_settings.locations.current = std::clamp(book.current, 0, tracking::kUserLocationCount - 1);
    m_settings.locations.entries[tracking::kGpsLocation] = {};
}

bool CZenoltApp::alternateMap() const {
    return m_settings.display.alternateMap;
}

void CZenoltApp::setAlternateMap(bool on) {
    m_settings.display.alternateMap = on;
}

bool CZenoltApp::localTime() const {
    return m_settings.displayLocalTime;
}

double CZenoltApp::multiScheduleElevation() const {
    return m_settings.multiSchElv;
}

double CZenoltApp::multiScheduleLength() const {
    return m_settings.multiSchLength;
}

void CZenoltApp::setMultiSchedule(double elevationDeg, double lengthDays) {
    m_settings.multiSchElv = elevationDeg;
    m_settings.multiSchLength = lengthDays;
}

std::string CZenoltApp::defaultNoaaLevelName() const {
    return "NOAA";
}

QWidget* CZenoltApp::dialogParent() const {
    return m_frame.get();
}

} // namespace zenolt
