// The polar picture window: a .NOA file opens in it on the half of channel A,
// zooming, swapping halves and the composite keep their rules, and a damaged
// file never takes the program down.

#include "polar/noa_file.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_sect_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_document_template.h"

#include "imaging/image_commands.h"
#include "platform/halvex_commands.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace polar;

namespace {

// Every message box is answered Ok, so no modal box stops a test.
QMessageBox::StandardButton answerOk(int, const QString&) {
    return QMessageBox::Ok;
}

class NoaaViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setMessageAnswerer(answerOk);
        frame = std::make_unique<platform::MdiFrame>();
        frame->registerTemplate(polarDocumentTemplate());
        frame->resize(1200, 900);
    }
    void TearDown() override {
        frame.reset();
        platform::setMessageAnswerer(nullptr);
    }

    // A NOAA picture of 300 lines: channel A's half at 60, the other at 200.
    QString writePicture(bool ascending) {
        PolarPicture p(kNoaa);
        p.setAscending(ascending);
        std::vector<std::uint8_t> line(2080);
        for (int k = 0; k < 300; ++k) {
            std::fill(line.begin(), line.begin() + 1040, ascending ? 200 : 60);
            std::fill(line.begin() + 1040, line.end(), ascending ? 60 : 200);
            // rowOfLine places received line k: descending on rows 0 to 299, ascending counting
            // down from row 2399, so 300 lines fill rows 2100 to 2399.
            p.storeRow(p.rowOfLine(k), line);
        }
        p.setLineCount(300);
        p.setNamePrefix(QStringLiteral("NOAA 19"));
        p.setFirstLineTime(1714564800);
        const QString path = dir.filePath(ascending ? "up.NOA" : "down.NOA");
        EXPECT_TRUE(writeNoaFile(path, p));
        return path;
    }

    CHalvexNOAAView* open(const QString& path) {
        platform::Document* doc = frame->openDocumentFile(path);
        if (!doc)
            return nullptr;
        for (QWidget* w : frame->viewsOf(doc))
            if (auto* v = qobject_cast<CHalvexNOAAView*>(w))
                return v;
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::MdiFrame> frame;
};

} // namespace

TEST_F(NoaaViewTest, OpensOnChannelAHalfAndZoomsSwapsAndComposes) {
    // Both orientations run through the same checks, with the expectations mirrored.
    for (const bool ascending : {false, true}) {
        CHalvexNOAAView* view = open(writePicture(ascending));
        ASSERT_NE(view, nullptr);
        QTest::qWait(20);
        // The window opens on channel A's half: column 0 for descending, 1040 for ascending.
        EXPECT_EQ(view->shownHalf(), ascending ? 1040 : 0);
        EXPECT_EQ(view->zoom(), 0);
        view->setZoom(1);
        // Zoom 1 halves the shown size: the 1040-column half becomes 520 wide.
        EXPECT_EQ(view->geometry().zoomedWidth(), 520);
        // The picture's own 300 lines at a half, not the empty picture space.
        EXPECT_EQ(view->geometry().zoomedHeight(), 150);
        EXPECT_EQ(view->geometry().firstShownRow(), ascending ? 2100 : 0);
        // Channel A's grey is what the half in view shows.
        const int aRow = ascending ? 2399 : 0;
        EXPECT_EQ(view->document()->GetPixel(view->shownHalf() + 5, aRow), 60);

        const QString title = view->document()->title();
        // Two swaps return to the starting half.
        view->swapHalf();
        EXPECT_EQ(view->shownHalf(), ascending ? 0 : 1040);
        view->swapHalf();
        EXPECT_EQ(view->shownHalf(), ascending ? 1040 : 0);

        // Turning the composite on marks the title with [RGB].
        view->setMultispectral(true, false);
        ASSERT_TRUE(view->multispectral());
        auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->windowTitle(), title + " [RGB]");
        // Red and green from channel A, blue from the other half.
        const QImage shown = view->exportImage();
        // The export holds the full half, 1040 columns by 300 lines, not the zoomed size.
        EXPECT_EQ(shown.width(), 1040);
        EXPECT_EQ(shown.height(), 300);
        EXPECT_EQ(shown.pixel(10, 10), qRgb(60, 60, 200));
        // Returning to zoom 0 ends the composite, restores channel A's half and clears the title
        // suffix.
        view->setZoom(0);
        EXPECT_FALSE(view->multispectral());
        EXPECT_EQ(view->shownHalf(), ascending ? 1040 : 0);
        EXPECT_EQ(sub->windowTitle(), title);
        // Windows are closed so the second orientation opens in a new window.
        frame->mdiArea()->closeAllSubWindows();
    }
}

TEST_F(NoaaViewTest, CompositeContrastComesFromItsFileAndTheCurvesHaveThreeBands) {
    CHalvexNOAAView* view = open(writePicture(false));
    ASSERT_NE(view, nullptr);
    QTest::qWait(20);
    view->setZoom(1);
    view->setMultispectral(true, false);
    // In the composite, the curves dialog shows one band per colour.
    view->openCurves();
    ASSERT_NE(view->curvesDialog(), nullptr);
    EXPECT_EQ(view->curvesDialog()->bands(), 3);

    // The blue table is inverted (255 - i) and saved to the default contrast file, which is named
    // after the picture (down.PCF).
    imaging::ContrastSettings stored = view->contrastSettings();
    stored.contrastSet = true;
    for (int i = 0; i < 256; ++i)
        stored.blue[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    stored.blueCurve = {5, 250, 60, 100, 180, 200};
    EXPECT_TRUE(view->defaultContrastPath().endsWith("down.PCF"));
    ASSERT_TRUE(imaging::writeContrastFile(view->defaultContrastPath(), stored));
    // Loading the default palette reads that file back into the view's blue table and curve.
    ASSERT_TRUE(view->onCommand(imaging::cmd::kLoadDefaultPalette));
    EXPECT_EQ(view->contrastSettings().blue, stored.blue);
    EXPECT_EQ(view->contrastSettings().blueCurve, stored.blueCurve);
    // Red and green from channel A (60), blue through the loaded table from 200.
    EXPECT_EQ(view->exportImage().pixel(10, 10) & 0xff, 55u);

    // Leaving the composite gives the dialog one band again.
    view->setMultispectral(false);
    EXPECT_EQ(view->curvesDialog()->bands(), 1);
}

TEST_F(NoaaViewTest, SectionSavedFromTheWindowOpensFiltersAndSavesAgain) {
    // Registering the section template is what lets an .NSC file open as a CHalvexNOAASectDoc.
    frame->registerTemplate(sectionDocumentTemplate());
    CHalvexNOAAView* view = open(writePicture(false));
    ASSERT_NE(view, nullptr);
    QTest::qWait(20);
    view->setZoom(1);
    // The section is cut from the right half, starting at its top row.
    view->setShownHalf(1040);
    view->setScrollPosition({0, 0});
    const QString cut = dir.filePath("cut.NSC");
    ASSERT_TRUE(view->saveSection(cut));
    platform::Document* doc = frame->openDocumentFile(cut);
    auto* section = qobject_cast<CHalvexNOAASectDoc*>(doc);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->pictureWidth(), 1040);
    EXPECT_EQ(section->GetPixel(5, 0), 200); // the right half of the picture
    EXPECT_EQ(section->GetPixel(5, 299), 200);
    EXPECT_EQ(section->GetPixel(5, 300), 0); // below the 300 lines held
    platform::CommandState invert;
    invert.id = halvex::cmd::kInvert;
    ASSERT_TRUE(section->onUpdateCommand(invert));
    EXPECT_FALSE(invert.enabled); // the turn belongs to whole pictures
    // Smoothing row 299 averages nine pixels, six of them 200 from the picture and three black
    // from the row below, giving 1200 / 9 = 133 with integer division.
    ASSERT_TRUE(section->onCommand(imaging::cmd::kSmooth));
    // The edge between the picture and the black below is smoothed.
    EXPECT_EQ(section->GetPixel(5, 299), (200 * 6) / 9);
    const QString again = dir.filePath("again.NSC");
    ASSERT_TRUE(section->saveFile(again, nullptr));
    QFile f(again);
    // The saved section has a fixed length of 832000 bytes, and the 1000-byte file below is
    // refused for its length alone.
    EXPECT_EQ(f.size(), 832000);
    // A file of another length is no section.
    QFile bad(dir.filePath("bad.NSC"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(1000, '\x01'));
    bad.close();
    EXPECT_EQ(frame->openDocumentFile(bad.fileName()), nullptr);
}

TEST_F(NoaaViewTest, ZoomToCursorTakesTheHalfUnderThePoint) {
    CHalvexNOAAView* view = open(writePicture(false));
    ASSERT_NE(view, nullptr);
    QTest::qWait(20);
    view->setScrollPosition({0, 0});
    // Points are measured from the left margin, which depends on the viewport width.
    const int margin = view->geometry().leftMargin(view->viewport()->width());
    // From zoom 0, a point 300 past the margin lies on the right half, and zooming in shows that
    // half; a point 100 past the margin gives the left half.
    view->zoomInTo(QPoint(margin + 300, 10));
    EXPECT_EQ(view->zoom(), 1);
    EXPECT_EQ(view->shownHalf(), 1040);
    view->setZoom(0);
    view->zoomInTo(QPoint(margin + 100, 10));
    EXPECT_EQ(view->shownHalf(), 0);
}

TEST_F(NoaaViewTest, DamagedFilesOpenAsFarAsTheyAreSound) {
    const QString good = writePicture(false);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The cases are 7 whole lines; 7 lines plus 900 stray bytes; 90 bytes, less than a header; an
    // empty file; and 5000 bytes of one value.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut.NOA", bytes.left(160 + 2080 * 7)},
        {"ragged.NOA", bytes.left(160 + 2080 * 7 + 900)},
        {"tiny.NOA", bytes.left(90)},
        {"empty.NOA", QByteArray()},
        {"noise.NOA", QByteArray(5000, '\x9c')},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        // Some cases may fail to open. Any that do open are drawn at zoom 2 and must hold no more
        // than 2400 lines.
        CHalvexNOAAView* view = open(path);
        if (view) {
            view->setZoom(2);
            view->viewport()->repaint();
            EXPECT_LE(view->document()->picture().lineCount(), 2400) << c.name;
        }
        frame->mdiArea()->closeAllSubWindows();
    }
    // A file cut after whole lines opens with exactly those 7 lines.
    CHalvexNOAAView* cut = open(dir.filePath("cut.NOA"));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->document()->picture().lineCount(), 7);
}
