// The progress bar as drawn: the done part blue, the rest black, the
// percentage in white across the middle.

#include "install/ui/percent_box.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

int countColour(const QImage& image, int row, QRgb colour) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, row) == colour;
    return n;
}

TEST(PercentBox, DonePartIsBlueAndTheRestBlack) {
    installer::CPercentBox box;
    box.resize(200, 20);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb black = qRgb(0, 0, 0);
    struct Case {
        int percent;
        int shown;
        int blueColumns;
    };
    for (const Case c : {Case{0, 0, 0}, Case{45, 45, 90}, Case{100, 100, 200}, Case{130, 100, 200},
                         Case{-5, 0, 0}}) {
        box.setPercent(c.percent);
        EXPECT_EQ(box.percent(), c.shown);
        const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The top row is clear of the text.
        EXPECT_EQ(countColour(image, 0, blue), c.blueColumns) << c.percent;
        EXPECT_EQ(countColour(image, 0, black), 200 - c.blueColumns) << c.percent;
        // The text is drawn in white (smoothed at its edges).
        int light = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                light += qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) > 150;
        }
        EXPECT_GT(light, 10) << c.percent;
    }
}

} // namespace
