// Temperatures in the polar window: the halves carry their channels in the title
// once shown zoomed, the infrared half reads temperatures under the cursor, in
// Set Colours and in the temperature slice, and swapping ends a slice.

#include "polar/noa_file.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_document_template.h"

#include "imaging/image_commands.h"
#include "imaging/imaging_settings.h"
#include "imaging/temperature_slice.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "tools/rxsim/apt_synth.h"

#include "apt_ir_model.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace polar;

namespace {

// Every message box is answered Ok, so no modal box stops the test.
QMessageBox::StandardButton answerOk(int, const QString&) {
    return QMessageBox::Ok;
}

// The synthesized telemetry and the grey lookups use the same PRT step, so the greys written and
// the greys looked up agree.
constexpr int kStep = satviews::apt::kTypicalPrtStep;
// Scene temperatures in kelvin, one band each; the checks below expect each one back as k - 273
// degrees.
const std::vector<double> kScene{220.0, 250.0, 280.0, 300.0};

class NoaaTemperatureViewTest : public ::testing::Test {
protected:
    // The calibration files are removed before copying, because QFile::copy fails when the target
    // already exists.
    void SetUp() override {
        platform::setMessageAnswerer(answerOk);
        // The calibration files the program ships, in the test's station directory.
        ASSERT_TRUE(QDir().mkpath(platform::StationDir::path()));
        for (const char* name : {"TEMP1.NUM", "POS1.NUM"}) {
            const QString to = platform::StationDir::filePath(QString::fromLatin1(name));
            QFile::remove(to);
            ASSERT_TRUE(
                QFile::copy(platform::StationDir::productDataDir() + QLatin1Char('/') + name, to))
                << name;
        }
        frame = std::make_unique<platform::MdiFrame>();
        frame->registerTemplate(polarDocumentTemplate());
        frame->resize(1200, 900);
        // Celsius is selected so that temperatureAt can be compared with k - 273.
        imaging::imagingSettings().tempsDegF = false;
    }
    void TearDown() override {
        frame.reset();
        platform::setMessageAnswerer(nullptr);
    }

    // A descending pass as the decoder stores it: channel 2 on the left, a
    // channel-4 scene of known temperatures on the right.
    QString writePass() {
        // Each synthesized line is rendered as words, with channel 2 in one half and a channel-4
        // band scene in the other.
        synth::AptPass pass;
        pass.lines = 400;
        pass.channelA = 2;
        pass.channelB = 4;
        pass.telemetry.prtStep = kStep;
        pass.pictureB = std::make_shared<synth::TemperatureBands>(
            kScene, [](double k) { return satviews::apt::sceneGrey(4, k, kStep); });
        const synth::AptSynth apt(pass);
        PolarPicture p(kNoaa);
        // Two consecutive lines are rendered side by side. The stored row is the 2080-word window
        // that starts 20 words into line k and runs 20 words into line k + 1.
        std::vector<std::uint8_t> words(2 * 2080);
        for (int k = 0; k < pass.lines; ++k) {
            apt.renderWords(k, std::span<std::uint8_t, 2080>(words.data(), 2080));
            apt.renderWords(k + 1, std::span<std::uint8_t, 2080>(words.data() + 2080, 2080));
            p.storeRow(k, std::span<const std::uint8_t>(words.data() + 20, 2080));
        }
        p.setLineCount(pass.lines);
        // The name prefix and first-line time go into the document title that the window titles
        // are compared against.
        p.setNamePrefix(QStringLiteral("NOAA 19"));
        p.setFirstLineTime(1714564800);
        const QString path = dir.filePath(QStringLiteral("pass.NOA"));
        EXPECT_TRUE(writeNoaFile(path, p));
        return path;
    }

    // Returns the first CHalvexNOAAView among the document's views, or nullptr when the file fails
    // to open or no such view exists.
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

TEST_F(NoaaTemperatureViewTest, HalvesCarryChannelsAndTheInfraredHalfReadsTemperatures) {
    CHalvexNOAAView* view = open(writePass());
    ASSERT_NE(view, nullptr);
    // Lets queued events run before the window title is read.
    QTest::qWait(20);
    auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QString title = view->document()->title();
    EXPECT_EQ(sub->windowTitle(), title);

    platform::CommandState slice;
    slice.id = imaging::cmd::kTemperatureSlice;
    // At zoom 1 one half fills the window, and the title names its channel. The visible half has
    // no temperatures, so the slice command is disabled.
    view->setZoom(1);
    EXPECT_EQ(sub->windowTitle(), title + QStringLiteral(" [VIS2]"));
    ASSERT_TRUE(view->onUpdateCommand(slice));
    EXPECT_FALSE(slice.enabled);

    // After a swap the infrared half is shown. Column 1500 lies in it, and each band reads within
    // 2 degrees of its Celsius value. Column 500 lies in the visible half, which gives 1000 for
    // every grey.
    view->swapHalf();
    EXPECT_EQ(sub->windowTitle(), title + QStringLiteral(" [IR4]"));
    CHalvexNOAADoc* doc = view->document();
    for (double k : kScene) {
        const int grey = satviews::apt::sceneGrey(4, k, kStep);
        EXPECT_NEAR(doc->temperatureAt(1500, grey), k - 273, 2.0);
        EXPECT_EQ(doc->temperatureAt(500, grey), 1000);
    }
    // On the infrared half the slice command is enabled, and running it opens a visible slice
    // window.
    ASSERT_TRUE(view->onUpdateCommand(slice));
    EXPECT_TRUE(slice.enabled);
    ASSERT_TRUE(view->onCommand(imaging::cmd::kTemperatureSlice));
    ASSERT_NE(view->sliceWindow(), nullptr);
    EXPECT_TRUE(view->sliceWindow()->isVisible());
    // The 280 K band (7 C) falls in the 5+ slice.
    const int grey = satviews::apt::sceneGrey(4, 280.0, kStep);
    // The palette entry at that band's grey must carry the slice colour, with colour display
    // switched on.
    const ColourEntry& e = view->colours().table()[grey];
    EXPECT_EQ((std::array<int, 3>{e.red, e.green, e.blue}), (std::array<int, 3>{0, 191, 63}));
    EXPECT_TRUE(view->colours().table().colourOn());

    // Swapping back to the visible half hides the slice window and switches colour off.
    view->swapHalf();
    EXPECT_FALSE(view->sliceWindow()->isVisible());
    EXPECT_FALSE(view->colours().table().colourOn());
    // Subwindows are closed before TearDown destroys the frame.
    frame->mdiArea()->closeAllSubWindows();
}
