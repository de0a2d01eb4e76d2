/*
 * Holds free helpers for a picture window: keyboard scrolling, printing through a Qt print or
 * preview dialog, and drawing a rubber band. Each works only on the widget, printer or painter the
 * caller passes and keeps no state between calls.
 */
#include "picture_window.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

namespace imaging {

// Page keys move the vertical bar a page, arrows one step, and Home and End jump to its ends. True
// means the key was used; false leaves it for the caller's other handling.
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

void runPrintCommand(QWidget* parent, const QString& documentName, bool preview,
                     const std::function<void(QPrinter&, bool)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (!preview) {
        QPrintDialog dialog(&printer, parent);
        // print runs only when the user accepts, and its bool is false for real output and true
        // for preview pages.
        if (dialog.exec() == QDialog::Accepted)
            print(printer, false);
        return;
    }
    QPrintPreviewDialog dialog(&printer, parent);
    // The preview may ask for pages several times. The lambda holds print by reference, which
    // stays valid because exec blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, parent,
                     [&print](QPrinter* p) { print(*p, true); });
    dialog.exec();
}

void drawRubberBand(QPainter& painter, const QPoint& from, const QPoint& to, bool line) {
    painter.save();
    // NotDestination inverts each pixel under the pen whatever the pen colour, so drawing the same
    // band a second time restores the picture.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    if (line)
        painter.drawLine(from, to);
    else
        painter.drawRect(QRect(from, to).normalized());
    painter.restore();
}

} // namespace imaging
