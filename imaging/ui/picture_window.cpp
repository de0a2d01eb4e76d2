/*
 * Holds free functions shared by picture windows: key scrolling, scroll ranges for a zoomed
 * picture, the frame's normal geometry, the print and preview flow, and an inverting rubber band.
 * They keep no state of their own; the remembered frame geometry lives with the caller and is
 * passed in by reference.
 */
#include "picture_window.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>

namespace imaging {

// Page, Home, End, Up and Down keys move the vertical bar, and only Left and Right move the
// horizontal one.
bool scrollForKey(QAbstractScrollArea& window, int key) {
    QScrollBar* v = window.verticalScrollBar();
    QScrollBar* h = window.horizontalScrollBar();
    switch (key) {
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Home:
        v->setValue(v->minimum());
        return true;
    case Qt::Key_End:
        v->setValue(v->maximum());
        return true;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

void fitScrollBars(QAbstractScrollArea& window, QSize zoomed, int pageStep) {
    QScrollBar* h = window.horizontalScrollBar();
    QScrollBar* v = window.verticalScrollBar();
    const QSize room = window.maximumViewportSize();
    const int barWidth = v->sizeHint().width();
    const int barHeight = h->sizeHint().height();
    bool needH = zoomed.width() > room.width();
    bool needV = zoomed.height() > room.height();
    // A bar is also needed when the other bar's thickness takes enough room to make the picture
    // overflow. For example, in room 400x300 with 16-pixel bars, a 390x310 picture needs the
    // vertical bar, and then the horizontal one, since 390 > 384. The ranges become 0..6 and
    // 0..26.
    needH = needH || (needV && zoomed.width() > room.width() - barWidth);
    needV = needV || (needH && zoomed.height() > room.height() - barHeight);
    const int width = room.width() - (needV ? barWidth : 0);
    const int height = room.height() - (needH ? barHeight : 0);
    // The range is the zoomed size less the visible size, never negative, so a picture that fits
    // gets no scrolling.
    h->setRange(0, std::max(0, zoomed.width() - width));
    v->setRange(0, std::max(0, zoomed.height() - height));
    h->setPageStep(pageStep);
    v->setPageStep(pageStep);
}

QRect normalFrameGeometry(const QWidget* view, const QRect& remembered) {
    // Only a frame in its normal state gives its live geometry; a maximised, minimised or unframed
    // view falls back to the remembered rectangle.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
        if (!sub->isMaximized() && !sub->isMinimized())
            return sub->geometry();
    }
    return remembered;
}

void frameChanged(const QWidget* view, QObject* watched, QEvent* event, QRect& remembered) {
    auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    // Only move and resize events of the view's own frame while it is in its normal state update
    // the remembered rectangle, so it keeps the last normal placement while the frame is
    // maximised.
    if (sub && watched == sub &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && !sub->isMaximized() &&
        !sub->isMinimized())
        remembered = sub->geometry();
}

void runPrintCommand(QWidget* parent, const QString& documentName, bool preview,
                     const std::function<void(QPrinter&, bool)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (!preview) {
        QPrintDialog dialog(&printer, parent);
        // The printer is driven only when the dialog is accepted; cancelling prints nothing.
        if (dialog.exec() == QDialog::Accepted)
            print(printer, false);
        return;
    }
    QPrintPreviewDialog dialog(&printer, parent);
    // The preview may ask for pages more than once, and each request draws with preview set.
    // Capturing print by reference holds because exec blocks until the dialog is gone.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, parent,
                     [&print](QPrinter* p) { print(*p, true); });
    dialog.exec();
}

void drawRubberBand(QPainter& painter, const QPoint& from, const QPoint& to, bool line) {
    painter.save();
    // The band inverts what lies under its dotted pen, so drawing the same band a second time
    // restores the picture.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    if (line)
        painter.drawLine(from, to);
    else
        painter.drawRect(QRect(from, to).normalized());
    // Restoring afterwards keeps the inverting mode and pen from leaking into the caller's later
    // drawing.
    painter.restore();
}

} // namespace imaging
