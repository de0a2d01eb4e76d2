/*
 * Drives CHalvexDoc through its file, overlay and picture-processing paths, with the document's
 * questions and file dialogs answered by answerers installed on the platform layer. SetUp routes
 * every message box to answer(), which records the message id in g_asked and returns g_answer, so
 * a test picks the reply before a call and then checks which questions were raised; TearDown
 * removes both answerers. Command availability is read through enabled(), which fills a
 * CommandState and lets the document update it. Each test builds its own document, and its files
 * live in the fixture's temporary directory.
 */
#include "geo/ui/halvex_doc.h"

#include "imaging/image_commands.h"
#include "imaging/overlay_mask.h"
#include "platform/halvex_commands.h"
#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::vector<int> g_asked;
QMessageBox::StandardButton g_answer = QMessageBox::Cancel;

// Installed in SetUp for every test; records each asked message id in order and gives back the
// reply chosen in g_answer.
QMessageBox::StandardButton answer(int id, const QString&) {
    g_asked.push_back(id);
    return g_answer;
}

// SHA-1 of the whole file content, so a test can show a file's bytes are unchanged and not only
// its size.
QByteArray hashOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

class HalvexDocTest : public testing::Test {
protected:
    void SetUp() override {
        g_asked.clear();
        platform::setMessageAnswerer(&answer);
    }
    void TearDown() override {
        platform::setMessageAnswerer(nullptr);
        platform::CNamedFileDialog::setAnswerer({});
    }
    // A 512000-byte file of the oldest form.
    QString oldestFile() {
        const QString path = m_dir.filePath("OLD.DAT");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes(512000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i % 640 % 251);
        f.write(bytes);
        return path;
    }
    // Created per test instance and removed with the fixture, so files from one test never reach
    // another.
    QTemporaryDir m_dir;
};

// The EXPECT fails if the document does not handle the id at all; the returned flag is then the
// document's answer.
bool enabled(CHalvexDoc& doc, int id) {
    platform::CommandState s;
    s.id = id;
    EXPECT_TRUE(doc.onUpdateCommand(s));
    return s.enabled;
}

} // namespace

TEST_F(HalvexDocTest, SavingAnOldestFormFileAsksFirst) {
    const QString path = oldestFile();
    CHalvexDoc doc;
    ASSERT_TRUE(doc.openFile(path, nullptr));
    doc.setPath(path);
    EXPECT_TRUE(doc.isOldForm());
    EXPECT_EQ(doc.pictureName(), "XXXX");
    // Expected 599 % 251 = 97, the pattern value 599 bytes into a 640-byte run.
    EXPECT_EQ(doc.GetPixel(839, 0), 599 % 251);

    const QByteArray before = hashOf(path);
    g_answer = QMessageBox::Cancel;
    EXPECT_FALSE(doc.save(nullptr));
    // Exactly one question, the old-format warning; with Cancel the save returns false and the
    // file's hash and 512000-byte size stay as they were.
    EXPECT_EQ(g_asked, std::vector<int>{halvex::msg::kOldFileFormat});
    EXPECT_EQ(hashOf(path), before);
    EXPECT_EQ(QFile(path).size(), 512000);

    g_answer = QMessageBox::Ok;
    EXPECT_TRUE(doc.save(nullptr));
    // 672124 bytes is the 840 × 800 = 672000 pixel bytes plus 124 more, the size every .DAT save
    // in these tests produces.
    EXPECT_EQ(QFile(path).size(), 672124);
}

TEST_F(HalvexDocTest, SaveAsDoesNotAskAndBitmapExportKeepsThePath) {
    const QString path = oldestFile();
    CHalvexDoc doc;
    ASSERT_TRUE(doc.openFile(path, nullptr));
    doc.setPath(path);

    const QString bmp = m_dir.filePath("export");
    platform::CNamedFileDialog::setAnswerer([&](const platform::CNamedFileDialog& d) {
        EXPECT_EQ(d.title(), "Save As");
        // Filter index 1 picks the bitmap export; the dialog's title is checked before the answer
        // is given.
        return std::optional<platform::CNamedFileDialog::Answer>({bmp, 1});
    });
    ASSERT_TRUE(doc.saveAs(nullptr));
    EXPECT_TRUE(g_asked.empty());
    // The extension is appended to the chosen name; 673078 = 672000 pixel bytes plus 1078, the
    // headers and 256-entry palette of an 8-bit BMP.
    EXPECT_EQ(QFile(bmp + ".BMP").size(), 673078);
    // An export leaves the document's path and title on the .DAT it came from.
    EXPECT_EQ(doc.path(), path);
    EXPECT_EQ(doc.title(), "OLD.DAT");

    const QString dat = m_dir.filePath("NEW.DAT");
    platform::CNamedFileDialog::setAnswerer([&](const platform::CNamedFileDialog&) {
        // Index 0 writes the .DAT form and, unlike the export, makes NEW.DAT the document's path
        // and title.
        return std::optional<platform::CNamedFileDialog::Answer>({dat, 0});
    });
    ASSERT_TRUE(doc.saveAs(nullptr));
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(QFile(dat).size(), 672124);
    EXPECT_EQ(doc.path(), dat);
    EXPECT_EQ(doc.title(), "NEW.DAT");
    // A plain save after the export writes the .DAT form again, without asking.
    EXPECT_TRUE(doc.save(nullptr));
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(QFile(dat).size(), 672124);
}

TEST_F(HalvexDocTest, OverlayCommandsFollowTheFlag) {
    CHalvexDoc doc;
    ASSERT_TRUE(doc.newDocument());
    EXPECT_EQ(doc.title(), "New Image");
    EXPECT_TRUE(doc.isReceptionDocument());
    // Column 10 of buffer row y gets y % 200, so row 799 holds 199; the check below shows that
    // GetPixel's row 0 reads buffer row 799.
    for (int y = 0; y < 800; ++y)
        doc.picture().bufferRow(y)[10] = static_cast<std::uint8_t>(y % 200);
    EXPECT_TRUE(enabled(doc, halvex::cmd::kAddOverlay));
    EXPECT_FALSE(enabled(doc, halvex::cmd::kRemoveOverlay));
    // While live, adding an overlay is refused even though none is present.
    doc.setLive(true);
    EXPECT_FALSE(enabled(doc, halvex::cmd::kAddOverlay));
    doc.setLive(false);

    // A mask that failed to load changes nothing.
    imaging::OverlayMask missing;
    EXPECT_FALSE(missing.load(m_dir.filePath("none.orl")));
    EXPECT_EQ(doc.addOverlay(missing), 0);
    EXPECT_EQ(doc.GetPixel(10, 0), 199);

    imaging::OverlayMask land;
    land.decode(std::vector<std::uint8_t>(3000, 0x80)); // all land
    EXPECT_EQ(doc.addOverlay(land), 1);
    // The mask sets the top bit over half the grey value: 0x80 | (199 >> 1) = 0x80 | 99 = 227.
    EXPECT_EQ(doc.GetPixel(10, 0), 0x80 | (199 >> 1));
    // Every other pixel is 0 and becomes 0x80; in column 10 only the values 0 and 1 halve to 0,
    // and y % 200 hits them 8 times in 800 rows, giving 839 × 800 + 8.
    EXPECT_EQ(doc.GetHistogram()[0x80], 839u * 800 + 8);
    EXPECT_FALSE(enabled(doc, halvex::cmd::kAddOverlay));
    EXPECT_TRUE(enabled(doc, halvex::cmd::kRemoveOverlay));

    ASSERT_TRUE(doc.onCommand(halvex::cmd::kRemoveOverlay));
    EXPECT_EQ(doc.GetOverlayFlag(), 0);
    // Removing doubles the halved value back, so the low bit is lost: 99 << 1 = 198 instead of
    // 199, and the same 839 × 800 + 8 pixels land on 0.
    EXPECT_EQ(doc.GetPixel(10, 0), 198);
    EXPECT_EQ(doc.GetHistogram()[0], 839u * 800 + 8);
}

TEST_F(HalvexDocTest, ProcessCommandsRewriteThePictureButNotWhileReceived) {
    CHalvexDoc doc;
    ASSERT_TRUE(doc.newDocument());
    // One bright speck in a grey picture.
    for (int y = 0; y < 800; ++y)
        std::fill_n(doc.picture().bufferRow(y).data(), 840, std::uint8_t{100});
    doc.picture().bufferRow(400)[420] = 255;
    doc.MakeHistogram();
    doc.setLive(true);
    // Processing commands are refused while the document is live and allowed again once it is not.
    EXPECT_FALSE(enabled(doc, imaging::cmd::kMedianFilter));
    EXPECT_FALSE(enabled(doc, halvex::cmd::kInvert));
    doc.setLive(false);
    EXPECT_TRUE(enabled(doc, imaging::cmd::kSmooth));
    ASSERT_TRUE(doc.onCommand(imaging::cmd::kMedianFilter));
    // The median replaces the lone 255 with its neighbours' 100, so all 840 × 800 = 672000 pixels
    // count under 100.
    EXPECT_EQ(doc.picture().bufferRow(400)[420], 100);
    EXPECT_EQ(doc.GetHistogram()[100], 840u * 800);
    EXPECT_TRUE(doc.isModified());

    doc.picture().bufferRow(0)[0] = 7;
    ASSERT_TRUE(doc.onCommand(halvex::cmd::kInvert));
    // Invert moves picture positions, not values: the 7 written at buffer row 0, column 0 ends up
    // at row 799, column 839.
    EXPECT_EQ(doc.picture().bufferRow(799)[839], 7);
    ASSERT_TRUE(doc.onCommand(imaging::cmd::kSmooth));
    // The border is never filtered.
    EXPECT_EQ(doc.picture().bufferRow(799)[839], 7);
}

TEST_F(HalvexDocTest, NoTemperatureWithoutCalibration) {
    CHalvexDoc doc;
    doc.SetPictureInfo("D2", 0, 0, "D2 title");
    // The test's station directory holds no HALVEX.TRX unless the data was seeded.
    if (!doc.HasTemperatureCalibration()) {
        // Without a calibration, GetTemperature gives 1000 for the value 100.
        EXPECT_EQ(doc.GetTemperature(100), 1000);
    }
    // C2 has no calibration here whatever the station directory holds.
    doc.SetPictureInfo("C2", 0, 0, "C2 title");
    EXPECT_FALSE(doc.HasTemperatureCalibration());
    EXPECT_EQ(doc.GetTemperature(100), 1000);
}
