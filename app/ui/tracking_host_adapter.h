#pragma once
// halvex as the host of the tracking windows: the location book, the map and
// clock-display switches and the Multi Schedule values live in halvex's settings
// (written back at exit); dialogs open over the main window.

#include "tracking/ui/tracking_host.h"

namespace app {

class CHalvexApp;

// Owned by the user-interface thread.
class HalvexTrackingHost final : public tracking::TrackingHost {
public:
    explicit HalvexTrackingHost(CHalvexApp& app) : m_app(app) {}

    tracking::LocationBook locationBook() const override;
    void setLocationBook(const tracking::LocationBook& book) override;
    bool alternateMap() const override;
    void setAlternateMap(bool on) override;
    bool localTime() const override;
    double multiScheduleElevation() const override;
    double multiScheduleLength() const override;
    void setMultiSchedule(double elevationDeg, double lengthDays) override;
    std::string defaultNoaaLevelName() const override;
    QWidget* dialogParent() const override;
    bool hasGpsOptions() const override { return true; }
    void openGpsOptions() override;

private:
    CHalvexApp& m_app;
};

} // namespace app
