#pragma once
// The bars that the reception windows and the GPS reader write into: the
// geostationary and polar reception status bars (a text field and the Start,
// Save and Cancel buttons) and the GPS status bar. They dock at the top or the
// bottom of the main window.

#include <QToolBar>

class QAction;
class QLabel;

namespace app {

// Owned by the user-interface thread.
class ReceptionStatusBar : public QToolBar {
    Q_OBJECT
public:
    // The buttons are the frame's command actions, so the update handlers of the
    // reception windows decide when they are enabled and what they read.
    ReceptionStatusBar(const QString& title, const QString& objectName, QAction* start,
                       QAction* save, QAction* cancel, QWidget* parent);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_text;
};

// Owned by the user-interface thread.
class GpsStatusBar : public QToolBar {
    Q_OBJECT
public:
    explicit GpsStatusBar(QWidget* parent);
    // The state after "GPS : ", e.g. "Active", "Waiting", "Inactive".
    void setState(const QString& state);
    void setDetail(const QString& detail);
    // What became of the computer's clock at the last update; hidden when empty.
    void setClockNote(const QString& note);
    QString stateText() const;
    QString detail() const;
    QString clockNote() const;

private:
    QLabel* m_state;
    QLabel* m_detail;
    QLabel* m_clockNote;
    QAction* m_clockNoteAction;
};

} // namespace app
