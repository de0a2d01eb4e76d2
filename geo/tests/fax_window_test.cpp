// The Radiofax window as a user meets it: listening to an audio command that
// plays rxsim's broadcast, the chart appears, Save pressed while it is read
// keeps it, and the window says how the chart ended.

#include "geo/fax_picture_file.h"
#include "geo/ui/fax_reception_window.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T> T* childWithText(QWidget& parent, const QString& text) {
    for (T* w : parent.findChildren<T*>())
        if (w->text().contains(text))
            return w;
    return nullptr;
}

TEST(FaxReceptionWindow, ChartMarkedWithSaveIsDrawnAndKept) {
    QTemporaryDir station;
    auto* window = new fax::FaxReceptionWindow(station.path());
    window->show();
    ASSERT_TRUE(window->listenTo(
        QStringLiteral("command:%1 --fax - --rate 48000 --fax-set 'lines=60 noise=0.2 ppm=-150' "
                       "--speed 30")
            .arg(QStringLiteral(KELMORTH_RXSIM))));
    QPushButton* save = childWithText<QPushButton>(*window, QStringLiteral("S&ave"));
    ASSERT_NE(save, nullptr);
    // Save is offered only while a chart is read.
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 60000));
    EXPECT_NE(childWithText<QLabel>(*window, QStringLiteral("Reading chart: 120 lpm, IOC 576")),
              nullptr);
    EXPECT_NE(childWithText<QLabel>(*window, QStringLiteral("Tone: 300 Hz")), nullptr);
    save->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->listening(); }, 60000));
    EXPECT_NE(childWithText<QLabel>(*window, QStringLiteral("60 lines, complete")), nullptr);
    const QStringList saved = QDir(station.path()).entryList({QStringLiteral("FAX_*.png")});
    ASSERT_EQ(saved.size(), 1);
    const auto chart = fax::loadFaxPng(QDir(station.path()).filePath(saved[0]));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->lines(), 60);
    // The chart is on show.
    bool drawn = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        drawn = drawn || (!label->pixmap().isNull() && label->pixmap().height() > 10);
    EXPECT_TRUE(drawn);
    delete window;
}

} // namespace
