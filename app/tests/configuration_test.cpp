// Window configurations in the running program: the windows written into a
// file come back where they were, and a damaged file opens what it soundly can.

#include "app/configuration_file.h"
#include "app/halvex_app.h"
#include "app/halvex_configuration.h"
#include "app/main_frame.h"

#include "platform/document.h"
#include "platform/message_box.h"
#include "receiver/document/dat_file.h"
#include "receiver/document/geo_picture.h"
#include "tracking/track_doc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

namespace {

int g_messages = 0;

QMessageBox::StandardButton answerOk(int, const QString&) {
    ++g_messages;
    return QMessageBox::Ok;
}

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        m_app = std::make_unique<CHalvexApp>(*qApp);
        ASSERT_TRUE(m_app->InitInstance());
        frame = m_app->mainFrame();
        frame->resize(1000, 800);
        // A first-time user would be asked for a location by the tracking window.
        m_app->settings().locationSet = 1;
        platform::setMessageAnswerer(&answerOk);
        g_messages = 0;
    }
    void TearDown() override {
        platform::setMessageAnswerer(nullptr);
        frame->mdiArea()->closeAllSubWindows();
        m_app->ExitInstance();
    }

    QString writePicture(const QString& name) {
        geodoc::GeoPicture picture;
        for (std::size_t i = 0; i < picture.pixels().size(); ++i)
            picture.pixels()[i] = static_cast<std::uint8_t>(i * 7);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(geodoc::writeDatFile(path, picture));
        return path;
    }

    QMdiSubWindow* windowOf(const QString& path) {
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) {
            for (platform::Document* doc : frame->documents()) {
                if (QFileInfo(doc->path()) == QFileInfo(path) &&
                    frame->viewsOf(doc).contains(sub->widget()))
                    return sub;
            }
        }
        return nullptr;
    }

    QString writeConfiguration(const QString& name, const QByteArray& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHalvexApp> m_app;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(ConfigurationTest, SavedWindowsComeBackWhereTheyWere) {
    const QString first = writePicture(QStringLiteral("FIRST.DAT"));
    const QString second = writePicture(QStringLiteral("SECOND.DAT"));
    const QString track = m_dir.filePath(QStringLiteral("WORLD.trk"));
    {
        tracking::CTrackDoc doc;
        QString error;
        ASSERT_TRUE(doc.saveFile(track, &error)) << error.toStdString();
    }
    const std::vector<std::pair<QString, QRect>> wanted{{first, QRect(10, 20, 300, 250)},
                                                        {second, QRect(330, 40, 280, 260)},
                                                        {track, QRect(50, 300, 500, 300)}};
    for (const auto& [path, rect] : wanted) {
        ASSERT_NE(frame->openDocumentFile(path), nullptr) << path.toStdString();
        QMdiSubWindow* sub = windowOf(path);
        ASSERT_NE(sub, nullptr);
        sub->setGeometry(rect);
    }
    QApplication::processEvents();

    // Level 1 keeps only sequences and reception windows.
    EXPECT_TRUE(m_app->configuration()->windowPairs(kSaveAnimationOnly).empty());
    const auto pairs = m_app->configuration()->windowPairs(kSaveExplicit);
    ASSERT_EQ(pairs.size(), wanted.size());
    const QString cnf = writeConfiguration(QStringLiteral("DESK.CNF"), formatConfiguration(pairs));

    ASSERT_TRUE(frame->closeAllDocuments());
    QApplication::processEvents();
    ASSERT_TRUE(frame->documents().isEmpty());

    // Opened like any document, the file loads as a configuration.
    EXPECT_EQ(frame->openDocumentFile(cnf), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(g_messages, 0);
    for (const auto& [path, rect] : wanted) {
        QMdiSubWindow* sub = windowOf(path);
        ASSERT_NE(sub, nullptr) << path.toStdString();
        EXPECT_EQ(sub->geometry().topLeft(), rect.topLeft()) << path.toStdString();
    }
}

TEST_F(ConfigurationTest, AHostileConfigurationOpensWhatItSoundlyCan) {
    const QString picture = writePicture(QStringLiteral("FAR.DAT"));
    QByteArray text;
    text += m_dir.filePath(QStringLiteral("GONE.DAT")).toLocal8Bit() + "\n1 1 100 100 0 0 0 0 1\n";
    // A window far off every screen.
    text += picture.toLocal8Bit() + "\n50000 50000 50300 50300 0 0 0 0 1\n";
    text += "GEORXSETS\n7 9 -1\n";
    text += QByteArray(70000, 'x') + "\n1\n";
    text += "GARBAGE LINE\n\x01\x02\n";
    const QString cnf = writeConfiguration(QStringLiteral("BAD.CNF"), text);
    // The file names itself as well: it is not followed again.
    QFile f(cnf);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(cnf.toLocal8Bit() + "\n0 0 0 0\n");
    f.close();

    const int geoSat = m_app->settings().geoSat;
    m_app->configuration()->loadConfiguration(cnf);
    QApplication::processEvents();
    EXPECT_EQ(m_app->settings().geoSat, geoSat);
    // The missing picture is reported; the load goes on.
    EXPECT_GE(g_messages, 1);
    QMdiSubWindow* sub = windowOf(picture);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->geometry().intersects(frame->mdiArea()->viewport()->rect()));
}
