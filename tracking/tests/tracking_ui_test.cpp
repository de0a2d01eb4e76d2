// Tracking windows, their clock thread, the location dialogs and the schedule
// window, on the offscreen platform with a private orbit library.

#include "tracking/track_file.h"
#include "tracking/ui/location_dialogs.h"
#include "tracking/ui/schedule_dialog.h"
#include "tracking/ui/track_doc.h"
#include "tracking/ui/track_document_template.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_host.h"
#include "tracking/ui/tracking_service.h"

#include "platform/station_dir.h"
#include "platform/ui/framework_messages.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "skorval/orbit_library.h"
#include "skorval/tests/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tracking {
namespace {

std::vector<int> g_messages;

QMessageBox::StandardButton answerOk(int id, const QString&) {
    g_messages.push_back(id);
    return QMessageBox::Ok;
}

class TrackingUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        platform::setMessageAnswerer(answerOk);
        setTrackingHost(&m_host);
        skorval::OrbitLibrary& library = skorval::OrbitLibrary::instance();
        library.database().clear();
        library.database().add(skorval::test::makeRecord("NOAA 19", 33591));
        library.recompute();
    }
    void TearDown() override {
        setTrackingHost(nullptr);
        platform::setMessageAnswerer(nullptr);
    }

    MemoryTrackingHost m_host;
};

TEST_F(TrackingUiTest, UnknownSatelliteIsAnEmptyPlaceUntilTheElementsChange) {
    // Place 0 names a satellite the database lacks and place 1 names NOAA 19, the only record
    // SetUp leaves in the library.
    QTemporaryDir dir;
    TrackData data = TrackData::defaults("NOAA");
    data.names = {"GHOST", "NOAA 19", "", "", "", ""};
    const QString path = dir.filePath(QStringLiteral("TWO.TRK"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = writeTrackFile(data);
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    file.close();

    CTrackDoc doc;
    QString error;
    ASSERT_TRUE(doc.openFile(path, &error)) << error.toStdString();
    // An unknown name gets slot -1 but keeps its text; the test expects revalidateNames to drop it
    // so that NOAA 19 moves down into place 0.
    EXPECT_EQ(doc.satelliteSlots()[0], -1);
    EXPECT_GE(doc.satelliteSlots()[1], 1);
    EXPECT_EQ(doc.data().names[0], "GHOST");
    doc.revalidateNames();
    EXPECT_EQ(doc.data().names[0], "NOAA 19");
    EXPECT_EQ(doc.data().satelliteCount(), 1);

    // A file too short to be a tracking window is refused with its reason.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes is under the 240 that readTrackFile requires, and its message reads "The file
    // holds 5 bytes, ...", which the check below finds.
    file.write("short");
    file.close();
    CTrackDoc damaged;
    EXPECT_FALSE(damaged.openFile(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("5 bytes")));
}

// DEFAULT.TRK in the station directory seeds every new document; once it is removed, a new
// document starts with no satellites.
TEST_F(TrackingUiTest, NewWindowStartsFromDefaultTrk) {
    TrackData defaults = TrackData::defaults("NOAA");
    defaults.names = {"NOAA 19", "", "", "", "", ""};
    defaults.groundTrack = true;
    QDir().mkpath(platform::StationDir::path());
    const QString path = platform::StationDir::path() + QStringLiteral("/DEFAULT.TRK");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = writeTrackFile(defaults);
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    file.close();

    CTrackDoc doc;
    ASSERT_TRUE(doc.newDocument());
    EXPECT_EQ(doc.data(), defaults);
    EXPECT_GE(doc.satelliteSlots()[0], 1);
    QFile::remove(path);
    CTrackDoc plain;
    ASSERT_TRUE(plain.newDocument());
    EXPECT_EQ(plain.data().satelliteCount(), 0);
}

TEST_F(TrackingUiTest, TrackingWindowFollowsTheClockThreadWhileOpen) {
    // The location book is marked as set before any window opens.
    m_host.setLocationBook([] {
        LocationBook b;
        b.locationSet = true;
        return b;
    }());
    TrackingService& service = TrackingService::instance();
    platform::MdiFrame frame;
    const platform::DocumentTemplate* t = frame.registerTemplate(trackDocumentTemplate());
    auto* doc = qobject_cast<CTrackDoc*>(frame.newDocument(t));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->addSatellite("NOAA 19"));
    auto* view = qobject_cast<CTrackView*>(frame.activeView());
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->windowSlot(), 0);
    EXPECT_TRUE(service.clockThreadRunning());
    const CalendarTime first = view->clockTime();
    // The view's time can only move if the clock thread is running and delivering ticks to this
    // view, so it gets up to ten seconds to advance.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clockTime() > first; }, 10000));

    // Fast mode moves the windows a minute at a time; leaving it returns to real time.
    service.setFast(true);
    const CalendarTime fastFrom = view->clockTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clockTime() >= fastFrom + 120; }, 10000));
    service.setFast(false);
    // Leaving fast mode resets the time from the clock's source, so the view lands within two
    // seconds of systemTime.
    EXPECT_LE(std::abs(view->clockTime() - systemTime()), 2);

    // Save reaches the document through the window's command route.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SAVED.TRK"));
    doc->setPath(path);
    // The save goes through the frame's command route rather than a direct call; reopening the
    // file then checks that writeTrackFile and readTrackFile give back equal data.
    ASSERT_TRUE(frame.routeCommand(platform::cmd::kFileSave));
    EXPECT_FALSE(doc->isModified());
    CTrackDoc back;
    QString error;
    ASSERT_TRUE(back.openFile(path, &error)) << error.toStdString();
    EXPECT_EQ(back.data(), doc->data());

    // Closing the last document unregisters the last view, and the test expects the clock thread
    // to stop once no view is left.
    frame.closeAllDocuments();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.clockThreadRunning(); }, 5000));
}

// A configuration restores a tracking window with the satellites it showed when
// the configuration was saved, whatever its .trk file lists by now.
TEST_F(TrackingUiTest, AConfigurationLinesSatellitesAreApplied) {
    // METOP-B is added so that both names in the edited line are in the database.
    skorval::OrbitLibrary& library = skorval::OrbitLibrary::instance();
    library.database().add(skorval::test::makeRecord("METOP-B", 38771));
    library.recompute();
    platform::MdiFrame frame;
    const platform::DocumentTemplate* t = frame.registerTemplate(trackDocumentTemplate());
    auto* doc = qobject_cast<CTrackDoc*>(frame.newDocument(t));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->addSatellite("NOAA 19"));
    auto* view = qobject_cast<CTrackView*>(frame.activeView());
    ASSERT_NE(view, nullptr);

    // placementLine is the text formatViewSettings produces; the test parses it, swaps in its own
    // list of names and applies it back.
    auto saved = parseViewSettings(view->placementLine().toStdString());
    ASSERT_TRUE(saved && saved->satellites);
    // The two initialisers leave the other four places empty, and formatViewSettings skips empty
    // names.
    saved->satellites = std::array<std::string, kPlaceCount>{"METOP-B", "NOAA 19"};
    ASSERT_TRUE(view->applyPlacementLine(QString::fromStdString(formatViewSettings(*saved))));
    EXPECT_EQ(doc->data().names[0], "METOP-B");
    EXPECT_EQ(doc->data().names[1], "NOAA 19");
    EXPECT_GE(doc->satelliteSlots()[0], 0);
    frame.closeAllDocuments();
    QCoreApplication::processEvents();
}

// Entry 2 is the current one, so its radio is checked; the edits below go to entry 0.
TEST_F(TrackingUiTest, LocationDialogsRefuseValuesOffTheEarth) {
    LocationBook book;
    book.entries[2] = {"Home", 10.0, 20.0};
    book.current = 2;
    UserLocationDialog dialog(book);
    EXPECT_TRUE(dialog.radio(2)->isChecked());
    // A latitude of 95 is off the earth: accept shows kNumberRange through the answerer and leaves
    // the dialog open.
    dialog.latitudeField(0)->setText(QStringLiteral("95"));
    dialog.accept();
    EXPECT_EQ(g_messages, std::vector<int>{platform::fwmsg::kNumberRange});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.latitudeField(0)->setText(QStringLiteral("-33.9"));
    dialog.longitudeField(0)->setText(QStringLiteral("-181"));
    // A longitude of -181 is refused the same way, which makes the second message.
    dialog.accept();
    EXPECT_EQ(g_messages.size(), 2u);
    dialog.longitudeField(0)->setText(QStringLiteral("-18.4"));
    dialog.nameField(0)->setText(QStringLiteral("Cape Town and more"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The name is kept as its first twelve characters: "Cape Town and more" becomes "Cape Town
    // an".
    EXPECT_EQ(dialog.book().entries[0], (Location{"Cape Town an", -33.9, -18.4}));
    // The edits to entry 0 leave entry 2 as the selected one.
    EXPECT_EQ(dialog.selectedEntry(), 2);
}

// A Multi Schedule of no days lists nothing: a station that never chose a
// length is offered a day, and a length of 0 is refused.
TEST_F(TrackingUiTest, MultiScheduleLengthStartsAtADayAndIsNeverNothing) {
    // A length of 0 passed to the dialog is shown as a day, with three decimals.
    MultiScheduleDialog fresh(0.0, 0.0);
    EXPECT_EQ(fresh.lengthField()->text(), QStringLiteral("1.000"));
    fresh.accept();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(fresh.lengthDays(), 1.0);

    MultiScheduleDialog chosen(10.0, 2.5);
    EXPECT_EQ(chosen.lengthField()->text(), QStringLiteral("2.500"));
    // A typed length of 0 is refused with kNumberRange, unlike a passed one.
    chosen.lengthField()->setText(QStringLiteral("0"));
    chosen.accept();
    EXPECT_EQ(g_messages, std::vector<int>{platform::fwmsg::kNumberRange});
    EXPECT_NE(chosen.result(), QDialog::Accepted);
    chosen.lengthField()->setText(QStringLiteral("0.5"));
    chosen.accept();
    EXPECT_EQ(chosen.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(chosen.lengthDays(), 0.5);
}

TEST_F(TrackingUiTest, FirstLocationIsSetWithTheMapWhileTheDialogIsOpen) {
    TrackingService& service = TrackingService::instance();
    // On a first start the dialog cannot be cancelled, and reject leaves it open and still held by
    // the service.
    service.openSetUserLocation();
    SetUserLocationDialog* dialog = service.setUserLocationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->cancelButton()->isEnabled()); // a first start must choose
    dialog->reject();
    ASSERT_EQ(service.setUserLocationDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->areaBox()->currentText(), QStringLiteral("All Areas"));

    // The test expects pixel (317, 76) of the map to fill in latitude 52.00 and longitude 0.00
    // while the dialog is open.
    service.mapClicked(mapPosition(MapPixel{317, 76}, false), false);
    EXPECT_EQ(dialog->latitudeField()->text(), QStringLiteral("52.00"));
    EXPECT_EQ(dialog->longitudeField()->text(), QStringLiteral("0.00"));
    dialog->nameBox()->setEditText(QStringLiteral("Cambridge"));
    // Accepting stores the place as entry 0 of the host's book, marks the book as set and moves
    // the orbit library's observer; the service then lets go of the dialog.
    dialog->accept();
    const LocationBook book = m_host.locationBook();
    EXPECT_TRUE(book.locationSet);
    EXPECT_EQ(book.current, 0);
    EXPECT_EQ(book.entries[0], (Location{"Cambridge", 52.0, 0.0}));
    EXPECT_EQ(skorval::OrbitLibrary::instance().observer().latitudeDeg, 52.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.setUserLocationDialog() == nullptr; }, 5000));
}

TEST_F(TrackingUiTest, ScheduleWindowKeepsTwentyFiveLinesAndLogsTheShownOnes) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("SCHEDULE.TXT"));
    {
        QFile old(log);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // This text must not be in the log after the window has written to it.
        old.write("an older schedule\n");
    }
    SchedTextWindow window(log);
    for (int i = 0; i < 30; ++i)
        window.addLine(QStringLiteral("line %1").arg(i), i % 3, false, i == 0);
    ASSERT_EQ(window.lines().size(), SchedTextWindow::kMaxLines);
    EXPECT_EQ(window.lines().first(), QStringLiteral("line 5"));
    EXPECT_EQ(window.colours().first(), 2);
    // A new page empties the window before it shows its line.
    window.addLine(QStringLiteral("fresh page"), 0, true, false);
    EXPECT_EQ(window.lines(), QStringList{QStringLiteral("fresh page")});
    window.closeLog();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> logged = file.readAll().split('\n');
    ASSERT_EQ(logged.size(), 31); // 29 shown lines and the page, then the final newline
    EXPECT_EQ(logged.first(), QByteArray("line 1"));
    EXPECT_EQ(logged[29], QByteArray("fresh page"));
}

} // namespace
} // namespace tracking
