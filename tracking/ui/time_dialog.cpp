/*
 * Builds the small Time window: a painted strip with the clock's time and date, twelve arrow
 * buttons placed over the strip's columns, and two buttons that ask the TrackingService to switch
 * the clock between real time, fast and slip. followMode runs once at construction and again on
 * each modeChanged signal; it relabels the two buttons and enables the step buttons only while
 * slipping. showTime formats a time for the strip in local time or UTC, as the host chooses.
 * paused lets a held step button repeat through m_repeat, and every step asks the service to move
 * the shown time by one unit up or down.
 */
#include "time_dialog.h"

#include "tracking_host.h"
#include "tracking_service.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <ctime>

namespace tracking {

namespace {

// Strip geometry in dialog pixels; the date text starts kDateOffset pixels to the right of the
// time text.
constexpr int kStripLeft = 8;
constexpr int kStripTop = 22;
constexpr int kStripWidth = 172;
constexpr int kStripHeight = 20;
constexpr int kDateOffset = 75;
// The order of units matches the button index: index % 6 picks the unit, so 0 to 2 step the time
// parts and 3 to 5 the date parts.
constexpr std::array<StepUnit, 6> kUnits{StepUnit::Hour, StepUnit::Minute, StepUnit::Second,
                                         StepUnit::Day,  StepUnit::Month,  StepUnit::Year};

QFont stripFont() {
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace

ClockStrip::ClockStrip(QWidget* parent) : QWidget(parent) {
    setFixedSize(kStripWidth, kStripHeight);
}

void ClockStrip::setTexts(const QString& time, const QString& date) {
    m_time = time;
    m_date = date;
    update();
}

void ClockStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setFont(stripFont());
    p.setPen(Qt::black);
    p.drawText(QRect(2, 0, width() - 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_time);
    p.drawText(QRect(2 + kDateOffset, 0, width() - 2 - kDateOffset, height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_date);
}

TimeDialog::TimeDialog(TrackingService& service, QWidget* parent)
    : QDialog(parent), m_service(service) {
    setWindowTitle(QStringLiteral("Time"));
    setModal(false);
    setFixedSize(270, 66);
    m_strip = new ClockStrip(this);
    m_strip->move(kStripLeft, kStripTop);

    // Each pair of buttons stands over and under the part of the strip it steps:
    // hours, minutes, seconds of the time and day, month, year of the date.
    const QFontMetrics metrics(stripFont());
    // Kept at least 1 so that no button gets a zero width if the metrics report no advance.
    const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    // Column and width in characters within "HH:MM:SS " and "DD/MM/YYYY ": each part is 2 wide,
    // starting at 0, 3 and 6, except the year, which is 4 wide.
    const std::array<int, 6> column{0, 3, 6, 0, 3, 6};
    const std::array<int, 6> widthChars{2, 2, 2, 2, 2, 4};
    for (int i = 0; i < 6; ++i) {
        // For example, with a character 8 pixels wide the minute buttons start at 8 + 2 + 3 * 8 =
        // 34, and the year buttons at 8 + 2 + 75 + 6 * 8 = 133, with a width of 32.
        const int left = kStripLeft + 2 + (i >= 3 ? kDateOffset : 0) + column[i] * charWidth;
        const int width = widthChars[i] * charWidth;
        for (int d = 0; d < 2; ++d) {
            auto* b = new QToolButton(this);
            b->setArrowType(d == 0 ? Qt::UpArrow : Qt::DownArrow);
            // The up button ends one pixel above the strip (13 high, starting 14 above it), and
            // the down button starts one pixel below the strip.
            b->setGeometry(left, d == 0 ? kStripTop - 14 : kStripTop + kStripHeight + 1, width, 13);
            b->setEnabled(false);
            // Up buttons take indices 0 to 5 and down buttons 6 to 11; both step() and stepButton
            // rely on this split.
            const int index = i + 6 * d;
            m_steps[static_cast<std::size_t>(index)] = b;
            // pressed rather than clicked, so the first step happens as soon as the button goes
            // down; later repeats come from paused().
            connect(b, &QToolButton::pressed, this, [this, index] { step(index); });
        }
    }
    m_fast = new QPushButton(QStringLiteral("Fast"), this);
    m_fast->setGeometry(188, 6, 74, 24);
    m_slip = new QPushButton(QStringLiteral("Enable"), this);
    m_slip->setGeometry(188, 36, 74, 24);
    // Pressing Fast while already fast calls setFast(false), which is how the "Real Time" label
    // takes the clock back.
    connect(m_fast, &QPushButton::clicked, this,
            [this] { m_service.setFast(m_service.clock().mode() != ClockMode::Fast); });
    connect(m_slip, &QPushButton::clicked, this,
            [this] { m_service.setSlip(m_service.clock().mode() != ClockMode::Slip); });
    connect(&m_service, &TrackingService::modeChanged, this, &TimeDialog::followMode);
    followMode();
}

QToolButton* TimeDialog::stepButton(StepUnit unit, int direction) const {
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        if (kUnits[i] == unit)
            return m_steps[i + (direction < 0 ? 6 : 0)];
    }
    return nullptr;
}

void TimeDialog::followMode() {
    const ClockMode mode = m_service.clock().mode();
    m_fast->setText(mode == ClockMode::Fast ? QStringLiteral("Real Time") : QStringLiteral("Fast"));
    // Fast and slip exclude each other: each button is disabled while the other mode is on.
    m_fast->setEnabled(mode != ClockMode::Slip);
    m_slip->setText(mode == ClockMode::Slip ? QStringLiteral("Disable") : QStringLiteral("Enable"));
    m_slip->setEnabled(mode != ClockMode::Fast);
    for (QToolButton* b : m_steps)
        b->setEnabled(mode == ClockMode::Slip);
    // On entering slip, the shown time starts from the clock's current time.
    if (mode == ClockMode::Slip)
        m_shown = m_service.clock().time();
}

void TimeDialog::showTime(std::int64_t time) {
    m_shown = time;
    const std::time_t t = time;
    std::tm tm{};
    // localtime_r and gmtime_r are the reentrant POSIX forms, filling the caller's tm.
    if (trackingHost().localTime())
        localtime_r(&t, &tm);
    else
        gmtime_r(&t, &tm);
    m_strip->setTexts(
        QString::asprintf("%02d:%02d:%02d ", tm.tm_hour, tm.tm_min, tm.tm_sec),
        QString::asprintf("%2d/%02d/%04d ", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900));
}

void TimeDialog::paused() {
    int down = -1;
    // If more than one button is down, the one with the highest index is used.
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i]->isDown())
            down = static_cast<int>(i);
    }
    if (m_repeat.onPaused(down >= 0))
        step(down);
}

void TimeDialog::step(int index) {
    // For example, index 7 is 7 % 6 = 1, the minute unit, and is at least 6, so it steps the
    // minutes by -1.
    m_service.stepShownTime(kUnits[static_cast<std::size_t>(index % 6)], index < 6 ? 1 : -1);
}

} // namespace tracking
