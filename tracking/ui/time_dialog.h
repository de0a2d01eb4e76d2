#pragma once
// The small "Time" window: the tracking clock's time on a strip, "Fast" (or "Real
// Time" while fast), "Enable"/"Disable" for slip, and twelve step buttons that
// move the shown time while the clock slips. A held step button repeats once the
// views have caught up with the last step.
//
// Owned by the user-interface thread.

#include "tracking/tracking_clock.h"

#include <QDialog>

#include <array>

class QPushButton;
class QToolButton;

namespace tracking {

class TrackingService;

// The silver strip with the time and the date.
class ClockStrip : public QWidget {
    Q_OBJECT
public:
    explicit ClockStrip(QWidget* parent = nullptr);
    void setTexts(const QString& time, const QString& date);
    QString timeText() const { return m_time; }
    QString dateText() const { return m_date; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_time;
    QString m_date;
};

class TimeDialog : public QDialog {
    Q_OBJECT
public:
    TimeDialog(TrackingService& service, QWidget* parent = nullptr);

    // The "time" notice: the shown time follows the clock.
    void showTime(std::int64_t time);
    // The "paused" notice of the slipping clock: a held step button repeats.
    void paused();
    std::int64_t shownTime() const { return m_shown; }
    ClockStrip* strip() const { return m_strip; }
    QPushButton* fastButton() const { return m_fast; }
    QPushButton* slipButton() const { return m_slip; }
    // Up buttons first (hours, minutes, seconds, days, months, years), then down.
    QToolButton* stepButton(StepUnit unit, int direction) const;

private:
    void followMode();
    void step(int index);

    TrackingService& m_service;
    std::int64_t m_shown = 0;
    ClockStrip* m_strip = nullptr;
    QPushButton* m_fast = nullptr;
    QPushButton* m_slip = nullptr;
    std::array<QToolButton*, 12> m_steps{};
    StepRepeat m_repeat;
};

} // namespace tracking
