/*
 * Adapts halvex's settings to the tracking library's host interface. Each getter reads a field of
 * m_app.settings() and each setter writes that same field back. Along the way they convert between
 * QString and std::string, and between the settings' int flags and bool. Only setLocationBook
 * notifies the application further, through publishGridLocation().
 */
#include "tracking_host_adapter.h"

#include "halvex_app.h"
#include "halvex_gps.h"
#include "main_frame.h"

#include <algorithm>

namespace app {

tracking::LocationBook HalvexTrackingHost::locationBook() const {
    const HalvexSettings& s = m_app.settings();
    tracking::LocationBook book;
    // Copies as many entries as book.entries holds, indexing s.locations with the same k, so the
    // settings array must be at least that long.
    for (std::size_t k = 0; k < book.entries.size(); ++k) {
        book.entries[k].name = s.locations[k].name.toStdString();
        book.entries[k].latitudeDeg = s.locations[k].latitude;
        book.entries[k].westLongitudeDeg = s.locations[k].longitude;
    }
    // An out-of-range stored index is pinned to the nearest valid entry: -1 reads as 0, and
    // kLocationCount reads as kLocationCount - 1.
    book.current = std::clamp(s.locationIndex, 0, tracking::kLocationCount - 1);
    book.locationSet = s.locationSet != 0;
    return book;
}

void HalvexTrackingHost::setLocationBook(const tracking::LocationBook& book) {
    HalvexSettings& s = m_app.settings();
    for (std::size_t k = 0; k < book.entries.size(); ++k) {
        s.locations[k].name = QString::fromStdString(book.entries[k].name);
        s.locations[k].latitude = book.entries[k].latitudeDeg;
        s.locations[k].longitude = book.entries[k].westLongitudeDeg;
    }
    // The index is stored unclamped; the next locationBook() call clamps it when reading.
    s.locationIndex = book.current;
    s.locationSet = book.locationSet ? 1 : 0;
    // Called only after all fields are written, so listeners see the complete new location book.
    m_app.publishGridLocation();
}

bool HalvexTrackingHost::alternateMap() const {
    return m_app.settings().alternateMap != 0;
}

void HalvexTrackingHost::setAlternateMap(bool on) {
    m_app.settings().alternateMap = on ? 1 : 0;
}

bool HalvexTrackingHost::localTime() const {
    return m_app.settings().displayLocalTime != 0;
}

double HalvexTrackingHost::multiScheduleElevation() const {
    return m_app.settings().multiSchElv;
}

double HalvexTrackingHost::multiScheduleLength() const {
    return m_app.settings().multiSchLength;
}

void HalvexTrackingHost::setMultiSchedule(double elevationDeg, double lengthDays) {
    m_app.settings().multiSchElv = elevationDeg;
    m_app.settings().multiSchLength = lengthDays;
}

std::string HalvexTrackingHost::defaultNoaaLevelName() const {
    return m_app.settings().levelNames[kNoaa].toStdString();
}

QWidget* HalvexTrackingHost::dialogParent() const {
    return m_app.mainFrame();
}

void HalvexTrackingHost::openGpsOptions() {
    // Nothing opens when the application has no GPS object.
    if (HalvexGps* gps = m_app.gps())
        gps->openSetup();
}

} // namespace app
