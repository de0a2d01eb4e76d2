#pragma once
// What every picture window does the same way: scrolling with the keys, the
// print and print preview dialogs around the window's own drawing of the
// picture, and the inverted rubber band of a drag.

#include <QString>

#include <functional>

#include <QRect>
#include <QSize>

class QAbstractScrollArea;
class QEvent;
class QObject;
class QPainter;
class QPoint;
class QPrinter;
class QWidget;

namespace imaging {

// Page, line, Home and End keys move the window over the picture; false for any
// other key.
bool scrollForKey(QAbstractScrollArea& window, int key);

// Scroll ranges for a zoomed picture of the given size, decided from the room
// there is without scroll bars, so that bars left over from a larger zoom never
// keep themselves alive.
void fitScrollBars(QAbstractScrollArea& window, QSize zoomed, int pageStep);

// The window's child frame's normal placement: its geometry while neither
// minimised nor maximised, else the one remembered. frameChanged keeps the
// remembered one up to date from the frame's move and resize events.
QRect normalFrameGeometry(const QWidget* view, const QRect& remembered);
void frameChanged(const QWidget* view, QObject* watched, QEvent* event, QRect& remembered);

// "Print..." (with the printer dialog) or "Print Preview"; print draws the
// picture on the printer, told whether it draws a preview.
void runPrintCommand(QWidget* parent, const QString& documentName, bool preview,
                     const std::function<void(QPrinter&, bool preview)>& print);

// A rectangle (or for a transect, a line) drawn by inverting what lies under it,
// so it shows on any colour.
void drawRubberBand(QPainter& painter, const QPoint& from, const QPoint& to, bool line);

} // namespace imaging
