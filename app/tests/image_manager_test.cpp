// The Image Manager over a station directory of polar pictures.

#include "app/ui/image_manager.h"

#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"
#include "polar/polar_autosave.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace app {
namespace {

// Tests the image manager's file listing and dialog against a temporary station directory seeded
// with two .NOA pictures and one text file. SetUp builds the directory and settings that keep
// three files with old-file deletion on. writeList fills the multi-file list that decides which
// pictures are due for deletion. The tests drive CImageManagerDialog through its buttons, its
// selection and a message answerer that records message ids instead of showing boxes. TearDown
// clears that answerer so a recording lambda never outlives its test.
class ImageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name :
             {"NOAA 19 1200 14-12-2026.NOA", "Polar 0900 13-12-2026.NOA", "notes.txt"})
            touch(m_dir.filePath(name));
        m_settings.directory = m_dir.path();
        m_settings.deleteOldFiles = true;
        m_settings.filesToKeep = 3;
    }
    void TearDown() override { platform::setMessageAnswerer(nullptr); }

    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte is enough, since the listing only needs the file to exist.
        f.write("x");
    }
    void writeList(const QStringList& lines) {
        QFile f(polar::multiFileListPath(m_dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each path is followed by CRLF, the last one too, and the text is written in the local
        // 8-bit encoding.
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit());
    }
    // Buttons are found by exact caption and null is returned on a miss; the tests dereference the
    // result directly, so a renamed button crashes the test rather than failing an expectation.
    QPushButton* button(QDialog& d, const QString& text) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QTemporaryDir m_dir;
    ImageManagerSettings m_settings;
};

TEST_F(ImageManagerTest, ListsPolarPicturesOrThoseDueForDeletion) {
    // Two of the three files are .NOA pictures; notes.txt is not counted.
    EXPECT_EQ(imageManagerFiles(m_settings, false).size(), 2);
    // Lines naming files that are gone are not listed.
    writeList({m_dir.filePath("NOAA 19 1200 14-12-2026.NOA"), m_dir.filePath("gone.NOA")});
    // With the due-for-deletion flag, entries come from the multi-file list, and the entry whose
    // file is missing is dropped.
    EXPECT_EQ(imageManagerFiles(m_settings, true),
              QStringList{m_dir.filePath("NOAA 19 1200 14-12-2026.NOA")});
    // Without deletion of old files nothing is due.
    m_settings.deleteOldFiles = false;
    EXPECT_TRUE(imageManagerFiles(m_settings, true).isEmpty());
}

TEST_F(ImageManagerTest, RadiofaxChartsAreListedAfterPolarPicturesAndOpened) {
    touch(m_dir.filePath("DDH_20261215_1102.png"));
    touch(m_dir.filePath("FAX_20261215_0900.PNG"));
    const QStringList files = imageManagerFiles(m_settings, false);
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files[0].endsWith(".NOA") && files[1].endsWith(".NOA"));
    // Radiofax charts come after the pictures, and both .png and .PNG extensions are accepted.
    EXPECT_EQ(files[2], m_dir.filePath("DDH_20261215_1102.png"));
    EXPECT_EQ(files[3], m_dir.filePath("FAX_20261215_0900.PNG"));

    // The empty third argument gives no list of pictures open in windows.
    CImageManagerDialog d(m_settings, false, {});
    // Without an opener there is no Open button to press.
    EXPECT_TRUE(button(d, "Open")->isHidden());
    QStringList opened;
    d.setOpener([&](const QString& path) { opened << path; });
    EXPECT_FALSE(button(d, "Open")->isHidden());
    EXPECT_TRUE(button(d, "Open")->isDefault());
    // Index 2 is the first chart, by the order checked above.
    d.select(2);
    button(d, "Open")->click();
    EXPECT_EQ(opened, QStringList{files[2]});
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ImageManagerTest, PictureOpenInAWindowCannotBeTouched) {
    const QString open = m_dir.filePath("NOAA 19 1200 14-12-2026.NOA");
    // The open list holds the path in upper case, yet the picture is still expected to count as
    // open, so the match is expected to ignore case.
    CImageManagerDialog d(m_settings, false, [open] { return QStringList{open.toUpper()}; });
    for (int i = 0; i < d.files().size(); ++i) {
        d.select(i);
        const bool isOpen = d.selectedFile() == open;
        for (const char* text : {"Delete", "Rename", "Move"}) {
            EXPECT_EQ(button(d, QString::fromLatin1(text))->isEnabled(), !isOpen) << text;
            // A greyed button says why.
            EXPECT_EQ(button(d, QString::fromLatin1(text))->toolTip().isEmpty(), !isOpen) << text;
        }
        EXPECT_EQ(d.disabledReason().contains(QLatin1String("open in a window")), isOpen);
    }
}

TEST_F(ImageManagerTest, DeleteAsksAndRenameNeverReplaces) {
    std::vector<int> asked;
    // A static pointer lets the captureless answerer lambda below reach this test's vector.
    static std::vector<int>* g_asked = nullptr;
    g_asked = &asked;
    platform::setMessageAnswerer([](int id, const QString&) {
        g_asked->push_back(id);
        return QMessageBox::Ok;
    });
    CImageManagerDialog d(m_settings, false, {});
    d.select(0);
    const QString first = d.selectedFile();
    const QString other = d.files().at(1);
    // Rename the first to the second's name: message 1045, both still there.
    QTimer::singleShot(0, [&] {
        auto* input = d.findChild<QInputDialog*>();
        ASSERT_NE(input, nullptr);
        input->setTextValue(QFileInfo(other).fileName());
        input->accept();
    });
    d.renameSelected();
    EXPECT_EQ(asked, std::vector<int>{halvex::msg::kFileRenameFailed});
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(other));

    asked.clear();
    d.select(0);
    // The answerer returns Ok to the confirmation, so the delete goes ahead and the list drops to
    // the one remaining picture.
    d.deleteSelected();
    EXPECT_EQ(asked, std::vector<int>{halvex::msg::kConfirmDelete});
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(d.files(), QStringList{other});
}

} // namespace
} // namespace app
