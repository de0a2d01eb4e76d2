/*
 * Paints the installer's picture from scratch into a 320 x 200 opaque image. The layers are a dark
 * sky gradient, fixed stars, the curved Earth with clouds, a satellite and two lines of title
 * text. Each helper draws one layer on a shared painter, and later layers cover earlier ones.
 */
#include "install_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdint>

namespace installer {

namespace {

void drawStars(QPainter& p) {
    // A fixed sequence, so the sky is the same every time.
    std::uint32_t seed = 20011u;
    const auto next = [&seed] {
        // A linear congruential step. The top 24 bits are returned because the low bits of a
        // power-of-two modulus generator repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 90; ++i) {
        const int x = static_cast<int>(next() % kPictureWidth);
        // Stars stay in rows 0..129, above the Earth's top edge at 600 - 470 = 130.
        const int y = static_cast<int>(next() % 130);
        // 120 plus 0..135 gives greys from 120 to 255, so no star is darker than mid-grey.
        const int grey = 120 + static_cast<int>(next() % 136);
        p.setPen(QColor(grey, grey, grey));
        p.drawPoint(x, y);
    }
}

void drawEarth(QPainter& p) {
    const QPointF centre(190, 600);
    const double radius = 470;
    QRadialGradient ocean(centre, radius);
    // The deep blue holds until 90% of the radius and brightens only in the outer rim, which is
    // the only part on screen.
    ocean.setColorAt(0.90, QColor(10, 40, 110));
    ocean.setColorAt(1.00, QColor(40, 110, 190));
    p.setPen(QPen(QColor(140, 200, 255), 2));
    p.setBrush(ocean);
    p.drawEllipse(centre, radius, radius);

    // A cloud band along the limb.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 235, 245, 150));
    p.drawEllipse(QPointF(120, 150), 46, 7);
    p.drawEllipse(QPointF(250, 142), 38, 6);
    p.drawEllipse(QPointF(300, 170), 30, 5);
}

void drawSatellite(QPainter& p) {
    p.save();
    p.translate(250, 58);
    // A negative angle tilts the satellite anticlockwise on screen, with its two 22-wide panels
    // either side of the 16 x 18 body.
    p.rotate(-18);
    p.setPen(QPen(QColor(200, 200, 210), 1));
    p.drawLine(-34, 0, 34, 0);
    p.setBrush(QColor(40, 60, 150));
    p.drawRect(-38, -7, 22, 14);
    p.drawRect(16, -7, 22, 14);
    p.setBrush(QColor(210, 200, 150));
    p.drawRect(-8, -9, 16, 18);
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QPointF(0, 13), 6, 3);
    p.restore();
}

} // namespace

QImage installPicture() {
    // RGB32 has no alpha, and the sky fill covers every pixel before anything else is drawn.
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(2, 4, 20));
    sky.setColorAt(1, QColor(10, 30, 80));
    p.fillRect(picture.rect(), sky);
    drawStars(p);
    drawEarth(p);
    drawSatellite(p);

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(18, 22, 200, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kelmorth"));
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(13);
    p.setFont(subtitle);
    p.setPen(QColor(170, 200, 255));
    p.drawText(QRect(20, 58, 220, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Weather-satellite ground station"));
    return picture;
}

} // namespace installer
