// The grid in the polar picture window: "Calculate Grid" is offered only with
// elements, the grid then shows with a position readout under the pointer, and
// Adjust Grid moves the grid by the drag and only on OK.

#include "polar/noa_file.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/noaa_grid_overlay.h"
#include "polar/ui/polar_document_template.h"

#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace polar;

namespace {

// Installed in SetUp so that any message box raised by a command is answered Ok instead of waiting
// for a user.
QMessageBox::StandardButton answerOk(int, const QString&) {
    return QMessageBox::Ok;
}

class GridViewTest : public ::testing::Test {
protected:
    // The polar template is registered so that openDocumentFile can open the .NOA pictures written
    // below.
    void SetUp() override {
        platform::setMessageAnswerer(answerOk);
        frame = std::make_unique<platform::MdiFrame>();
        frame->registerTemplate(polarDocumentTemplate());
        frame->resize(1200, 900);
    }
    void TearDown() override {
        // The frame and its documents are destroyed while the answerer is still installed, so any
        // message raised while closing is still answered.
        frame.reset();
        platform::setMessageAnswerer(nullptr);
    }

    // A grey descending NOAA picture, with NOAA 19's elements when asked.
    QString writePicture(bool withElements) {
        PolarPicture p(kNoaa);
        std::vector<std::uint8_t> line(2080, 120);
        for (int k = 0; k < 600; ++k)
            p.storeRow(k, line);
        p.setLineCount(600);
        p.setNamePrefix(QStringLiteral("NOAA 19"));
        // 1611492000 is 40 minutes after noon on the elements' epoch day, close enough for the
        // grid to be calculated.
        p.setFirstLineTime(1611492000);
        if (withElements) {
            PolarElements e;
            e.epochYear = 21;
            e.epochDay = 24.11321805;
            e.inclinationDeg = 99.1927;
            e.ascendingNodeDeg = 41.1717;
            e.eccentricity = 0.0014063;
            e.argPerigeeDeg = 173.6595;
            e.meanAnomalyDeg = 186.4756;
            e.meanMotionRevPerDay = 14.12449631;
            p.setElements(e);
        }
        // Distinct names let the bare and the gridded picture be opened side by side in one test.
        const QString path = dir.filePath(withElements ? "gridded.NOA" : "bare.NOA");
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_TRUE(writeNoaFile(path, p));
        return path;
    }

    // Returns the first view of the opened document that is a NOAA picture view, or null if the
    // file did not open or no such view exists.
    CHalvexNOAAView* open(const QString& path) {
        platform::Document* doc = frame->openDocumentFile(path);
        if (!doc)
            return nullptr;
        for (QWidget* w : frame->viewsOf(doc))
            if (auto* v = qobject_cast<CHalvexNOAAView*>(w))
                return v;
        return nullptr;
    }

    // The view is asked first and the document only when the view does not handle the command id,
    // the same order in which commands are routed.
    static bool enabled(CHalvexNOAAView* view, int id) {
        platform::CommandState state;
        state.id = id;
        if (!view->onUpdateCommand(state))
            view->document()->onUpdateCommand(state);
        return state.enabled;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::MdiFrame> frame;
};

} // namespace

// Without elements neither Calculate Grid nor Grid On is offered; with them, Adjust Grid stays off
// until a grid exists.
TEST_F(GridViewTest, CalculateGridNeedsElementsAndThenShowsPositions) {
    CHalvexNOAAView* bare = open(writePicture(false));
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(enabled(bare, cmd::kCalculateGrid));
    EXPECT_FALSE(enabled(bare, cmd::kGridOn));

    CHalvexNOAAView* view = open(writePicture(true));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(enabled(view, cmd::kCalculateGrid));
    EXPECT_FALSE(enabled(view, cmd::kAdjustGrid));
    ASSERT_TRUE(view->document()->onCommand(cmd::kCalculateGrid));
    EXPECT_TRUE(view->document()->gridCalculated());
    EXPECT_TRUE(view->gridOverlay().gridShown());
    EXPECT_TRUE(enabled(view, cmd::kAdjustGrid));

    // The readout under the picture's centre column names a place.
    view->setZoom(0);
    // At zoom 0, picture point (509, 100) is mapped to window coordinates and a move event is sent
    // there; a degree sign in the readout shows that a position was found.
    const QPoint centre = view->pictureToWindow().map(QPoint(509, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre),
                     view->viewport()->mapToGlobal(QPointF(centre)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    EXPECT_TRUE(view->positionReadout().contains(QChar(0xB0)))
        << view->positionReadout().toStdString();
    EXPECT_TRUE(view->gridOverlay().readout(5, 100).isEmpty()); // beyond the scan
}

TEST_F(GridViewTest, AdjustGridMovesTheGridByTheDragOnlyOnOk) {
    CHalvexNOAAView* view = open(writePicture(true));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->document()->onCommand(cmd::kCalculateGrid));
    // Cancel runs first, so the OK round starts from zero offsets and the drag from (400, 200) to
    // (410, 230) must give exactly 10 and 30.
    for (const bool ok : {false, true}) {
        ASSERT_TRUE(view->onCommand(cmd::kAdjustGrid));
        AdjustGridDialog* dialog = view->gridOverlay().adjustDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(view->gridOverlay().press(400, 200));
        EXPECT_FALSE(dialog->oldText().isEmpty());
        EXPECT_TRUE(view->gridOverlay().drag(410, 230));
        EXPECT_NE(dialog->newText(), dialog->oldText());
        if (ok)
            dialog->accept();
        else
            dialog->reject();
        // Events are processed so that the dialog's closing is handled before adjusting() is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->gridOverlay().adjusting());
        const PolarPicture& p = view->document()->picture();
        EXPECT_EQ(p.gridX(), ok ? 10 : 0);
        EXPECT_EQ(p.gridY(), ok ? 30 : 0);
    }
}

TEST_F(GridViewTest, ExportCarriesTheOverlayOnlyWhileShown) {
    CHalvexNOAAView* view = open(writePicture(true));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->document()->onCommand(cmd::kCalculateGrid));
    GridSettings& settings = gridSettings();
    const GridSettings saved = settings;
    settings.gridLineColour = QColor(255, 85, 85);
    settings.gridMarkerColour = QColor(0, 255, 0);
    // The user stands under picture point (500, 300).
    const PolarPicture& p = view->document()->picture();
    const GridPoint under = fromPicture(*scanGeometryOf(kNoaa), p.ascending(), 500, 300);
    settings.userLocation = unprojectPoint(view->document()->grid().frame, under.x, under.line);
    ASSERT_TRUE(settings.userLocation.has_value());

    // The search area is clipped to the image, and pixels are compared on RGB only, ignoring
    // alpha.
    auto count = [](const QImage& image, QRgb colour, QRect where) {
        int n = 0;
        where &= image.rect();
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
        return n;
    };
    const QRgb grid = qRgb(255, 85, 85), marker = qRgb(0, 255, 0);
    const int top = p.firstStoredRow();

    QImage image = view->exportImage();
    // The export holds 1040 columns, half of the stored 2080-byte line.
    ASSERT_EQ(image.width(), 1040);
    EXPECT_GT(count(image, grid, image.rect()), 1000);
    EXPECT_EQ(count(image, marker, image.rect()), 0);

    view->gridOverlay().setGridShown(false);
    view->gridOverlay().setMarkerShown(true);
    image = view->exportImage();
    EXPECT_EQ(count(image, grid, image.rect()), 0);
    // The X of the marker crosses at the user's place.
    const QRect around(500 - 8, 300 - top - 8, 17, 17);
    EXPECT_GE(count(image, marker, around), 20);
    EXPECT_EQ(count(image, marker, image.rect()), count(image, marker, around));

    view->gridOverlay().setMarkerShown(false);
    image = view->exportImage();
    EXPECT_EQ(count(image, marker, image.rect()), 0);
    // gridSettings() returns a shared reference, so the saved values are put back for later tests.
    settings = saved;
}
