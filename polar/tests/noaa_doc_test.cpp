// CHalvexNOAADoc's file commands: the question before an older-form file is
// overwritten, Save As choosing between .NOA and bitmap by the name, and Save
// Elements writing only the header.

#include "polar/ui/halvex_noaa_doc.h"

#include "polar/noa_file.h"

#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ids of the questions the document asked, in the order asked; SetUp clears it, so each test sees
// only its own questions.
std::vector<int> g_asked;
// The button given to every question; a test sets it before the call that should ask.
QMessageBox::StandardButton g_answer = QMessageBox::Cancel;

// Installed as the message answerer, so each question is recorded and answered with no dialog
// shown.
QMessageBox::StandardButton answer(int id, const QString&) {
    g_asked.push_back(id);
    return g_answer;
}

class NoaaDocTest : public testing::Test {
protected:
    void SetUp() override {
        g_asked.clear();
        platform::setMessageAnswerer(&answer);
    }
    // Both hooks are removed here, including the Save As lambda, which captures this fixture and
    // must not outlive it.
    void TearDown() override {
        platform::setMessageAnswerer(nullptr);
        platform::CNamedFileDialog::setAnswerer({});
    }
    // The next Save As answers with the given name inside the temporary directory and the given
    // filter index, and checks that the dialog is titled Save As.
    void answerSaveAs(const QString& name, int filter = 0) {
        platform::CNamedFileDialog::setAnswerer(
            [this, name, filter](const platform::CNamedFileDialog& d) {
                EXPECT_EQ(d.title(), QStringLiteral("Save As"));
                return std::optional<platform::CNamedFileDialog::Answer>(
                    {m_dir.filePath(name), filter});
            });
    }
    // A file that can't be opened reads as an empty array, so it compares as size 0.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(NoaaDocTest, OlderFileIsOverwrittenOnlyAfterTheQuestion) {
    // An older-form NOAA file: header record and two 1200-byte lines.
    const QString path = m_dir.filePath(QStringLiteral("OLD.NOA"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(3600, '\x40');
        bytes[0] = 3;
        bytes[1] = 0;
        bytes[16] = static_cast<char>(0xFF);
        bytes[17] = static_cast<char>(0xFF);
        f.write(bytes);
    }
    CHalvexNOAADoc doc;
    QString error;
    ASSERT_TRUE(doc.openFile(path, &error));
    // The document needs this path for save(nullptr) to write back over OLD.NOA.
    doc.setPath(path);
    EXPECT_TRUE(doc.picture().oldFormat());
    EXPECT_EQ(doc.picture().lineCount(), 2);

    // On Cancel, save fails after asking only kOldFileFormat, and the file keeps its 3600 bytes.
    g_answer = QMessageBox::Cancel;
    EXPECT_FALSE(doc.save(nullptr));
    EXPECT_EQ(g_asked, std::vector<int>{halvex::msg::kOldFileFormat});
    EXPECT_EQ(contents(path).size(), 3600);

    // On Ok, the file is rewritten in the current form: a 160-byte header plus two 2080-byte
    // lines, 4320 bytes in all.
    g_answer = QMessageBox::Ok;
    EXPECT_TRUE(doc.save(nullptr));
    EXPECT_EQ(contents(path).size(), 160 + 2 * 2080);
    EXPECT_FALSE(doc.picture().oldFormat());
    // Once the old-form flag is cleared, a further save asks nothing.
    g_asked.clear();
    EXPECT_TRUE(doc.save(nullptr));
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(NoaaDocTest, SaveAsWritesNoaOrBitmapByTheName) {
    CHalvexNOAADoc doc;
    // Okean rows are 1200 bytes, so 300 rows give a bitmap of 1078 bytes of header and palette
    // plus 300 * 1200 = 360000 bytes of pixels.
    doc.newDocument();
    doc.picture().setSatelliteType(polar::kOkean);
    std::vector<std::uint8_t> line(1200, 99);
    for (int r = 0; r < 300; ++r)
        doc.picture().storeRow(r, line);
    doc.picture().setLineCount(300);

    answerSaveAs(QStringLiteral("pass.bmp"));
    ASSERT_TRUE(doc.saveAs(nullptr));
    EXPECT_EQ(contents(m_dir.filePath(QStringLiteral("pass.bmp"))).size(), 1078 + 360000);
    EXPECT_TRUE(doc.path().isEmpty()); // an export keeps the document's name

    answerSaveAs(QStringLiteral("pass.NOA"));
    ASSERT_TRUE(doc.saveAs(nullptr));
    EXPECT_EQ(doc.path(), m_dir.filePath(QStringLiteral("pass.NOA")));
    // Okean lines stay 1200 bytes in the current form: 160 + 360000 bytes.
    EXPECT_EQ(contents(doc.path()).size(), 160 + 300 * 1200);

    // Save Elements: the header alone, over the existing file.
    polar::PolarElements e;
    e.epochYear = 24;
    e.epochDay = 10.5;
    doc.picture().setElements(e);
    // Row 0 changes only in memory, so pixel(0, 0) still reading 99 afterwards shows that
    // saveElements left the lines alone.
    doc.picture().storeRow(0, std::vector<std::uint8_t>(1200, 1));
    ASSERT_TRUE(doc.saveElements());
    polar::PolarPicture back;
    ASSERT_TRUE(polar::readNoaFile(doc.path(), back));
    EXPECT_TRUE(back.elementsPresent());
    EXPECT_EQ(back.pixel(0, 0), 99); // the lines were not rewritten
}
