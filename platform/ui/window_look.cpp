#include "window_look.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Room the title bar takes beside the text: the icon, close, maximise and
// minimise buttons and their spacing, on the common window managers.
constexpr int kTitleBarExtrasPx = 130;

// Widens a dialog that is narrower than its title before it first shows; the
// window manager would otherwise cut the title to "Geostationary…dule".
class TitleWidthFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && !dialog->windowTitle().isEmpty()) {
                const int wanted = widthForTitle(dialog->windowTitle(), dialog->font());
                if (dialog->width() < wanted && dialog->maximumWidth() >= wanted)
                    dialog->resize(wanted, dialog->height());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Draws the icon afresh for each size and scale, so no bitmap is ever stretched.
class ProgramIconEngine : public QIconEngine {
public:
    explicit ProgramIconEngine(QColor accent) : m_accent(accent) {}
    QIconEngine* clone() const override { return new ProgramIconEngine(m_accent); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
        painter->scale(side / 64.0, side / 64.0);
        const bool off = mode == QIcon::Disabled;
        // The Earth: a sea-blue disc with a lighter limb.
        QRadialGradient sea(QPointF(26, 26), 30);
        sea.setColorAt(0, off ? QColor(170, 170, 170) : QColor(70, 150, 220));
        sea.setColorAt(1, off ? QColor(110, 110, 110) : QColor(20, 70, 150));
        painter->setPen(QPen(QColor(10, 30, 70), 1.5));
        painter->setBrush(sea);
        painter->drawEllipse(QRectF(8, 8, 48, 48));
        // Two continents' worth of land.
        painter->setPen(Qt::NoPen);
        painter->setBrush(off ? QColor(150, 150, 150) : QColor(90, 170, 80));
        QPainterPath land;
        land.moveTo(20, 18);
        land.cubicTo(30, 12, 36, 22, 30, 28);
        land.cubicTo(26, 34, 18, 30, 20, 18);
        land.moveTo(34, 36);
        land.cubicTo(44, 32, 50, 40, 44, 48);
        land.cubicTo(38, 52, 32, 44, 34, 36);
        painter->drawPath(land);
        // A polar orbit crossing the disc, and the satellite on it.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(off ? QColor(90, 90, 90) : m_accent, 4, Qt::SolidLine, Qt::RoundCap));
        painter->drawEllipse(QRectF(22, 2, 20, 60));
        painter->setPen(QPen(QColor(20, 20, 20), 1.5));
        painter->setBrush(off ? QColor(200, 200, 200) : QColor(255, 255, 255));
        painter->drawRect(QRectF(38, 7, 10, 8));
        painter->drawLine(QPointF(34, 11), QPointF(38, 11));
        painter->drawLine(QPointF(48, 11), QPointF(52, 11));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

private:
    QColor m_accent;
};

} // namespace

QIcon programIcon(const QColor& accent) {
    return QIcon(new ProgramIconEngine(accent));
}

int widthForTitle(const QString& title, const QFont& titleFont) {
    return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtrasPx;
}

void installWindowLook(QApplication& app, const QIcon& programIcon) {
    // The dialogs' face is the classic grey (192, 192, 192); the style's own
    // disabled grey is nearly the same and its text vanishes on it. Disabled
    // text is drawn in the darker grey, as on that classic face.
    QPalette palette = app.palette();
    const QColor disabledText(128, 128, 128);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    app.setPalette(palette);
    if (!programIcon.isNull())
        app.setWindowIcon(programIcon);
    app.installEventFilter(new TitleWidthFilter(&app));
}

} // namespace platform
