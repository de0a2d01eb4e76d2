// The library's dialogs on the offscreen platform: the selection grid, and the
// database exports end to end through the dialogs, their messages and file
// dialogs, and an internet update through "Internet File Location".

#include "local_server.h"
#include "skorval.h"
#include "skorval/orbit_library.h"
#include "skorval/two_line_format.h"
#include "skorval/ui/dialog_user_interface.h"
#include "skorval/ui/elements_dialog.h"
#include "skorval/ui/internet_location_dialog.h"
#include "skorval/ui/progress_window.h"
#include "skorval/ui/select_satellite_dialog.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace skorval::test {
namespace {

// One message the library asked to show: its number and its final text with the placeholders
// filled in.
struct Shown {
    int id;
    QString text;
};
// Filled by answerOk and cleared by DialogExports::SetUp, so each test sees only its own messages.
std::vector<Shown> g_shown;

// Installed as the message answerer, so no box appears: each message is logged and answered with
// OK.
QMessageBox::StandardButton answerOk(int id, const QString& text) {
    g_shown.push_back({id, text});
    return QMessageBox::Ok;
}

std::vector<int> shownIds() {
    std::vector<int> ids;
    for (const Shown& s : g_shown)
        ids.push_back(s.id);
    return ids;
}

// Acts on the modal dialog of type D once its exec() is running; fails the test
// when none comes up.
template <typename D> void whenShown(std::function<void(D&)> act) {
    // Parented to the application and polling every 10 ms, because the action has to run inside
    // the event loop that the dialog's exec() starts.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, tries = 0]() mutable {
        if (auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
            return;
        }
        // After 200 polls, about two seconds, the test fails and any other modal widget is closed,
        // so the waiting exec() returns instead of hanging.
        if (++tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the dialog did not come up";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start();
}

// Entry names SAT 0 to SAT n−1.
std::vector<std::string> names(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back("SAT " + std::to_string(i));
    return v;
}

TEST(SelectSatelliteDialog, ScrollBarCellsAndKeys) {
    // 24 names exactly fill the 6-by-4 grid, so there is nothing to scroll. 25 names need one more
    // row, hence a maximum of 1.
    SelectSatelliteDialog full(names(24));
    EXPECT_EQ(full.windowTitle(), QStringLiteral("Select Satellite "));
    EXPECT_FALSE(full.scrollBar()->isEnabled());
    SelectSatelliteDialog more(names(25));
    EXPECT_TRUE(more.scrollBar()->isEnabled());
    EXPECT_EQ(more.scrollBar()->minimum(), 0);
    EXPECT_EQ(more.scrollBar()->maximum(), 1);

    // 40 entries take 10 rows, 4 more than the grid shows, so the largest position is 4.
    SelectSatelliteDialog dialog(names(40));
    dialog.show();
    // The selected cell in white on teal.
    const QImage cells = dialog.cells()->grab().toImage();
    const QRect first = SelectSatelliteDialog::cellRect(0);
    EXPECT_EQ(cells.pixelColor(first.left() + 2, first.top() + 2), QColor(0, 128, 128));
    const QRect second = SelectSatelliteDialog::cellRect(1);
    EXPECT_NE(cells.pixelColor(second.left() + 2, second.top() + 2), QColor(0, 128, 128));

    // Of the six Down presses, five move the selection from row 0 to row 5 and the sixth scrolls
    // by one row.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(dialog.cells(), Qt::Key_Down);
    EXPECT_EQ(dialog.grid().position(), 1); // down from the bottom row scrolls
    EXPECT_EQ(dialog.scrollBar()->value(), 1);
    dialog.scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(dialog.grid().position(), 4);
    // A double-click on a cell chooses its entry at once.
    QTest::mouseDClick(dialog.cells(), Qt::LeftButton, {},
                       SelectSatelliteDialog::cellRect(6).center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Cell 6 at position 4 shows entry 4·4 + 6 = 22.
    EXPECT_EQ(dialog.chosenEntry(), 4 * 4 + 6);
}

TEST(ProgressWindow, KeepsTheLastTenLines) {
    ProgressWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Auto Update"));
    for (int i = 1; i <= 12; ++i)
        window.addLine(" FOUND : " + std::to_string(i) + " : X\n");
    const QStringList lines = window.text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.front(), QStringLiteral(" FOUND : 3 : X"));
    EXPECT_EQ(lines.back(), QStringLiteral(" FOUND : 12 : X"));
}

// The exports on the process's library, with a QApplication: every question
// goes to a dialog.
class DialogExports : public ::testing::Test {
protected:
    void SetUp() override {
        // The station directory is created before the library writes there. The database is reset
        // to the same two satellites so that every test starts alike.
        QDir().mkpath(qEnvironmentVariable("KELMORTH_HOME"));
        g_shown.clear();
        setMessageAnswerer(answerOk);
        OrbitLibrary& library = OrbitLibrary::instance();
        library.database().clear();
        ASSERT_EQ(library.database().add(makeRecord("NOAA 19", 33591)), AddOutcome::Added);
        ASSERT_EQ(library.database().add(makeRecord("NOAA 18", 28654)), AddOutcome::Added);
    }
    void TearDown() override {
        setMessageAnswerer(nullptr);
        setFileDialogAnswerer({});
    }
};

TEST_F(DialogExports, AddSatelliteThroughTheElementsDialog) {
    // Queued before SkorvalAddSatellite opens its modal Elements dialog. Each accept() that fails
    // a check leaves the dialog open and logs one message, in the order that shownIds checks
    // below.
    whenShown<ElementsDialog>([](ElementsDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Elements"));
        EXPECT_EQ(d.field(ElementsDialog::Epoch)->text(), QStringLiteral("95001"));
        EXPECT_EQ(d.epochDateLine()->text(), QStringLiteral("01/01/1995 00:00:00.00"));
        EXPECT_TRUE(d.epochAgeLabel()->text().endsWith(QStringLiteral(" days old")));
        // Day 367 is not a date, so the date line and the age label are both cleared.
        d.field(ElementsDialog::Epoch)->setText(QStringLiteral("99367"));
        EXPECT_EQ(d.epochDateLine()->text(), QString());
        EXPECT_EQ(d.epochAgeLabel()->text(), QString());
        // 26081.5 means year 26, day 81.5, as checked after the export returns.
        d.field(ElementsDialog::Epoch)->setText(QStringLiteral("26081.5"));
        d.accept(); // no name, no number
        d.field(ElementsDialog::Name)->setText(QStringLiteral("NOAA 19"));
        d.field(ElementsDialog::CatalogueNumber)->setText(QStringLiteral("33591"));
        d.accept(); // both taken: the number is reported
        d.field(ElementsDialog::CatalogueNumber)->setText(QStringLiteral("1000000000"));
        d.accept(); // out of range: catalogue numbers go to 999 999 999
        d.field(ElementsDialog::CatalogueNumber)->setText(QStringLiteral("40001"));
        d.accept(); // the name is taken
        d.field(ElementsDialog::Name)->setText(QStringLiteral("NEWSAT"));
        d.field(ElementsDialog::Eccentricity)->setText(QStringLiteral("1.5"));
        d.accept(); // out of range
        // The focus is only checked while the dialog is the active window.
        EXPECT_TRUE(d.field(ElementsDialog::Eccentricity)->hasFocus() || !d.isActiveWindow());
        d.field(ElementsDialog::Eccentricity)->setText(QStringLiteral("0.001"));
        d.accept();
    });
    SkorvalAddSatellite();
    EXPECT_EQ(shownIds(),
              (std::vector<int>{1032, 1033, kMessageIntegerRange, 1034, kMessageNumberRange}));
    EXPECT_EQ(g_shown[4].text, QStringLiteral("Enter a number between 0 and 1."));
    const SatElements e = SkorvalGetSatData("NEWSAT");
    EXPECT_EQ(e.catalogueNumber, 40001);
    EXPECT_EQ(e.epochYear, 26);
    EXPECT_DOUBLE_EQ(e.epochDay, 81.5);
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.001);
    // Fields the test never touched keep their starting values, inclination 99 among them.
    EXPECT_DOUBLE_EQ(e.inclinationDeg, 99.0);
}

TEST_F(DialogExports, EditKeepsNameAndNumber) {
    whenShown<SelectSatelliteDialog>([](SelectSatelliteDialog& d) {
        QTest::keyClick(d.cells(), Qt::Key_Right); // NOAA 19, NOAA 18: the second
        d.accept();
    });
    // The second wait starts from a zero-delay timer, which fires once an event loop runs inside
    // the export's first dialog. Until the Elements dialog comes up, the poll finds only the
    // selection dialog and keeps waiting.
    QTimer::singleShot(0, [] {
        whenShown<ElementsDialog>([](ElementsDialog& d) {
            EXPECT_TRUE(d.field(ElementsDialog::Name)->isReadOnly());
            EXPECT_EQ(d.field(ElementsDialog::Name)->text(), QStringLiteral("NOAA 18"));
            d.field(ElementsDialog::Inclination)->setText(QStringLiteral("98.25"));
            d.accept();
        });
    });
    // The edit returns 1. The catalogue number stays 28654 because name and number are not edited.
    EXPECT_EQ(SkorvalUpdateElements(SKORVAL_UPDATE_EDIT), 1);
    EXPECT_DOUBLE_EQ(SkorvalGetSatData("NOAA 18").inclinationDeg, 98.25);
    EXPECT_EQ(SkorvalGetSatData("NOAA 18").catalogueNumber, 28654);
}

TEST_F(DialogExports, DeleteAsksWithNameAndNumber) {
    whenShown<SelectSatelliteDialog>([](SelectSatelliteDialog& d) {
        // A single click on cell 0 selects the first entry, NOAA 19.
        QTest::mouseClick(d.cells(), Qt::LeftButton, {},
                          SelectSatelliteDialog::cellRect(0).center());
        d.accept();
    });
    EXPECT_EQ(SkorvalDelSatellite(), 1);
    ASSERT_EQ(shownIds(), std::vector<int>{1035});
    EXPECT_EQ(g_shown[0].text,
              QStringLiteral("Delete Satellite NOAA 19, catalogue number 33591?\nOnly delete this "
                             "satellite if you are sure that you never want to track it again."));
    EXPECT_EQ(SkorvalGetSatIndex("NOAA 19"), -1);

    // The selection through the export, by keyboard; the Sun may be offered.
    char name[10] = {};
    whenShown<SelectSatelliteDialog>([](SelectSatelliteDialog& d) {
        EXPECT_EQ(d.grid().entryCount(), 2); // SUN, NOAA 18
        QTest::keyClick(d.cells(), Qt::Key_Right);
        // Return accepts the selected cell, NOAA 18 after one Right.
        QTest::keyClick(d.cells(), Qt::Key_Return);
    });
    EXPECT_EQ(SkorvalSelectSatellite(name, 0), 1);
    EXPECT_STREQ(name, "NOAA 18");
}

TEST_F(DialogExports, ExportAndImportSuggestTheirNames) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.tle"));
    std::vector<QString> suggested;
    // Every file dialog is answered with the same path, and the name each one suggests is
    // recorded.
    setFileDialogAnswerer([&](const platform::CNamedFileDialog& d)
                              -> std::optional<platform::CNamedFileDialog::Answer> {
        suggested.push_back(d.fileName());
        return platform::CNamedFileDialog::Answer{path, 0};
    });
    // Argument 0 writes two-line elements, found by the line-1 prefix with catalogue number 33591.
    // Argument 1 writes the AMSAT form, with its Satellite: lines, over the same file.
    SkorvalExportElements(0);
    EXPECT_NE(readFile(path.toStdString()).find("1 33591U"), std::string::npos);
    SkorvalExportElements(1);
    EXPECT_NE(readFile(path.toStdString()).find("Satellite: NOAA 18"), std::string::npos);
    // The AMSAT file just written updates both satellites.
    EXPECT_EQ(SkorvalUpdateElements(SKORVAL_UPDATE_AMSAT), 1);
    // The update's own file dialog is the third one and suggests the same name as the AMSAT
    // export.
    EXPECT_EQ(suggested,
              (std::vector<QString>{QStringLiteral("twoline"), QStringLiteral("elements"),
                                    QStringLiteral("elements")}));
    ASSERT_EQ(shownIds(), std::vector<int>{1040});
    EXPECT_EQ(g_shown[0].text,
              QStringLiteral("Elements updated successfully - 2 Satellites updated"));
}

TEST_F(DialogExports, InternetUpdateThroughTheLocationDialog) {
    bypassProxies();
    QTemporaryDir served;
    SatElements fresh = makeRecord("NOAA 19", 33591);
    fresh.epochDay = 30.5;
    writeFile(served.filePath(QStringLiteral("twoline")).toStdString(),
              writeTwoLine(std::vector<SatElements>{fresh}));
    QString whyNot;
    const auto server = LocalServer::start(LocalServer::Kind::Http, served.path(), &whyNot);
    // Skipped, with the reason given, when no local HTTP server can be started.
    if (!server)
        GTEST_SKIP() << whyNot.toStdString();
    // URLLIST.TXT lists the local server first and an unreachable location second. The dialog
    // offers both, and its current text ends in /twoline, the served file.
    writeFile(QDir(qEnvironmentVariable("KELMORTH_HOME")).filePath("URLLIST.TXT").toStdString(),
              server->baseUrl().toStdString() + "\nhttp://unused.invalid/\n");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The working directory moves to an empty temporary one, so a download written there would
    // show up below.
    QDir::setCurrent(work.path());
    whenShown<InternetLocationDialog>([](InternetLocationDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Internet File Location"));
        EXPECT_EQ(d.locations()->count(), 2);
        EXPECT_TRUE(d.locations()->currentText().endsWith(QStringLiteral("/twoline")));
        d.accept();
    });
    EXPECT_EQ(SkorvalUpdateElements(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE), 1);
    // Restored right after the update, before any check can fail.
    QDir::setCurrent(previous);
    EXPECT_EQ(shownIds(), std::vector<int>{1037});
    EXPECT_DOUBLE_EQ(SkorvalGetSatData("NOAA 19").epochDay, 30.5);
    // Kept in the station directory, not wherever the program was started.
    EXPECT_TRUE(QFile::exists(
        QDir(qEnvironmentVariable("KELMORTH_HOME")).filePath(QStringLiteral("UPDATE.XXX"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("UPDATE.XXX"))));
}

} // namespace
} // namespace skorval::test

namespace skorval::test {
namespace {

// A server that never finishes: the download runs on a thread of its own, the
// window thread keeps serving its timers (the reception polls among them), and
// Cancel in the progress window ends the download.
TEST(DownloadProgress, WindowThreadRunsOnAndCancelEndsTheDownload) {
    std::atomic<int> ticks{0};
    // Counts ticks of the window thread's event loop while the download runs.
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    QTimer canceller;
    canceller.setInterval(10);
    // Cancels only after five ticks, which shows that the window thread kept running its timers
    // while the download waited.
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (dialog && ticks.load() >= 5)
                emit dialog->canceled(); // as its Cancel button does
        }
    });
    canceller.start();

    std::thread::id downloadThread;
    const Download result =
        DialogUserInterface::instance().runDownload([&](DownloadControl& control) {
            downloadThread = std::this_thread::get_id();
            // A received count for the progress window to show while the body waits.
            control.received.store(42);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!control.cancel.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Download d;
            d.outcome =
                control.cancel.load() ? Download::Outcome::Cancelled : Download::Outcome::Complete;
            return d;
        });
    // Cancelled means the canceled signal reached the download thread through control.cancel.
    EXPECT_EQ(result.outcome, Download::Outcome::Cancelled);
    EXPECT_NE(downloadThread, std::this_thread::get_id());
    EXPECT_GE(ticks.load(), 5);
}

} // namespace
} // namespace skorval::test
