/*
 * Shows a schedule as it is worked out, keeps a log of it and prints that log. ScheduleDialog
 * steps the engine on a 125 ms timer and gives each produced line to SchedTextWindow. That window
 * keeps the latest lines with their colour codes in memory and writes each line not marked noLog
 * to a log file. The More and Print buttons follow the engine's state. Printing and preview both
 * read the log file back through printScheduleFile, which splits long lines and breaks pages.
 * MultiScheduleDialog separately collects a checked elevation and schedule length.
 */
#include "schedule_dialog.h"

#include "range_check.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tracking {

namespace {

// Pixels between drawn lines; the window's minimum height is 28 of these.
constexpr int kLineSpacing = 14;
constexpr int kTextLeft = 10;
constexpr int kStepMs = 125;
// Longest piece of a line read from the file for printing.
constexpr int kPrintLineLength = 78;

// Any colour code other than blue or red is drawn in black.
QColor scheduleColour(int code) {
    switch (code) {
    case kScheduleBlue:
        return QColor(0, 0, 192);
    case kScheduleRed:
        return QColor(192, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

// The size never falls below 1 pixel, so a very small window still gets a valid font.
QFont courier(int pixelHeight) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setWeight(QFont::Normal);
    f.setPixelSize(std::max(1, pixelHeight));
    return f;
}

} // namespace

// When the log cannot be opened, clearing its name makes logPath empty and logOpen false, and the
// dialog then disables printing.
SchedTextWindow::SchedTextWindow(const QString& logPath, QWidget* parent)
    : QWidget(parent), m_log(logPath) {
    setAutoFillBackground(false);
    setMinimumSize(660, 28 * kLineSpacing);
    // Each schedule starts its log afresh; without one it is only shown.
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        m_log.setFileName(QString());
}

SchedTextWindow::~SchedTextWindow() {
    closeLog();
}

// The line is logged before any clear, so a clearing line is still written. Only the in-memory
// list is capped at kMaxLines, by dropping its oldest line; the log keeps everything. Characters
// outside Latin-1 are written as '?'.
void SchedTextWindow::addLine(const QString& text, int colour, bool clear, bool noLog) {
    if (!noLog && m_log.isOpen()) {
        m_log.write(text.toLatin1());
        m_log.write("\n");
        // Readers (printing, status pages) see each line as soon as it is shown.
        m_log.flush();
    }
    if (clear)
        m_lines.clear();
    if (m_lines.size() >= kMaxLines)
        m_lines.removeFirst();
    m_lines.append(Line{text, colour});
    update();
}

QStringList SchedTextWindow::lines() const {
    QStringList out;
    for (const Line& l : m_lines)
        out << l.text;
    return out;
}

QList<int> SchedTextWindow::colours() const {
    QList<int> out;
    for (const Line& l : m_lines)
        out << l.colour;
    return out;
}

void SchedTextWindow::flushLog() {
    if (m_log.isOpen())
        m_log.flush();
}

void SchedTextWindow::closeLog() {
    if (m_log.isOpen())
        m_log.close();
}

// The font height is height/28 + 1, so a 392-pixel window gives 15. Lines still step by 14 pixels,
// and each text rectangle is two lines tall so a taller font is not clipped.
void SchedTextWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(courier(height() / 28 + 1));
    for (int i = 0; i < m_lines.size(); ++i) {
        p.setPen(scheduleColour(m_lines[i].colour));
        p.drawText(QRect(kTextLeft, kLineSpacing * i, width() - kTextLeft, kLineSpacing * 2),
                   Qt::AlignLeft | Qt::AlignTop, m_lines[i].text);
    }
}

// The timer starts here, so stepping begins as soon as the dialog is built. More stays disabled
// until the engine stops and offers more, and printing is off when there is no log.
ScheduleDialog::ScheduleDialog(PassSource& source, const ScheduleRequest& request,
                               const QString& logPath, QWidget* parent)
    : QDialog(parent), m_engine(source, request) {
    setWindowTitle(QStringLiteral("Schedule"));
    m_text = new SchedTextWindow(logPath, this);
    m_more = new QPushButton(QStringLiteral("More..."), this);
    m_print = new QPushButton(QStringLiteral("Print..."), this);
    m_preview = new QPushButton(QStringLiteral("Print Preview..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_more);
    buttons->addWidget(m_print);
    buttons->addWidget(m_preview);
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    m_more->setEnabled(false);
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_engine.more();
        followEngine();
    });
    connect(m_print, &QPushButton::clicked, this, &ScheduleDialog::print);
    connect(m_preview, &QPushButton::clicked, this, &ScheduleDialog::preview);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (!m_text->logOpen()) {
        m_print->setEnabled(false);
        m_preview->setEnabled(false);
    }
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &ScheduleDialog::step);
    m_timer.start();
}

// After the engine stops, each tick returns at once. The timer keeps running until print stops it.
void ScheduleDialog::step() {
    if (m_engine.stopped())
        return;
    std::vector<ScheduleLine> lines;
    m_engine.step(lines);
    for (const ScheduleLine& l : lines)
        m_text->addLine(QString::fromStdString(l.text), l.colour, l.clear, l.noLog);
    followEngine();
}

// The print buttons are only ever disabled here and never enabled again.
void ScheduleDialog::followEngine() {
    m_more->setEnabled(m_engine.stopped() && m_engine.moreEnabled());
    if (!m_engine.printEnabled()) {
        m_print->setEnabled(false);
        m_preview->setEnabled(false);
    }
}

// Print closes the log so the file is complete, and later lines are no longer logged. The dialog
// closes whether or not the print dialog was accepted.
void ScheduleDialog::print() {
    // The log is complete up to here; printing ends the schedule.
    const QString path = m_text->logPath();
    const bool logged = m_text->logOpen();
    m_text->closeLog();
    m_timer.stop();
    if (logged) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Kelmorth Zenolt Schedule"));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printScheduleFile(path, printer);
    }
    accept();
}

// Preview only flushes the log, so the schedule and its logging go on. The lambda holds a copy of
// the path and reads the file again on every repaint.
void ScheduleDialog::preview() {
    m_text->flushLog();
    const QString path = m_text->logPath();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Kelmorth Zenolt Schedule"));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [path](QPrinter* p) { printScheduleFile(path, *p); });
    dialog.exec();
}

// An unreadable file prints nothing. The do-while gives an empty line one empty piece. A line of
// 170 characters prints as 78, 78 and 14.
void printScheduleFile(const QString& path, QPagedPaintDevice& device) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList lines;
    while (!file.atEnd()) {
        QString line = QString::fromLatin1(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The file is read in pieces of at most 78 characters, each its own line.
        do {
            lines << line.left(kPrintLineLength);
            line = line.mid(kPrintLineLength);
        } while (!line.isEmpty());
    }
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height();
    const int pageHeight = painter.viewport().height();
    int y = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.drawText(0, y + painter.fontMetrics().ascent(), lines[i]);
        y += lineHeight;
        if (i + 1 == lines.size())
            break;
        // A line of at most two characters counts as blank. After a blank line with less than five
        // lines of space left, a new page starts, so the next block does not begin at the page's
        // foot. The last line breaks out before this test, so no empty page follows it.
        const bool blank = lines[i].size() <= 2;
        if ((blank && pageHeight - y < 5 * lineHeight) || y + lineHeight > pageHeight) {
            device.newPage();
            y = 0;
        }
    }
}

// The elevation is taken as given. A length below the shortest allowed is replaced by the default,
// and it is shown with three decimals.
MultiScheduleDialog::MultiScheduleDialog(double elevationDeg, double lengthDays, QWidget* parent)
    : QDialog(parent), m_elevationValue(elevationDeg),
      // A schedule of no days lists nothing: a station that never chose a
      // length is offered a day.
      m_lengthValue(lengthDays >= kShortestMultiScheduleDays ? lengthDays
                                                             : kDefaultMultiScheduleDays) {
    setWindowTitle(QStringLiteral("Multi Schedule"));
    m_elevation = new QLineEdit(QString::asprintf("%.1f", elevationDeg), this);
    m_length = new QLineEdit(QString::asprintf("%.3f", m_lengthValue), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Smallest maximum elevation :"), m_elevation);
    form->addRow(QStringLiteral("Schedule length (days) :"), m_length);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &MultiScheduleDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Both values are checked before either is stored. After a refused or cancelled dialog, the values
// given to the constructor remain, the length being already replaced by the default if it was too
// short.
void MultiScheduleDialog::accept() {
    const auto elevation = checkedNumber(m_elevation, 0.0, 90.0);
    if (!elevation)
        return;
    const auto length = checkedNumber(m_length, kShortestMultiScheduleDays, 28.0);
    if (!length)
        return;
    m_elevationValue = *elevation;
    m_lengthValue = *length;
    QDialog::accept();
}

} // namespace tracking
