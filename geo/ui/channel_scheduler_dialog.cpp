/*
 * Shows the day's channel schedule and lets the mouse edit it. ChannelBars draws 24 hour bars of
 * 60 minute cells, black for channel 1 and red for channel 2. A left press snapshots the pressed
 * hour's cells, and every move and the release restore that snapshot before painting from the
 * pressed minute to the current one, so a drag can shrink as well as grow. ChannelSchedulerDialog
 * loads the schedule from its path into the bars, ties the radio buttons to the paint channel and
 * the bars' feedback to a label, and writes the schedule back on OK.
 */
#include "channel_scheduler_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reception {

namespace {

constexpr int kLabelWidth = 24;
constexpr int kBarWidth = 240;
constexpr int kBarHeight = 12;
constexpr int kRowStep = 18;
// One column is a label, a bar and a 16-pixel gap: 24 + 240 + 16 = 280 pixels.
constexpr int kColumnStep = kLabelWidth + kBarWidth + 16;

// The hour is not padded: minute 605 gives "10:05" and minute 65 gives "1:05".
QString clockText(int minuteOfDay) {
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60)
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ChannelBars::ChannelBars(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void ChannelBars::setSchedule(const ChannelSchedule& schedule) {
    m_schedule = schedule;
    update();
}

QSize ChannelBars::sizeHint() const {
    // Two columns of twelve rows: 560 by 12 * 18 + 4 = 220 pixels.
    return {2 * kColumnStep, 12 * kRowStep + 4};
}

QRect ChannelBars::barRect(int hour) const {
    // Hours 0 to 11 fill the left column and 12 to 23 the right. Hour 14 is column 1, row 2, so
    // its bar starts at x = 280 + 24 = 304 and y = 2 + 36 = 38.
    const int column = hour / 12;
    const int row = hour % 12;
    return {column * kColumnStep + kLabelWidth, 2 + row * kRowStep, kBarWidth, kBarHeight};
}

int ChannelBars::minuteIn(int hour, int x) const {
    const QRect r = barRect(hour);
    // Each cell is 240 / 60 = 4 pixels wide, so x 10 pixels past the bar's left edge is minute 2.
    // The clamp makes a drag past either end read as minute 0 or 59.
    return std::clamp((x - r.left()) * 60 / r.width(), 0, 59);
}

int ChannelBars::barAt(QPoint p, int* minute) const {
    for (int hour = 0; hour < 24; ++hour) {
        if (barRect(hour).contains(p)) {
            *minute = minuteIn(hour, p.x());
            return hour;
        }
    }
    return -1;
}

void ChannelBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int hour = 0; hour < 24; ++hour) {
        const QRect r = barRect(hour);
        painter.setPen(palette().windowText().color());
        painter.drawText(
            QRect(r.left() - kLabelWidth, r.top() - 2, kLabelWidth - 4, kBarHeight + 4),
            Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        for (int m = 0; m < 60; ++m) {
            // Both edges come from cumulative integer division, so the cells tile the bar with no
            // gaps even when its width is not a multiple of 60.
            const int x0 = r.left() + m * r.width() / 60;
            const int x1 = r.left() + (m + 1) * r.width() / 60;
            painter.fillRect(QRect(x0, r.top(), x1 - x0, r.height()),
                             m_schedule.channel(hour * 60 + m) == 2 ? Qt::red : Qt::black);
        }
    }
}

void ChannelBars::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    int minute = 0;
    const int hour = barAt(event->position().toPoint(), &minute);
    // Pressing in one bar ends any painting in the others.
    m_pressedHour = hour;
    if (hour < 0)
        return;
    m_pressedMinute = minute;
    // paintSpan restores this snapshot on every call, which is how a drag that moves back undoes
    // the minutes it no longer covers.
    for (int m = 0; m < 60; ++m)
        m_saved[static_cast<std::size_t>(m)] = m_schedule.channel(hour * 60 + m);
    paintSpan(minute);
}

void ChannelBars::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // During a drag, x is read against the pressed bar only, so moving over another bar still
    // paints the pressed hour. Without a drag, hovering only reports the time under the cursor.
    if (m_pressedHour >= 0 && (event->buttons() & Qt::LeftButton)) {
        paintSpan(minuteIn(m_pressedHour, p.x()));
        return;
    }
    int minute = 0;
    const int hour = barAt(p, &minute);
    if (hour >= 0)
        emit feedback(clockText(hour * 60 + minute));
}

void ChannelBars::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressedHour < 0)
        return;
    paintSpan(minuteIn(m_pressedHour, event->position().toPoint().x()));
    // Ends the drag, so later moves only report times.
    m_pressedHour = -1;
}

void ChannelBars::paintSpan(int toMinute) {
    const int base = m_pressedHour * 60;
    // The span is painted from the snapshot, never from the previous paint.
    for (int m = 0; m < 60; ++m)
        m_schedule.setChannel(base + m, m_saved[static_cast<std::size_t>(m)]);
    const int from = std::min(m_pressedMinute, toMinute);
    const int to = std::max(m_pressedMinute, toMinute);
    for (int m = from; m <= to; ++m)
        m_schedule.setChannel(base + m, m_paintChannel);
    // The whole run of equal minutes that now holds the painted span.
    int start = base + from;
    int end = base + to;
    // The run can cross into neighbouring hours and stops only at minute 0 or the last minute.
    // Painting 10:05 to 10:10 with channel 2 when 10:11 to 10:20 were already channel 2 reports
    // "Ch2 10:05 - 10:20".
    while (start > 0 && m_schedule.channel(start - 1) == m_paintChannel)
        --start;
    while (end < ChannelSchedule::kMinutes - 1 && m_schedule.channel(end + 1) == m_paintChannel)
        ++end;
    emit feedback(
        QStringLiteral("Ch%1 %2 - %3").arg(m_paintChannel).arg(clockText(start), clockText(end)));
    update();
}

ChannelSchedulerDialog::ChannelSchedulerDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path) {
    setWindowTitle(QStringLiteral("Channel Scheduler"));
    m_bars = new ChannelBars;
    m_bars->setSchedule(ChannelSchedule::load(path));
    m_feedback = new QLabel;
    m_feedback->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* channel1 = new QRadioButton(QStringLiteral("Ch1 (Black)"));
    m_channel2 = new QRadioButton(QStringLiteral("Ch2 (Red)"));
    channel1->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(channel1, 1);
    group->addButton(m_channel2, 2);
    // The button ids 1 and 2 are the channel numbers handed straight to setPaintChannel.
    connect(group, &QButtonGroup::idClicked, m_bars, &ChannelBars::setPaintChannel);
    connect(m_bars, &ChannelBars::feedback, m_feedback, &QLabel::setText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChannelSchedulerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChannelSchedulerDialog::reject);
    auto* radios = new QHBoxLayout;
    radios->addWidget(channel1);
    radios->addWidget(m_channel2);
    radios->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bars);
    layout->addWidget(m_feedback);
    layout->addLayout(radios);
    layout->addWidget(buttons);
}

void ChannelSchedulerDialog::accept() {
    // Writes the bars' schedule, with every drag applied, to the path given at construction.
    m_bars->schedule().save(m_path);
    QDialog::accept();
}

} // namespace reception
