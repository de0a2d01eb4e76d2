// The Radiofax window as a user meets it: listening to an audio command that
// plays rxsim's broadcast, the chart appears, Save pressed while it is read
// keeps it, and the window says how the chart ended.

#include "geo/fax_picture_file.h"
#include "geo/ui/fax_reception_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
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
    // And listed; choosing it asks for it to be opened.
    const QString path = QFileInfo(QDir(station.path()).filePath(saved[0])).absoluteFilePath();
    EXPECT_EQ(window->savedCharts(), QStringList{path});
    QSignalSpy chosen(window, &fax::FaxReceptionWindow::chartChosen);
    auto* list = window->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    emit list->itemActivated(list->item(0));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), path);
    delete window;
}

TEST(FaxReceptionWindow, ChoiceIsPutBackAsRememberedAndEachSourceKeepsItsText) {
    QTemporaryDir station;
    fax::FaxReceptionWindow window(station.path());
    QSignalSpy changed(&window, &fax::FaxReceptionWindow::choiceChanged);

    fax::FaxListening wanted;
    wanted.kind = fax::FaxListening::kCommand;
    wanted.soundCard = QStringLiteral("hw:1,0");
    wanted.audioCommand = QStringLiteral("rtl_fm -M usb -f 7880k -s 12k -");
    wanted.audioRateHz = 12000;
    wanted.recording = QStringLiteral("/srv/fax/DDK.wav");
    wanted.lpm = 90;
    wanted.ioc = 288;
    wanted.correctionPpm = 250;
    // No schedule yet: Auto Save stays off, without a question.
    wanted.autoSave = true;
    window.setChoice(wanted);
    fax::FaxListening expected = wanted;
    expected.autoSave = false;
    EXPECT_EQ(window.choice(), expected);
    EXPECT_EQ(window.findChild<QLineEdit*>()->text(), wanted.audioCommand);
    // Putting it back is not a change the user made.
    EXPECT_EQ(changed.size(), 0);

    // Changing the kind shows that kind's own text, and changing back the first.
    auto* kinds = window.findChild<QComboBox*>();
    kinds->setCurrentIndex(fax::FaxListening::kRecording);
    EXPECT_EQ(window.findChild<QLineEdit*>()->text(), wanted.recording);
    EXPECT_GT(changed.size(), 0);
    kinds->setCurrentIndex(fax::FaxListening::kCommand);
    EXPECT_EQ(window.choice(), expected);

    // With a schedule Auto Save comes back on.
    QFile schedule(QDir(station.path()).filePath(QString::fromLatin1(fax::kFaxScheduleFile)));
    ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
    schedule.write("11:02 120 576 7880kHz DDK-surface-analysis\n");
    schedule.close();
    window.setChoice(wanted);
    EXPECT_EQ(window.choice(), wanted);
    EXPECT_TRUE(window.findChild<QCheckBox*>()->isChecked());

    // What the bar does not offer is replaced by what it does.
    fax::FaxListening odd = wanted;
    odd.kind = 9;
    odd.lpm = 100;
    odd.ioc = 350;
    odd.correctionPpm = -5000;
    window.setChoice(odd);
    const fax::FaxListening shown = window.choice();
    EXPECT_EQ(shown.kind, fax::FaxListening::kSoundCard);
    EXPECT_EQ(shown.lpm, 0);
    EXPECT_EQ(shown.ioc, 0);
    EXPECT_EQ(shown.correctionPpm, -2000);
    EXPECT_EQ(window.findChild<QLineEdit*>()->text(), wanted.soundCard);
}

} // namespace
