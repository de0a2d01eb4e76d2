/*
 * Tests CHalvexView inside a real QApplication by building a view over a fresh document, driving
 * it with synthetic mouse and key events, and checking coordinate mapping, rendering, selections,
 * command states and window placement. The fixture creates the document in SetUp, view() builds
 * and shows the view, and TearDown deletes both, so a test that hands the view to another owner
 * must null m_view. pixel() writes straight into the picture buffer, so tests call updateAllViews
 * before taking a snapshot. The last test checks CHistBox::barHeight alone, without the fixture.
 */
#include "geo/ui/halvex_view.h"
#include "imaging/image_commands.h"
#include "imaging/imaging_settings.h"
#include "imaging/palette_file.h"
#include "imaging/ui/contents_snapshot.h"
#include "imaging/ui/hist_box.h"
#include "imaging/ui/set_colours_dialog.h"

#include "geo/ui/halvex_doc.h"
#include "platform/halvex_commands.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// fontconfig keeps its caches until the process ends; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

// The application is built once and never deleted, so it outlives every test; argc and argv are
// static because QApplication keeps referring to them for its whole lifetime.
QApplication& app() {
    static int argc = 1;
    static char name[] = "imaging_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        // A QApplication must exist before any widget is made, so this runs before the document
        // and view.
        app();
        m_doc = new CHalvexDoc;
        ASSERT_TRUE(m_doc->newDocument());
        // Tests start with the document not live; CommandAvailability shows that live mode
        // disables several commands.
        m_doc->setLive(false);
    }
    void TearDown() override {
        delete m_view;
        delete m_doc;
    }
    // Scroll is reset to the origin, and processEvents lets the show and resize settle so the
    // viewport size is final before the test reads it.
    CHalvexView& view(QSize size, int zoom = 0) {
        m_view = new CHalvexView(m_doc);
        m_view->resize(size);
        m_view->setZoom(zoom);
        m_view->setScrollPosition({0, 0});
        m_view->show();
        QCoreApplication::processEvents();
        return *m_view;
    }
    // Sends a press at from, a single move to to with the left button held, and a release at to,
    // all to the viewport where the view takes its mouse input; passing from equal to to gives a
    // click without a drag.
    void click(QPoint from, QPoint to) {
        QWidget* vp = m_view->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
    }
    // Buffer rows run bottom-up on an 800-row picture: yFromTop 0 reads bufferRow(799) and
    // yFromTop 799 reads bufferRow(0); the reference lets a test write a pixel in place.
    std::uint8_t& pixel(int x, int yFromTop) {
        return m_doc->picture().bufferRow(799 - yFromTop)[static_cast<std::size_t>(x)];
    }

    CHalvexDoc* m_doc = nullptr;
    CHalvexView* m_view = nullptr;
};

// Runs the view's update handler for one command id, expects the id to be handled, and returns its
// enabled flag.
bool enabled(CHalvexView& v, int id) {
    platform::CommandState s;
    s.id = id;
    EXPECT_TRUE(v.onUpdateCommand(s));
    return s.enabled;
}

} // namespace

TEST_F(ViewTest, HalfSizeMappingAndCentring) {
    CHalvexView& v = view({420, 400});
    EXPECT_EQ(v.viewport()->size(), QSize(420, 400));
    // At zoom 0 each screen pixel covers two picture pixels, so the viewport centre (210, 200)
    // lands on picture point (420, 400).
    EXPECT_EQ(v.pictureAt({210, 200}), (imaging::Point{420, 400}));
    EXPECT_EQ(v.pictureAt({0, 0}), (imaging::Point{0, 0}));

    // In a larger window the picture is centred inside a white frame on black.
    v.resize(620, 500);
    QCoreApplication::processEvents();
    // The half-size picture is 420 by 400, so the origin is ((620 − 420) / 2, (500 − 400) / 2) =
    // (100, 50).
    EXPECT_EQ(v.pictureOrigin(), QPoint(100, 50));
    pixel(0, 0) = 255;
    m_doc->updateAllViews();
    const QImage shot = v.contentsImage();
    EXPECT_EQ(shot.pixel(99, 200), qRgb(255, 255, 255));  // frame left of the picture
    EXPECT_EQ(shot.pixel(100, 49), qRgb(255, 255, 255));  // frame above it
    EXPECT_EQ(shot.pixel(520, 450), qRgb(255, 255, 255)); // frame right and below
    EXPECT_EQ(shot.pixel(10, 10), qRgb(0, 0, 0));         // black background
    EXPECT_EQ(shot.pixel(100, 50), qRgb(255, 255, 255));  // picture point (0, 0)
    // At half size, screen (101, 51) shows picture point (2, 2), which is still zero.
    EXPECT_EQ(shot.pixel(101, 51), qRgb(0, 0, 0));
}

TEST_F(ViewTest, ZoomKeepsTheCentreAndScrollsByPages) {
    CHalvexView& v = view({400, 300}, 0);
    const QPoint middle(v.viewport()->width() / 2, v.viewport()->height() / 2);
    const imaging::Point before0 = v.pictureAt(middle);
    v.setZoom(2);
    QCoreApplication::processEvents();
    // The picture point at the window centre stays there.
    const imaging::Point centre = v.pictureAt(middle);
    EXPECT_NEAR(centre.x, before0.x, 2);
    EXPECT_NEAR(centre.y, before0.y, 2);
    const QPoint before = v.scrollPosition();
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&v, &pageDown);
    // At zoom 2 a page moves 160 rows, and the following Down arrow adds 32 more, giving 192.
    EXPECT_EQ(v.scrollPosition().y(), before.y() + 160);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&v, &down);
    EXPECT_EQ(v.scrollPosition().y(), before.y() + 192);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&v, &end);
    // End scrolls to the bottom: the 800 picture rows are 1600 screen rows at zoom 2.
    EXPECT_EQ(v.scrollPosition().y(), 1600 - v.viewport()->height());
    EXPECT_FALSE(enabled(v, halvex::cmd::kZoomIn) && v.zoom() == 3);
}

TEST_F(ViewTest, ReliefOfZerosIsFlatAndBrightPixelsRise) {
    CHalvexView& v = view({300, 300}, 1);
    v.setThreeD(true);
    QImage shot = v.contentsImage();
    for (int y : {0, 14, 15, 200})
        EXPECT_EQ(shot.pixel(100, y), qRgb(0, 0, 0)) << y;
    // At zoom 1 screen and picture pixels match; in 3D the picture's place is drawn 15 rows lower
    // and a value of 255 lifts the pixel 15 rows, so row 100 and row 115 turn white while row 116
    // and the neighbouring column stay black.
    pixel(100, 100) = 255;
    m_doc->updateAllViews();
    shot = v.contentsImage();
    EXPECT_EQ(shot.pixel(100, 99), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(100, 100), qRgb(255, 255, 255)); // risen 15 rows above its place
    EXPECT_EQ(shot.pixel(100, 115), qRgb(255, 255, 255)); // its place, moved down 15
    EXPECT_EQ(shot.pixel(100, 116), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(101, 110), qRgb(0, 0, 0));
}

TEST_F(ViewTest, SnapshotWidthIsRoundedDownToFour) {
    CHalvexView& v = view({803, 500});
    const QImage shot = v.contentsImage();
    ASSERT_EQ(shot.width(), 803);
    ASSERT_EQ(shot.height(), 500);
    // The bitmap is a 24-bit BMP whose width is cut from 803 to 800; fields are read at their
    // standard header offsets: 2 file size, 18 width, 22 height, 28 bits per pixel, 38 horizontal
    // pixels per metre.
    const auto bmp = imaging::snapshotBitmap(shot);
    // Reads a little-endian 32-bit field at byte offset o.
    auto u32 = [&](std::size_t o) {
        return bmp[o] | (bmp[o + 1] << 8) | (bmp[o + 2] << 16) | (bmp[o + 3] << 24);
    };
    EXPECT_EQ(u32(18), 800u);
    EXPECT_EQ(u32(22), 500u);
    EXPECT_EQ(bmp[28], 24);
    // 800 pixels × 3 bytes is 2400 per row, already a multiple of four, so rows carry no padding
    // and the file is the pixel data plus the 54-byte header.
    EXPECT_EQ(u32(2), 800u * 3 * 500 + 54);
    EXPECT_EQ(bmp.size(), 800u * 3 * 500 + 54);
    EXPECT_EQ(u32(38), 2880u);
}

TEST_F(ViewTest, PointAndTransectSelections) {
    // The left half of the 840 by 800 picture is 10 and the right half 200, so a sample's value
    // shows which half it came from.
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 840; ++x)
            pixel(x, y) = static_cast<std::uint8_t>(x < 420 ? 10 : 200);
    // The histogram is rebuilt after the buffer writes so the whole-picture counts match them.
    m_doc->MakeHistogram();
    CHalvexView& v = view({420, 400});

    // An area: the histogram of the rectangle from (20, 20) to (100, 60).
    click({10, 10}, {50, 30});
    EXPECT_EQ(m_doc->GetPixelCount(), 81u * 41u);
    EXPECT_EQ(m_doc->GetHistogram()[10], 81u * 41u);
    // A click without dragging brings back the whole picture's histogram.
    click({10, 10}, {10, 10});
    EXPECT_EQ(m_doc->GetPixelCount(), 840u * 800u);

    v.setMode(CHalvexView::Mode::Transect);
    click({5, 5}, {5, 5});
    EXPECT_EQ(v.transectBox(), nullptr); // no line, no samples
    // The screen line y = 100 maps to picture row 200; sample 0 lies in the left half and sample
    // 399 in the right.
    click({0, 100}, {400, 100});
    ASSERT_NE(v.transectBox(), nullptr);
    EXPECT_EQ(v.transectBox()->samples()[0], 10);
    EXPECT_EQ(v.transectBox()->samples()[399], 200);
    EXPECT_EQ(v.transectBox()->windowTitle(), "Transect : New Image");
}

TEST_F(ViewTest, CommandAvailability) {
    // Under these picture infos boundaries are offered for D2 but not for GOES8_NEIR, and
    // setBoundaries refuses LZ.
    m_doc->SetPictureInfo("GOES8_NEIR", 0, 1, "GOES");
    CHalvexView& v = view({420, 400});
    EXPECT_FALSE(enabled(v, imaging::cmd::kShowBoundaries));
    m_doc->SetPictureInfo("D2", 0, 0, "D2");
    EXPECT_TRUE(enabled(v, imaging::cmd::kShowBoundaries));
    EXPECT_TRUE(v.setBoundaries(true));
    m_doc->SetPictureInfo("LZ", 0, 0, "LZ");
    EXPECT_FALSE(v.setBoundaries(true));

    m_doc->setLive(true);
    EXPECT_FALSE(enabled(v, imaging::cmd::kShowBoundaries));
    EXPECT_FALSE(enabled(v, imaging::cmd::kThreeD));
    EXPECT_FALSE(enabled(v, imaging::cmd::kSetColours));
    EXPECT_FALSE(enabled(v, imaging::cmd::kLoadDefaultPalette));
    EXPECT_TRUE(enabled(v, imaging::cmd::kEqualize));
    m_doc->setLive(false);

    platform::CommandState s;
    s.id = imaging::cmd::kThreeD;
    v.onUpdateCommand(s);
    EXPECT_EQ(s.text, "3&D Display");
    // Running the command toggles 3D, and the menu text follows the new state.
    v.onCommand(imaging::cmd::kThreeD);
    v.onUpdateCommand(s);
    EXPECT_EQ(s.text, "3&D Off");
}

TEST_F(ViewTest, SetColoursEditsAtOnceAndCancelRestores) {
    CHalvexView& v = view({420, 400});
    v.colours().openSetColours();
    imaging::SetColoursDialog* d = v.colours().setColoursDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Set Colours : New Image");
    EXPECT_EQ(d->temperatureText(), "T=????");
    // While the dialog is open the command is disabled, so a view cannot open a second one.
    EXPECT_FALSE(enabled(v, imaging::cmd::kSetColours)); // one dialog per view
    // The table is copied before editing so the cancel check below compares against the original
    // values.
    const CColourTable before = v.colours().table();

    d->setMode(imaging::EditMode::Transition);
    d->setLevel(0);
    EXPECT_EQ(d->levelText(), "I=  0");
    // Edits reach the view's table at once: entry 0 becomes blue 200, entry 255 stays white,
    // colour display turns on, and display colour 0 follows.
    d->setColour(0, 0, 200);
    const CColourTable& t = v.colours().table();
    EXPECT_EQ(t[0].blue, 200);
    EXPECT_EQ(t[255].red, 255);
    EXPECT_EQ(t[255].blue, 255);
    EXPECT_TRUE(t.colourOn());
    EXPECT_EQ(v.colours().displayColours()[0], qRgb(0, 0, 200));
    EXPECT_FALSE(d->clearEnabled()); // level 0 is never cleared

    d->reject();
    EXPECT_EQ(v.colours().table(), before);
}

TEST_F(ViewTest, OverlaidPictureIsColouredOnLoad) {
    QTemporaryDir dir;
    CColourTable pal;
    pal.setColour(3, 1, 2, 3);
    ASSERT_TRUE(imaging::savePaletteFile(dir.filePath("vis.plt"), pal));
    // The VIS palette setting points at a palette whose entry 3 is (1, 2, 3), which the opened
    // picture should pick up.
    imaging::imagingSettings().paletteVIS = dir.filePath("vis.plt");

    geodoc::GeoPicture p;
    p.setPictureInfo("C2", 1, 0, "C2 title");
    ASSERT_TRUE(geodoc::writeDatFile(dir.filePath("C2.DAT"), p));
    // The fixture's document is replaced so TearDown deletes the one opened from the file.
    delete m_doc;
    m_doc = new CHalvexDoc;
    ASSERT_TRUE(m_doc->openFile(dir.filePath("C2.DAT"), nullptr));
    CHalvexView& v = view({420, 400});
    EXPECT_TRUE(v.colours().table().colourOn());
    EXPECT_EQ(v.colours().table()[3].blue, 3);
    // Global settings are reset so later tests see the defaults.
    imaging::imagingSettings() = imaging::ImagingSettings();
}

TEST_F(ViewTest, PlacementLine) {
    // The area outlives nothing past the test body; on destruction it deletes the sub window and
    // with it the view.
    QMdiArea area;
    area.resize(1000, 900);
    area.show();
    m_view = new CHalvexView(m_doc);
    QMdiSubWindow* sub = area.addSubWindow(m_view);
    sub->show();
    QCoreApplication::processEvents();
    // Fields 10 20 410 320 are left, top, right, bottom, giving a 400 by 300 sub window; then zoom
    // 2 and scroll (100, 200).
    ASSERT_TRUE(m_view->applyPlacementLine("10 20 410 320 2 100 200 0 1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->geometry(), QRect(10, 20, 400, 300));
    EXPECT_EQ(m_view->zoom(), 2);
    EXPECT_EQ(m_view->scrollPosition(), QPoint(100, 200));
    // The eighth field comes out as 1 where the input had 0, matching the argument 1 passed in,
    // and the line ends with a newline.
    EXPECT_EQ(m_view->placementLine(1), "10 20 410 320 2 100 200 1 1\n");
    EXPECT_FALSE(m_view->applyPlacementLine("garbage"));
    m_view = nullptr; // the sub window owns it
}

// barHeight(count, total) is 0 for no pixels or a zero total, at least 1 for any pixel, and
// reaches the full 80 once count is a 1/80 share of total.
TEST(HistBox, BarHeights) {
    EXPECT_EQ(CHistBox::barHeight(0, 1000), 0);
    EXPECT_EQ(CHistBox::barHeight(1, 1000000), 1);   // a pixel always shows
    EXPECT_EQ(CHistBox::barHeight(1000, 80000), 80); // 1/80 reaches full height
    EXPECT_EQ(CHistBox::barHeight(5, 0), 0);
}
