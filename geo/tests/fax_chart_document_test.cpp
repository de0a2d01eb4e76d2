// Radiofax charts opened as picture documents: any size, the text fields kept
// on save, the filters over the whole chart, damaged files refused, and the
// picture window over a chart of its own height.

#include "geo/ui/fax_chart_document.h"
#include "geo/ui/halvex_view.h"

#include "imaging/image_commands.h"
#include "platform/halvex_commands.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// LeakSanitizer reads this hook for suppression patterns. Leaks found inside the fontconfig
// library are not reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

// Creates one QApplication for the whole process on first use and never deletes it. argc and argv
// are static because QApplication keeps referring to them while it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "fax_chart_document_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A chart whose pixel at (x, y) is (x + 3y) mod 256, written the way the
// Radiofax window writes it.
audio::FaxPicture patternChart(int width, int lines) {
    audio::FaxPicture chart;
    chart.width = width;
    // Charts wider than 1200 pixels get the wide IOC, and narrower ones the narrow IOC.
    chart.ioc = width > 1200 ? audio::kFaxIocWide : audio::kFaxIocNarrow;
    chart.lpm = 120;
    chart.ending = audio::FaxEnding::StopTone;
    // The size is computed in size_t so width × lines is not done in int.
    chart.pixels.resize(static_cast<std::size_t>(width) * lines);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x)
            chart.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>((x + 3 * y) % 256);
    return chart;
}

// Returns true only when the file opened and every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Asks the document for the command's state. It expects the document to handle the id, and returns
// whether the command is enabled.
bool enabled(fax::FaxChartDocument& doc, int id) {
    platform::CommandState s;
    s.id = id;
    EXPECT_TRUE(doc.onUpdateCommand(s));
    return s.enabled;
}

// The same query, but put to the picture window instead of the document.
bool enabledInView(CHalvexView& view, int id) {
    platform::CommandState s;
    s.id = id;
    EXPECT_TRUE(view.onUpdateCommand(s));
    return s.enabled;
}

class FaxChartDocumentTest : public testing::Test {
protected:
    // Makes sure the QApplication exists before any document, image or window is made.
    void SetUp() override { app(); }
    QString saveChart(const audio::FaxPicture& chart) {
        QString error;
        // Every save uses the same base name, and the path that comes back is the one to open. On
        // failure the path is empty and the error says why.
        const QString path = fax::saveFaxPicture(m_dir.path(), "DDH_20261215_1102", chart, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FaxChartDocumentTest, OpensAtItsOwnSizeAndSavesBackWithItsText) {
    const struct {
        int width;
        int lines;
    } sizes[] = {{1810, 37}, {905, 1201}, {905, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.lines);
        const audio::FaxPicture chart = patternChart(size.width, size.lines);
        const QString path = saveChart(chart);
        fax::FaxChartDocument doc;
        QString error;
        ASSERT_TRUE(doc.openFile(path, &error)) << error.toStdString();
        EXPECT_EQ(doc.pictureWidth(), size.width);
        EXPECT_EQ(doc.pictureHeight(), size.lines);
        EXPECT_EQ(doc.GetPixelCount(), static_cast<std::uint32_t>(size.width * size.lines));
        // Rows counted from the top, as the chart was drawn.
        EXPECT_EQ(doc.GetPixel(5, size.lines - 1), (5 + 3 * (size.lines - 1)) % 256);
        // On the top row of the 1810-wide chart, the last pixel is 1809 mod 256 = 17.
        EXPECT_EQ(doc.GetPixel(size.width - 1, 0), (size.width - 1) % 256);
        // y equal to the line count is one past the last row. It reads as 0 instead of failing.
        EXPECT_EQ(doc.GetPixel(0, size.lines), 0);
        EXPECT_EQ(doc.rowsTopFirst(), chart.pixels);
        // The comment is built from the chart's lpm of 120.
        EXPECT_TRUE(doc.text().comment.contains("120 lines a minute"))
            << doc.text().comment.toStdString();
        EXPECT_FALSE(doc.HasTemperatureCalibration());

        const QString copy = m_dir.filePath("copy.png");
        // The copy is read back with loadFaxPng so its pixels and text fields can be compared with
        // the document's.
        ASSERT_TRUE(doc.saveFile(copy, &error)) << error.toStdString();
        fax::FaxPngText text;
        const auto back = fax::loadFaxPng(copy, &error, &text);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(back->pixels, chart.pixels);
        EXPECT_EQ(text.title, doc.text().title);
        EXPECT_EQ(text.comment, doc.text().comment);
    }
}

TEST_F(FaxChartDocumentTest, DamagedOrForeignFilesAreRefusedWithTheirReason) {
    const QString good = saveChart(patternChart(905, 40));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    // A colour picture is a valid PNG. It is refused because it is not grey, and the message says
    // so.
    QImage colour(30, 20, QImage::Format_RGB32);
    colour.fill(Qt::red);
    const QString colourPath = m_dir.filePath("colour.png");
    ASSERT_TRUE(colour.save(colourPath, "PNG"));
    QByteArray flipped = png;
    // Starting at offset 60, every seventh byte is XORed, so the damage lies past the start of the
    // file.
    for (qsizetype k = 60; k < flipped.size(); k += 7)
        flipped[k] = static_cast<char>(flipped[k] ^ 0x5A);

    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("not a picture at all")},
        {"cut.png", png.left(png.size() / 2)},
        {"header.png", png.left(20)},
        {"flipped.png", flipped},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        const QString path = m_dir.filePath(d.name);
        // For the empty case, the result of the write is not checked.
        ASSERT_TRUE(writeBytes(path, d.bytes) || d.bytes.isEmpty());
        fax::FaxChartDocument doc;
        QString error;
        EXPECT_FALSE(doc.openFile(path, &error));
        // The error names the file it refused.
        EXPECT_TRUE(error.contains(d.name)) << error.toStdString();
    }
    fax::FaxChartDocument doc;
    QString error;
    EXPECT_FALSE(doc.openFile(colourPath, &error));
    EXPECT_TRUE(error.contains("grey")) << error.toStdString();
}

TEST_F(FaxChartDocumentTest, FiltersWorkOverTheWholeChartAndMasksAreNotOffered) {
    // A black chart with one white line near the bottom: smoothing spreads it to
    // the lines either side, and no further.
    audio::FaxPicture chart = patternChart(905, 1500);
    // patternChart only supplies the header values here; every pixel is then set to black.
    std::fill(chart.pixels.begin(), chart.pixels.end(), 0);
    const int white = 1400;
    // Row 1400 is filled with 905 white pixels.
    std::fill_n(chart.pixels.begin() + white * 905, 905, 255);
    fax::FaxChartDocument doc;
    QString error;
    ASSERT_TRUE(doc.openFile(saveChart(chart), &error)) << error.toStdString();

    EXPECT_TRUE(enabled(doc, imaging::cmd::kSmooth));
    // Overlay commands are not offered for a radiofax chart.
    EXPECT_FALSE(enabled(doc, halvex::cmd::kAddOverlay));
    EXPECT_FALSE(enabled(doc, halvex::cmd::kRemoveOverlay));
    ASSERT_TRUE(doc.onCommand(imaging::cmd::kSmooth));
    // After smoothing, the rows either side of the white line are lighter and the line itself is
    // darker. Rows three away stay black.
    EXPECT_GT(doc.GetPixel(400, white - 1), 0);
    EXPECT_GT(doc.GetPixel(400, white + 1), 0);
    EXPECT_LT(doc.GetPixel(400, white), 255);
    EXPECT_EQ(doc.GetPixel(400, white - 3), 0);
    EXPECT_EQ(doc.GetPixel(400, white + 3), 0);
    EXPECT_TRUE(doc.isModified());
    // The histogram follows the filtered chart.
    std::uint32_t counted = 0;
    for (int v = 0; v < 256; ++v)
        counted += doc.GetHistogram()[v];
    // The histogram still counts every pixel: 905 × 1500 = 1,357,500.
    EXPECT_EQ(counted, 905u * 1500u);
    // Before smoothing, every row except the white one was black, which is 905 × 1499 zeros.
    // Smoothing lowers that count.
    EXPECT_LT(doc.GetHistogram()[0], 905u * 1499u);
}

TEST_F(FaxChartDocumentTest, PictureWindowShowsTheChartToItsLastLine) {
    // Dark on top, light at the bottom, 1300 lines: a window scrolled to its end
    // shows the light last lines.
    audio::FaxPicture chart = patternChart(905, 1300);
    for (int y = 0; y < 1300; ++y)
        std::fill_n(chart.pixels.begin() + y * 905, 905, y < 650 ? 10 : 245);
    fax::FaxChartDocument doc;
    QString error;
    ASSERT_TRUE(doc.openFile(saveChart(chart), &error)) << error.toStdString();
    CHalvexView view(&doc);
    view.resize(400, 300);
    view.setZoom(0);
    view.setScrollPosition({0, 0});
    view.show();
    QCoreApplication::processEvents();
    // Sector boundaries belong to satellite pictures.
    EXPECT_FALSE(enabledInView(view, imaging::cmd::kShowBoundaries));
    EXPECT_TRUE(enabledInView(view, imaging::cmd::kImageInfo));
    const QImage top = view.contentsImage();
    ASSERT_FALSE(top.isNull());
    // At the top scroll position, the centre of the view is dark.
    EXPECT_LT(qGray(top.pixel(top.width() / 2, top.height() / 2)), 64);
    // A scroll position at the chart's height brings the last lines into view. A point 3 pixels
    // above the bottom edge must be light.
    view.setScrollPosition({0, 1300});
    QCoreApplication::processEvents();
    const QImage bottom = view.contentsImage();
    EXPECT_GT(qGray(bottom.pixel(bottom.width() / 2, bottom.height() - 3)), 192);
}
