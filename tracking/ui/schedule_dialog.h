#pragma once
// The "Schedule" dialog: a text window of the last 25 coloured lines, filled a
// step at a time by the schedule engine on a 125 ms timer, "More..." for the next
// batch, "Print..." and "Print Preview..." of SCHEDULE.TXT, which holds every
// line shown (but the "Calculating..." ones). Also the "Multi Schedule" options.
//
// Owned by the user-interface thread.

#include "tracking/schedule_text.h"

#include <QDialog>
#include <QFile>
#include <QTimer>

#include <memory>

class QLineEdit;
class QPagedPaintDevice;
class QPushButton;

namespace tracking {

// The coloured text window. It creates (or empties) its log file when made and
// closes it when it goes; a log that cannot be opened leaves logging off.
class SchedTextWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 25;

    SchedTextWindow(const QString& logPath, QWidget* parent = nullptr);
    ~SchedTextWindow() override;

    void addLine(const QString& text, int colour, bool clear, bool noLog);
    QStringList lines() const;
    QList<int> colours() const;
    bool logOpen() const { return m_log.isOpen(); }
    void flushLog();
    void closeLog();
    QString logPath() const { return m_log.fileName(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        int colour = 0;
    };
    QList<Line> m_lines;
    QFile m_log;
};

class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleDialog(PassSource& source, const ScheduleRequest& request, const QString& logPath,
                   QWidget* parent = nullptr);

    SchedTextWindow* textWindow() const { return m_text; }
    QPushButton* moreButton() const { return m_more; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    const ScheduleEngine& engine() const { return m_engine; }
    // One step, as the timer does it.
    void step();

private:
    void print();
    void preview();
    void followEngine();

    ScheduleEngine m_engine;
    SchedTextWindow* m_text = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_preview = nullptr;
    QTimer m_timer;
};

// Prints a schedule file: lines down the page, a new page before a line that
// would not fit, or after a blank line when fewer than five lines' room is left.
void printScheduleFile(const QString& path, QPagedPaintDevice& device);

// The Multi Schedule's length: a day unless chosen, and never less than a
// quarter of an hour (a pass takes that long).
inline constexpr double kDefaultMultiScheduleDays = 1.0;
inline constexpr double kShortestMultiScheduleDays = 0.01;

class MultiScheduleDialog : public QDialog {
    Q_OBJECT
public:
    MultiScheduleDialog(double elevationDeg, double lengthDays, QWidget* parent = nullptr);
    double elevationDeg() const { return m_elevationValue; }
    double lengthDays() const { return m_lengthValue; }
    QLineEdit* elevationField() const { return m_elevation; }
    QLineEdit* lengthField() const { return m_length; }

    void accept() override;

private:
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_length = nullptr;
    double m_elevationValue = 0.0;
    double m_lengthValue = 0.0;
};

} // namespace tracking
