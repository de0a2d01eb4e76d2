/*
 * Drives the animation document, view and dialogs through commands and dialog controls, and checks
 * what that does to the sequence and its files. CHalvexAnimDoc owns the settings and the
 * anim::Sequence. CHalvexAnimView is built on a doc; it shows and steps frames, answers command
 * updates, and exports or prints. The dialogs work on the doc's sequence directly. TearDown
 * deletes the view before the doc it was built on.
 */
#include "geo/ui/anim_commands.h"
#include "geo/ui/anim_dialogs.h"
#include "geo/ui/halvex_anim_doc.h"
#include "geo/ui/halvex_anim_view.h"
#include "imaging/boundary_map.h"

#include "platform/ui/command_target.h"

#include "geo/geo_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

geodoc::GeoPicture picture(int serial) {
    geodoc::GeoPicture p;
    // Every pixel holds the serial and the title ends with it, so a frame, label or exported image
    // shows which picture it came from.
    std::fill(p.pixels().begin(), p.pixels().end(), static_cast<std::uint8_t>(serial));
    p.setPictureInfo("D2-IR", 0, 0, "D2 picture " + std::to_string(serial));
    return p;
}

class AnimUiTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        doc = new CHalvexAnimDoc;
        anim::AnimSettings& s = doc->settings();
        s.overlayName = anim::kNoFile;
        s.paletteName = anim::kNoFile;
        s.receiveEnabled = false;
        // A ring of four frames means six pictures already wrap it once.
        s.maxImages = 4;
        doc->sequence().setDirectory(QDir(dir.path()));
    }
    void TearDown() override {
        delete view;
        delete doc;
    }
    void receive(int from, int to) {
        for (int i = from; i <= to; ++i)
            doc->addReceivedImage(picture(i));
    }
    int shownSerial() {
        const auto* f = view->shownFrame();
        return f ? (*f)[0] : -1;
    }

    QTemporaryDir dir;
    CHalvexAnimDoc* doc = nullptr;
    CHalvexAnimView* view = nullptr;
};

} // namespace

TEST_F(AnimUiTest, ViewPlaysStepsAndMarksMissingFrames) {
    view = new CHalvexAnimView(doc);
    EXPECT_EQ(view->statusText(), "No current frames");
    EXPECT_EQ(view->shownFrame(), nullptr);
    // Building a view registers a playback timer slot for it.
    EXPECT_GE(view->timerSlot(), 0);

    receive(1, 6); // ring of 4: 3 4 5 6
    EXPECT_TRUE(doc->isModified());
    // One tick from nothing shown brings up the oldest frame, 3, numbered 1 of 4.
    view->frameAdvance(1);
    EXPECT_EQ(shownSerial(), 3);
    EXPECT_EQ(view->statusText(), "Frame 1 of 4");

    // Step forward is enabled once playback is paused, and ticks no longer move the frame.
    ASSERT_TRUE(view->onCommand(anim::cmd::kPause));
    platform::CommandState step;
    step.id = anim::cmd::kStepForward;
    ASSERT_TRUE(view->onUpdateCommand(step));
    EXPECT_TRUE(step.enabled);
    view->frameAdvance(1); // paused: stays
    EXPECT_EQ(shownSerial(), 3);
    view->onCommand(anim::cmd::kGoToEnd);
    EXPECT_EQ(shownSerial(), 6);
    view->onCommand(anim::cmd::kStepForward); // past the newest still shows it
    EXPECT_EQ(shownSerial(), 6);
    view->onCommand(anim::cmd::kStepForward);
    EXPECT_EQ(shownSerial(), 3);

    // A frame whose file has gone is shown as missing, not a crash.
    doc->sequence().freeBuffers();
    ASSERT_TRUE(QFile::remove(doc->sequence().files().path(doc->sequence().ring().slotAt(1))));
    view->onCommand(anim::cmd::kStepForward);
    EXPECT_EQ(view->shownFrame(), nullptr);
    // The missing frame still holds its place in the numbering.
    EXPECT_EQ(view->statusText(), "Frame 2 of 4");

    QString error;
    const QString gif = dir.filePath("seq.gif");
    // Export skips the missing frame and writes 3, 5 and 6, so the second image holds picture 5.
    ASSERT_EQ(view->exportAnimation(gif, &error), 3) << error.toStdString();
    int code = 0;
    GifFileType* file = DGifOpenFileName(QFile::encodeName(gif).constData(), &code);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->ImageCount, 3);
    EXPECT_EQ(file->SavedImages[1].RasterBits[0], 5);
    DGifCloseFile(file, &code);
}

TEST_F(AnimUiTest, SequenceChangedByReceptionIsSavedWithoutAskingAndReopens) {
    const QString path = dir.filePath("D2.ANM");
    QString error;
    ASSERT_TRUE(doc->saveFile(path, &error));
    doc->setPath(path);
    doc->settings().timedSchedule = true;
    doc->sequence().times().set(61);
    // The times and bar layout are stored with the sequence and come back when it is reopened.
    doc->setBarLayout("controls=0\n");
    receive(1, 2); // saved at once: the sequence has a file
    // Because the sequence already has a file, a received picture is written straight away and
    // leaves the doc unmodified.
    EXPECT_FALSE(doc->isModified());
    receive(3, 3);
    // With no parent window to ask, saveModified saves without a prompt and reports success.
    EXPECT_TRUE(doc->saveModified(nullptr));

    CHalvexAnimDoc reopened;
    ASSERT_TRUE(reopened.openFile(path, &error));
    // Three pictures in a ring of four fill slots 0..2, so slot 2 holds picture 3.
    EXPECT_EQ(reopened.settings().currentImages, 3u);
    EXPECT_TRUE(reopened.sequence().times().test(61));
    EXPECT_EQ(reopened.barLayout(), QByteArray("controls=0\n"));
    EXPECT_EQ(reopened.sequence().frameText(2), "D2 picture 3");
}

TEST_F(AnimUiTest, FramesFollowTheSequenceFileToAnotherDirectory) {
    receive(1, 2);
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("MOVED.ANM");
    QString error;
    // Saving into another directory takes the frame files along. The old directory loses
    // D2000.DAT, and the reopened sequence finds both frames at the new path.
    ASSERT_TRUE(doc->saveFile(path, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("D2000.DAT")));
    CHalvexAnimDoc reopened;
    ASSERT_TRUE(reopened.openFile(path, &error));
    ASSERT_EQ(reopened.sequence().count(), 2u);
    const auto* newest = reopened.sequence().frame(reopened.sequence().ring().newest());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ((*newest)[0], 2);
}

TEST_F(AnimUiTest, SettingsDialogRenumbersWhenTheMaximumIsLowered) {
    receive(1, 4);
    AnimSettingsDialog dialog(doc->sequence(), doc->title(), false);
    // The dialog's spin box sets the ring length.
    auto* length = dialog.findChild<QSpinBox*>();
    ASSERT_NE(length, nullptr);
    length->setValue(2);
    // Accepting lowers the maximum through the sequence. It keeps the two newest pictures, 3 and
    // 4, from slot 0 and deletes D2002.DAT.
    dialog.accept();
    EXPECT_EQ(doc->settings().maxImages, 2u);
    EXPECT_EQ(doc->settings().currentImages, 2u);
    EXPECT_EQ(doc->sequence().frameText(0), "D2 picture 3");
    EXPECT_FALSE(QFile::exists(dir.filePath("D2002.DAT")));

    QFile::remove(dir.filePath("D2001.DAT"));
    DeleteFrameDialog del(doc->sequence(), 0);
    // A frame whose file is gone is listed by its number instead of its title.
    EXPECT_EQ(del.labels(), (QStringList{"D2 picture 3", "Frame 001"}));
}

TEST(AnimDialogs, SetTimesEntries) {
    using M = SetTimesDialog::Mode;
    // AddOne accepts H:MM or H.MM and rejects hours past 23, minutes past 59 and a bare hour.
    // AddAll takes a minute and rejects 60.
    struct Case {
        M mode;
        const char* text;
        const char* list;
    } cases[] = {
        {M::AddOne, "6:30", " 6:30"}, {M::AddOne, "6.05", " 6:05"}, {M::AddOne, "24:00", ""},
        {M::AddOne, "12:60", ""},     {M::AddOne, "12", ""},        {M::AddAll, "60", ""},
    };
    for (const Case& c : cases) {
        SetTimesDialog d({});
        d.enter(c.mode, c.text);
        EXPECT_EQ(d.listText().toStdString(), c.list) << c.text;
    }
    SetTimesDialog all({});
    all.enter(M::AddAll, "15");
    // AddAll with 15 adds that minute to each of the 24 hours, listed with each hour padded to two
    // places.
    EXPECT_TRUE(all.listText().startsWith(" 0:15  1:15  2:15"));
    EXPECT_EQ(all.times().count(), 24u);
    all.enter(M::DeleteOne, "1:15");
    // DeleteOne removes a single time, and DeleteAll with the minute clears the rest.
    all.enter(M::DeleteAll, "15");
    EXPECT_EQ(all.times().count(), 0u);
}

TEST(AnimDialogs, SpeedDialogOpensAtTheNearestSlowerStep) {
    AnimSpeedDialog d(300);
    // 300 ms has no step of its own, so the dialog opens at the slower 3 frames/sec, 333 ms.
    EXPECT_EQ(d.position(), 3);
    EXPECT_EQ(d.delayMs(), 333u);
    EXPECT_EQ(d.speedText(), "Speed : 3 frames/sec");
}

TEST_F(AnimUiTest, BoundariesAreDrawnOverFramesRenderedOffScreen) {
    // One boundary across a D2 sector: map row 3000 lies on picture line 637,
    // map columns 0..1000 on picture columns 400 down to 212.
    const std::vector<imaging::MapSegment> saved = imaging::boundarySegments();
    // The process-wide boundary list is swapped for one segment and put back at the end of the
    // test.
    imaging::setBoundarySegments({{0, 3000, 1000, 3000}});
    doc->settings().imageName = "D2";
    receive(1, 1);
    view = new CHalvexAnimView(doc);
    const QRgb boundary = qRgb(170, 0, 0);
    platform::CommandState state;
    state.id = anim::cmd::kShowBoundaries;

    ASSERT_TRUE(view->onUpdateCommand(state));
    // The boundary command is disabled and no line is drawn while frames are not rendered off
    // screen.
    EXPECT_FALSE(state.enabled);
    EXPECT_NE(view->frameImage().pixel(300, 637), boundary);

    doc->settings().renderOffscreen = true;
    ASSERT_TRUE(view->onUpdateCommand(state));
    EXPECT_TRUE(state.enabled);
    // Once rendering off screen, the command is enabled and checked, and the line is burnt into
    // picture row 637.
    EXPECT_TRUE(state.checked);
    QImage frame = view->frameImage();
    ASSERT_EQ(frame.size(), QSize(800, 800));
    EXPECT_EQ(frame.pixel(300, 637), boundary);
    // A pixel away from the segment's line keeps the picture's own colour.
    EXPECT_NE(frame.pixel(300, 500), boundary);

    ASSERT_TRUE(view->onCommand(anim::cmd::kShowBoundaries));
    // The command turns showBoundaries off, and the next frame image is drawn without the line.
    EXPECT_NE(view->frameImage().pixel(300, 637), boundary);
    EXPECT_FALSE(doc->settings().showBoundaries);
    imaging::setBoundarySegments(saved);
}

TEST_F(AnimUiTest, PrintingWaitsForAPauseAndPrintsTheFrame) {
    receive(1, 2);
    view = new CHalvexAnimView(doc);
    platform::CommandState state;
    state.id = platform::cmd::kFilePrint;
    ASSERT_TRUE(view->onUpdateCommand(state));
    // Printing is disabled while the animation plays and enabled once it is paused.
    EXPECT_FALSE(state.enabled);
    view->onCommand(anim::cmd::kPause);
    ASSERT_TRUE(view->onUpdateCommand(state));
    EXPECT_TRUE(state.enabled);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("frame.pdf");
    printer.setOutputFileName(pdf);
    view->print(printer, false);
    // The test only checks that a PDF of real size was produced.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(AnimUiTest, ImageNameDefaultsFollowTheAutoSetRule) {
    struct Case {
        const char* imageName;
        const char* overlay;
        const char* palette;
    };
    // Meteosat: infrared and visible sectors; a name with no default palette
    // keeps the one it has.
    for (const Case c : {Case{"D5", "D5X.ORL", "over_ir.plt"},
                         Case{"C2", "D2X.ORL", "over_vis.plt"}, Case{"XQ", "(NONE)", "MINE.PLT"}}) {
        anim::AnimSettings& s = doc->settings();
        s.satelliteType = 0;
        s.imageName = c.imageName;
        s.paletteName = "MINE.PLT";
        // With satellite type 0, D5 takes the D5X overlay and the infrared palette, and C2 takes
        // the D2X overlay and the visible palette. An unknown name gets no overlay.
        doc->applyImageNameDefaults();
        EXPECT_EQ(s.overlayName, c.overlay) << c.imageName;
        EXPECT_EQ(s.paletteName, c.palette) << c.imageName;
    }
    // A configuration's placement line asks for the same through its last flag.
    anim::AnimSettings& s = doc->settings();
    s.imageName = "D5";
    s.paletteName = "MINE.PLT";
    doc->setModified(false);
    view = new CHalvexAnimView(doc);
    // The last field, 1, asks for the image-name defaults. Applying them changes the palette and
    // marks the doc modified.
    ASSERT_TRUE(view->applyPlacementLine("-100 -100 0 0 -1 -1 -1 0 1"));
    EXPECT_EQ(s.paletteName, "over_ir.plt");
    EXPECT_TRUE(doc->isModified());
}
