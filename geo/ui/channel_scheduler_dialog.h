#pragma once
// "Channel Scheduler": the channel schedule as 24 hour bars of 60 minute cells,
// painted with the mouse. Channel 2 minutes are red, channel 1 minutes black.

#include "geo/channel_schedule.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QRadioButton;

namespace reception {

// The bars: "00" to "11" in the left column, "12" to "23" in the right.
class ChannelBars : public QWidget {
    Q_OBJECT
public:
    explicit ChannelBars(QWidget* parent = nullptr);

    ChannelSchedule& schedule() { return m_schedule; }
    void setSchedule(const ChannelSchedule& schedule);
    // The channel painting sets.
    void setPaintChannel(int channel) { m_paintChannel = channel; }

    // Where hour's bar is drawn.
    QRect barRect(int hour) const;
    QSize sizeHint() const override;

signals:
    void feedback(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The bar under a point, or -1; minute is the minute under it.
    int barAt(QPoint p, int* minute) const;
    int minuteIn(int hour, int x) const;
    void paintSpan(int toMinute);

    ChannelSchedule m_schedule;
    int m_paintChannel = 1;
    int m_pressedHour = -1;
    int m_pressedMinute = 0;
    // The pressed bar's cells as they were before painting began.
    std::array<int, 60> m_saved{};
};

class ChannelSchedulerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChannelSchedulerDialog(const QString& path = ChannelSchedule::defaultPath(),
                                    QWidget* parent = nullptr);
    // Writes the schedule (replacing the file) and closes.
    void accept() override;

    ChannelBars* bars() const { return m_bars; }
    QLabel* feedbackLabel() const { return m_feedback; }
    QRadioButton* channel2Button() const { return m_channel2; }

private:
    QString m_path;
    ChannelBars* m_bars;
    QLabel* m_feedback;
    QRadioButton* m_channel2;
};

} // namespace reception
