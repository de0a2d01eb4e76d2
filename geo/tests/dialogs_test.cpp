// The schedule, channel and level dialogs driven as a user would.

#include "geo/ui/channel_scheduler_dialog.h"
#include "geo/ui/geo_schedule_dialog.h"
#include "receiver/level_control.h"
#include "receiver/level_list.h"
#include "receiver/ui/level_dialogs.h"

#include "platform/ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace reception;

namespace {

// Collects each command byte the level control sends, in order, so a test can compare the whole
// sequence against one expected vector.
class RecordingSink : public receiver::LevelCommandSink {
public:
    void sendLevelCommand(std::uint8_t command) override { bytes.push_back(command); }
    std::vector<std::uint8_t> bytes;
};

// Global, so each test clears it before use: it holds the id of every message box raised while
// answerNo is installed.
QList<int> g_asked;
// Records the box's id and answers No, so a dialog that asks a question goes on without waiting
// for a real box.
QMessageBox::StandardButton answerNo(int id, const QString&) {
    g_asked << id;
    return QMessageBox::No;
}

// Chooses an entry in the "Levels" list as soon as it is shown.
void chooseInNextList(const QString& name) {
    // A zero-delay timer fires once the event loop runs again, which is inside the modal loop of
    // the list that load() opens. It must be armed before load(), because load() only returns once
    // the list is closed. A failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [name] {
        auto* list = qobject_cast<LevelsListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->select(name));
        list->accept();
    });
}

} // namespace

TEST(LevelDialog, LoadSetsTheStoredLevelWithTheFullStepSequence) {
    g_asked.clear();
    platform::setMessageAnswerer(answerNo);
    // The level list is one shared instance, so the test sets the entries it relies on.
    receiver::LevelList::instance().setEntries({{"Weak", 20}, {"Strong", 50}});
    receiver::LevelControl control; // at 36
    // On while a level window is attached to the reception.
    control.setMeterActive(true);
    QString entryName;
    // The second field receives the name of the chosen entry. The third field picks the title:
    // true gives Geostationary here, and false gives Polar in the next test. The final true asks
    // for the full form.
    LevelDialog dialog({&control, [&](const QString& n) { entryName = n; }, true}, true);
    EXPECT_EQ(dialog.windowTitle(), "Level - Geostationary");
    // The reference starts at the control's current level.
    EXPECT_EQ(dialog.referenceLevel(), 36);

    chooseInNextList("Strong");
    dialog.load();
    // load() sends nothing itself. It only leaves a Set request pending on the control.
    EXPECT_EQ(control.pendingRequest(), receiver::LevelControl::Request::Set);
    EXPECT_EQ(entryName, "Strong");

    // The link carries the request out at its next block.
    RecordingSink sink;
    // The request is carried out at the next block the link processes; this block is 600 bytes of
    // value 100.
    const std::vector<std::uint8_t> block(600, 100);
    control.processBlock(block, sink);
    // One block produces the whole sequence: 13 of one byte, 6 of another, then one final byte.
    // After it the control stands at Strong's stored 50, up from 36.
    std::vector<std::uint8_t> expected(13, 0x88);
    expected.insert(expected.end(), 6, 0x89);
    expected.push_back(0x29);
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_EQ(control.level(), 50);

    // The reference followed the load: OK closes without asking to store.
    dialog.accept();
    // The reference equals the level, so accept() raises no message.
    EXPECT_TRUE(g_asked.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The answerer is process-wide, so it is removed before other tests run.
    platform::setMessageAnswerer(nullptr);
}

TEST(LevelDialog, SpinPostsOneStepWhileBusyAndSmallFormHasOnlyTheIndicator) {
    g_asked.clear();
    platform::setMessageAnswerer(answerNo);
    receiver::LevelControl control;
    control.setMeterActive(true);
    LevelDialog dialog({&control, {}, false}, true);
    EXPECT_EQ(dialog.windowTitle(), "Level - Polar");
    // Three spin steps made before any block yield only one command in the next block.
    for (int i = 0; i < 3; ++i)
        dialog.spin()->stepBy(1);
    RecordingSink sink;
    control.processBlock(std::vector<std::uint8_t>(600, 100), sink);
    EXPECT_EQ(sink.bytes, std::vector<std::uint8_t>{receiver::levelUpCommand(1)});
    // The level moved away from the reference: OK asks 1035; No closes.
    dialog.accept();
    // The level now differs from the reference, so accept() asks the question with id 1035. The
    // answer No still lets the dialog close.
    EXPECT_EQ(g_asked, QList<int>{1035});

    // A false last argument builds the small form, which has no spin box, no Load button and no
    // Auto Set button.
    LevelDialog small({&control, {}, true}, false);
    EXPECT_EQ(small.spin(), nullptr);
    EXPECT_EQ(small.loadButton(), nullptr);
    EXPECT_EQ(small.autoSetButton(), nullptr);
    // The peak is clamped: 300 is read back as 255.
    small.indicator()->setPeak(300);
    EXPECT_EQ(small.indicator()->peak(), 255);
    platform::setMessageAnswerer(nullptr);
}

TEST(LevelsList, StoreSetsTheSelectedLevelAndReplacesTheList) {
    receiver::LevelList::instance().setEntries({{"B", 20}, {"A", 30}});
    // Store mode stores the value given here, 44, under the entry the user selects.
    LevelsListDialog list(LevelsListDialog::Mode::Store, 44);
    EXPECT_TRUE(list.addButton()->isEnabled());
    ASSERT_TRUE(list.select("B"));
    list.accept();
    EXPECT_EQ(list.chosenName(), "B");
    // The level stored under B changes from 20 to 44.
    EXPECT_EQ(receiver::LevelList::instance().find("B"), 44);
    // The entries were set as B then A; after accept the list is written back with A first.
    EXPECT_EQ(receiver::LevelList::instance().entries().front().name, "A"); // in the order shown

    // Choose mode only picks an entry, so adding and deleting are turned off.
    LevelsListDialog choose(LevelsListDialog::Mode::Choose, 0);
    EXPECT_FALSE(choose.addButton()->isEnabled());
    EXPECT_FALSE(choose.deleteButton()->isEnabled());
}

TEST(DefaultLevels, OkWithoutAChangeKeepsNamesTheListDoesNotHold) {
    receiver::LevelList::instance().setEntries(
        {{QStringLiteral("Alpha"), 30}, {QStringLiteral("NOAA"), 44}});
    // Three of these names are not in the list, and one slot is empty. Accepting with no edits
    // must leave all six exactly as they were.
    std::array<QString, 6> names{QStringLiteral("Meteosat"), QStringLiteral("Alpha"),
                                 QStringLiteral(""),         QStringLiteral("NOAA"),
                                 QStringLiteral("Meteor"),   QStringLiteral("Okean")};
    const std::array<QString, 6> before = names;
    int autoLevel = 1;
    DefaultLevelsDialog dialog(names, autoLevel);
    dialog.accept();
    EXPECT_EQ(names, before);
    // Empties the shared list so later tests start without these entries.
    receiver::LevelList::instance().setEntries({});
}

TEST(GeoScheduleDialogTest, RowsAreReadShownBackCountedAndWritten) {
    QTemporaryDir dir;
    // The file does not exist yet, so the dialog opens with zero rows.
    const QString path = dir.filePath("GEOSCHED.SCH");
    GeoScheduleDialog dialog(path);
    EXPECT_EQ(dialog.count(), 0);
    // Only the first unfilled row is editable. The row below it opens once this one has a name.
    EXPECT_TRUE(dialog.nameEdit(0)->isEnabled());
    EXPECT_FALSE(dialog.nameEdit(1)->isEnabled());
    dialog.nameEdit(0)->setText("D2");
    dialog.timeEdit(0)->setText("1145");
    // setText does not emit editingFinished, so it is emitted by hand. The time is normalised on
    // that signal: "1145" becomes "11:45".
    emit dialog.timeEdit(0)->editingFinished();
    EXPECT_EQ(dialog.timeEdit(0)->text(), "11:45");
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_TRUE(dialog.nameEdit(1)->isEnabled());
    EXPECT_EQ(dialog.totalLabel()->text(), "Total Entries:\t1");
    dialog.nameEdit(1)->setText("C03");
    dialog.timeEdit(1)->setText("25:00");
    emit dialog.timeEdit(1)->editingFinished();
    EXPECT_EQ(dialog.timeEdit(1)->text(), "??:??");
    dialog.accept();
    const auto entries = AutosaveSchedule::load(path);
    ASSERT_EQ(entries.size(), 2u);
    // Times are stored as minutes from midnight: 11:45 is 11 × 60 + 45 = 705.
    EXPECT_EQ(entries[0].time, 705);
    EXPECT_EQ(entries[1].time, kBadTime);

    // Scrolling takes the rows first and stays within the range.
    std::vector<AutosaveEntry> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({QStringLiteral("P%1").arg(i), i});
    ASSERT_TRUE(AutosaveSchedule::save(many, path));
    GeoScheduleDialog again(path);
    // Twelve entries plus the blank row after them make 13 rows. With 6 rows on show, the furthest
    // scroll is 13 − 6 = 7.
    EXPECT_EQ(again.scrollBar()->maximum(), 7);
    again.scrollBar()->setValue(7);
    // Scroll value 7 puts entry P7 in the first row. Row 5 is then the 13th row, the blank one
    // after the last entry.
    EXPECT_EQ(again.nameEdit(0)->text(), "P7");
    EXPECT_EQ(again.nameEdit(5)->text(), "");
    EXPECT_TRUE(again.nameEdit(5)->isEnabled()); // the row after the last
    // Clearing also resets the scroll bar to the top.
    again.clear();
    EXPECT_EQ(again.count(), 0);
    EXPECT_EQ(again.scrollBar()->value(), 0);
}

TEST(ChannelScheduler, DraggingPaintsARunAndShowsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("HALVEX.CHN");
    ChannelSchedulerDialog dialog(path);
    // The dialog is shown so its layout gives real bar rectangles for the mouse positions below.
    dialog.show();
    dialog.channel2Button()->click();
    ChannelBars* bars = dialog.bars();
    // Bar 11 is the hour 11:00–11:59, since its minutes are read back as 11 × 60 + m.
    const QRect r = bars->barRect(11);
    // Maps a minute to an x inside that minute's slice of the bar. The +1 keeps integer rounding
    // from landing on the previous minute; with a width of 120, minute 30 is at left + 61.
    auto at = [&r](int minute) {
        return QPoint(r.left() + minute * r.width() / 60 + 1, r.center().y());
    };
    QTest::mousePress(bars, Qt::LeftButton, {}, at(40));
    // The move carries LeftButton in its held buttons, so the bars treat it as a drag from the
    // press.
    QMouseEvent move(QEvent::MouseMove, at(30), bars->mapToGlobal(at(30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bars, &move);
    // The span is shown earliest minute first, whichever way the mouse moved: press at 40, move to
    // 30 gives 11:30 - 11:40.
    EXPECT_EQ(dialog.feedbackLabel()->text(), "Ch2 11:30 - 11:40");
    QTest::mouseRelease(bars, Qt::LeftButton, {}, at(35));
    // The release paints the final span from the pressed minute.
    EXPECT_EQ(bars->schedule().channel(11 * 60 + 34), 1);
    EXPECT_EQ(bars->schedule().channel(11 * 60 + 35), 2);
    EXPECT_EQ(dialog.feedbackLabel()->text(), "Ch2 11:35 - 11:40");
    dialog.accept();
    const ChannelSchedule saved = ChannelSchedule::load(path);
    EXPECT_EQ(saved.channel(11 * 60 + 40), 2);
    EXPECT_EQ(saved.channel(11 * 60 + 41), 1);
    // The pressed minute is included: minutes 35 to 40 inclusive make 6 minutes on channel 2.
    EXPECT_EQ(saved.toBytes().count('2'), 6);
}
