#pragma once
// What the tracking windows, schedules and location dialogs need of the program
// that hosts them (halvex or zenolt): its settings of the location book, the map
// and the clock display, the default NOAA level name, and the parent of dialogs.
// The host installs its implementation at start-up; until then an in-memory one
// with the settings' defaults answers.
//
// Used on the user-interface thread only.

#include "tracking/location_book.h"

#include <string>

class QWidget;

namespace tracking {

class TrackingHost {
public:
    virtual ~TrackingHost() = default;

    virtual LocationBook locationBook() const = 0;
    virtual void setLocationBook(const LocationBook& book) = 0;
    virtual bool alternateMap() const = 0;
    virtual void setAlternateMap(bool on) = 0;
    // Times shown in local time rather than UTC.
    virtual bool localTime() const = 0;
    // The Multi Schedule dialog's values.
    virtual double multiScheduleElevation() const = 0;
    virtual double multiScheduleLength() const = 0;
    virtual void setMultiSchedule(double elevationDeg, double lengthDays) = 0;
    // The level name a new place's automatic reception starts with.
    virtual std::string defaultNoaaLevelName() const = 0;
    virtual QWidget* dialogParent() const = 0;
    // The GPS options behind "GPS..." of the Set User Location dialog.
    virtual bool hasGpsOptions() const { return false; }
    virtual void openGpsOptions() {}
};

// The installed host, or the in-memory default. setTrackingHost(nullptr) goes
// back to the default.
TrackingHost& trackingHost();
void setTrackingHost(TrackingHost* host);

// A host that keeps everything in memory, with the settings' defaults.
class MemoryTrackingHost : public TrackingHost {
public:
    LocationBook locationBook() const override { return m_book; }
    void setLocationBook(const LocationBook& book) override { m_book = book; }
    bool alternateMap() const override { return m_alternateMap; }
    void setAlternateMap(bool on) override { m_alternateMap = on; }
    bool localTime() const override { return m_localTime; }
    void setLocalTime(bool on) { m_localTime = on; }
    double multiScheduleElevation() const override { return m_multiElevation; }
    double multiScheduleLength() const override { return m_multiLength; }
    void setMultiSchedule(double elevationDeg, double lengthDays) override {
        m_multiElevation = elevationDeg;
        m_multiLength = lengthDays;
    }
    std::string defaultNoaaLevelName() const override { return "NOAA"; }
    QWidget* dialogParent() const override { return nullptr; }

private:
    LocationBook m_book;
    bool m_alternateMap = false;
    bool m_localTime = false;
    double m_multiElevation = 0.0;
    double m_multiLength = 0.0;
};

} // namespace tracking
