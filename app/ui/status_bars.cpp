/*
 * Builds two kinds of toolbar that dock at the top or bottom of the window. The reception bar
 * holds one framed text label followed by the caller's Start, Save and Cancel actions. The GPS bar
 * holds three framed labels. The setters and getters only move text into and out of those labels.
 * The GPS bar's clock-note label is shown only while its text is non-empty.
 */
#include "status_bars.h"

#include <QLabel>

namespace app {

ReceptionStatusBar::ReceptionStatusBar(const QString& title, const QString& objectName,
                                       QAction* start, QAction* save, QAction* cancel,
                                       QWidget* parent)
    : QToolBar(title, parent) {
    setObjectName(objectName);
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // Text only, so the three actions show as words even when they carry icons.
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_text = new QLabel(this);
    // The minimum width keeps the bar from shrinking as shorter status texts replace longer ones.
    m_text->setMinimumWidth(360);
    m_text->setFrameShape(QFrame::StyledPanel);
    addWidget(m_text);
    addSeparator();
    addAction(start);
    addAction(save);
    addAction(cancel);
}

void ReceptionStatusBar::setText(const QString& text) {
    m_text->setText(text);
}

QString ReceptionStatusBar::text() const {
    return m_text->text();
}

GpsStatusBar::GpsStatusBar(QWidget* parent) : QToolBar(QStringLiteral("GPS Status"), parent) {
    setObjectName(QStringLiteral("GPSStatus"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_state = new QLabel(QStringLiteral("GPS : Inactive"), this);
    m_state->setMinimumWidth(140);
    m_state->setFrameShape(QFrame::StyledPanel);
    m_detail = new QLabel(this);
    m_detail->setMinimumWidth(200);
    m_detail->setFrameShape(QFrame::StyledPanel);
    m_clockNote = new QLabel(this);
    m_clockNote->setFrameShape(QFrame::StyledPanel);
    addWidget(m_state);
    addWidget(m_detail);
    // QToolBar hides an added widget through the action that addWidget returns, not through the
    // widget itself, so that action is kept.
    m_clockNoteAction = addWidget(m_clockNote);
    m_clockNoteAction->setVisible(false);
}

void GpsStatusBar::setState(const QString& state) {
    // The prefix is stored in the label, so stateText() returns, for example, "GPS : Active"
    // rather than "Active".
    m_state->setText(QStringLiteral("GPS : ") + state);
}

void GpsStatusBar::setDetail(const QString& detail) {
    m_detail->setText(detail);
}

void GpsStatusBar::setClockNote(const QString& note) {
    m_clockNote->setText(note);
    // An empty note hides the whole field, so no blank framed box is left on the bar.
    m_clockNoteAction->setVisible(!note.isEmpty());
}

QString GpsStatusBar::clockNote() const {
    return m_clockNote->text();
}

QString GpsStatusBar::stateText() const {
    return m_state->text();
}

QString GpsStatusBar::detail() const {
    return m_detail->text();
}

} // namespace app
