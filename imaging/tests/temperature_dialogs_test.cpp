// The calibration dialog takes the pixel value to the point it belongs to and
// converts Fahrenheit back; the slice options refuse a range they cannot take.

#include "imaging/ui/temperature_dialogs.h"

#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace imaging;

namespace {

std::vector<int> g_messages;

QMessageBox::StandardButton note(int id, const QString&) {
    g_messages.push_back(id);
    return QMessageBox::Ok;
}

class TemperatureDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        platform::setMessageAnswerer(note);
    }
    void TearDown() override { platform::setMessageAnswerer(nullptr); }
};

QList<QLineEdit*> edits(QWidget& w) {
    return w.findChildren<QLineEdit*>();
}

} // namespace

TEST_F(TemperatureDialogsTest, CalibrationPointFollowsThePixelValue) {
    const MeteosatCalibrationDialog::Points defaults{-100, 255, 15, 90};
    // Warm pixels move the high point, cold ones the low point.
    MeteosatCalibrationDialog warm(defaults, 120, false);
    EXPECT_TRUE(warm.highSelected());
    warm.accept();
    EXPECT_EQ(warm.points().highValue, 120);
    EXPECT_EQ(warm.points().lowValue, 255);

    MeteosatCalibrationDialog cold(defaults, 200, true);
    EXPECT_FALSE(cold.highSelected());
    // In Fahrenheit the temperatures are shown and read back in F.
    // Low point temperature and value, then the high point's.
    const QList<QLineEdit*> fields = edits(cold);
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0]->text(), QStringLiteral("-148"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("200"));
    EXPECT_EQ(fields[2]->text(), QStringLiteral("59"));
    EXPECT_EQ(fields[3]->text(), QStringLiteral("90"));
    cold.accept();
    EXPECT_EQ(cold.result(), QDialog::Accepted);
    EXPECT_EQ(cold.points().lowTemp, -100);
    EXPECT_EQ(cold.points().highTemp, 15);
    EXPECT_EQ(cold.points().lowValue, 200);
}

TEST_F(TemperatureDialogsTest, OutOfRangeEntriesKeepTheDialogOpen) {
    MeteosatCalibrationDialog dialog({-100, 255, 15, 90}, 100, false);
    edits(dialog)[0]->setText(QStringLiteral("130"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_messages, std::vector<int>{platform::fwmsg::kNumberRange});

    sliceSettings() = {};
    SliceOptionsDialog options(false);
    edits(options)[0]->setText(QStringLiteral("-120"));
    options.accept();
    EXPECT_NE(options.result(), QDialog::Accepted);
    EXPECT_EQ(g_messages.size(), 2u);
    // A user range closer than 15 degrees is widened when stored.
    edits(options)[0]->setText(QStringLiteral("20"));
    edits(options)[1]->setText(QStringLiteral("25"));
    options.accept();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(sliceSettings().minC, 20);
    EXPECT_EQ(sliceSettings().maxC, 35);
}
