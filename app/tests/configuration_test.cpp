// Window configurations in the running program: the windows written into a
// file come back where they were, and a damaged file opens what it soundly can.

#include "app/configuration_file.h"
#include "app/ui/halvex_app.h"
#include "app/ui/halvex_configuration.h"
#include "app/ui/main_frame.h"

#include "geo/dat_file.h"
#include "geo/geo_picture.h"
#include "geo/ui/geo_reception.h"
#include "platform/ui/document.h"
#include "platform/ui/message_box.h"
#include "polar/polar_schedule.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_reception.h"
#include "receiver/receiver_link.h"
#include "tracking/ui/track_doc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The answerers given to platform::setMessageAnswerer in this file capture nothing, so they report
// through these globals. SetUp zeroes the count and clears the ids before each test, and the tests
// compare the count with 0 or use it as a lower bound.
int g_messages = 0;
std::vector<int> g_messageIds;
// Holds only the text of the most recent message, because each capturing-free answerer below
// overwrites it on every call.
QString g_text;

// Records every message and presses OK, so a load that asks or warns never waits for a person. The
// ids let a test demand an exact sequence, such as {1031} for the empty polar schedule.
QMessageBox::StandardButton answerOk(int id, const QString&) {
    ++g_messages;
    g_messageIds.push_back(id);
    return QMessageBox::Ok;
}

class ConfigurationTest : public ::testing::Test {
protected:
    // The settings path is redirected into the temporary directory before the application is
    // built, so InitInstance reads and writes settings there rather than in the user's own store.
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        m_app = std::make_unique<CHalvexApp>(*qApp);
        ASSERT_TRUE(m_app->InitInstance());
        frame = m_app->mainFrame();
        frame->resize(1000, 800);
        // A first-time user would be asked for a location by the tracking window.
        m_app->settings().locationSet = 1;
        platform::setMessageAnswerer(&answerOk);
        // The counters are reset after the answerer is in place, so each test sees only the
        // messages its own steps cause.
        g_messages = 0;
        g_messageIds.clear();
    }
    // Receptions are stopped and the port variables unset before windows close and the application
    // exits, so no reception started by one test reaches into the next.
    void TearDown() override {
        if (auto* pol = polar::CPolarReception::instance())
            pol->StopReception();
        if (auto* geo = reception::CGeoReception::instance())
            geo->StopReception();
        qunsetenv("HALVEX_COM3");
        qunsetenv("HALVEX_COM4");
        platform::setMessageAnswerer(nullptr);
        frame->mdiArea()->closeAllSubWindows();
        m_app->ExitInstance();
    }

    // Fills the pixels with i * 7 truncated to a byte, so pixel 37 holds 259 mod 256 = 3 and the
    // picture is never all zero. The path is returned even if the write failed; EXPECT only
    // records the failure.
    QString writePicture(const QString& name) {
        geodoc::GeoPicture picture;
        for (std::size_t i = 0; i < picture.pixels().size(); ++i)
            picture.pixels()[i] = static_cast<std::uint8_t>(i * 7);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(geodoc::writeDatFile(path, picture));
        return path;
    }

    // Paths are compared through QFileInfo, so two spellings of one file match. Returns the first
    // subwindow whose widget is a view of a document at that path, or nullptr when none is open.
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

    // The QFile closes when it goes out of scope on return, so the bytes are on disk before the
    // caller opens the path.
    QString writeConfiguration(const QString& name, const QByteArray& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // Closes every window and lets the closed ones go at once.
    void closeAll() {
        ASSERT_TRUE(frame->closeAllDocuments());
        // Closed windows are only scheduled for deletion; delivering the posted DeferredDelete
        // events deletes them now, without running the event loop, so the document list can be
        // checked as empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(frame->documents().isEmpty());
    }

    // Saves a default, empty track document, enough for a configuration to name a file of the
    // track type.
    QString writeTrack(const QString& name) {
        const QString path = m_dir.filePath(name);
        tracking::CTrackDoc doc;
        QString error;
        EXPECT_TRUE(doc.saveFile(path, &error)) << error.toStdString();
        return path;
    }

    // Receptions on ports with nothing behind them: each starts, and ends by
    // itself only when the event loop runs again.
    void portsWithoutInterfaces() {
        // Both variables name paths in the temporary directory that are never created, so a
        // reception on either port starts with nothing answering. The settings then pick ports 2
        // and 3, which these tests pair with HALVEX_COM3 and HALVEX_COM4.
        qputenv("HALVEX_COM3", m_dir.filePath("no-geo-interface").toLocal8Bit());
        qputenv("HALVEX_COM4", m_dir.filePath("no-polar-interface").toLocal8Bit());
        m_app->settings().geoComPort = 2;
        m_app->settings().polarComPort = 3;
        // Publishing is needed for the changed port numbers to reach the receptions.
        m_app->publishSettings();
    }

    // Returns the first pair with the key, or nullopt, so a missing key can be told from an empty
    // value.
    static std::optional<QString> valueOf(const std::vector<ConfigurationPair>& pairs,
                                          const QString& key) {
        for (const ConfigurationPair& p : pairs)
            if (p.key == key)
                return p.value;
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the application goes before the temporary
    // directory that holds its settings and files.
    QTemporaryDir m_dir;
    std::unique_ptr<CHalvexApp> m_app;
    CMainFrame* frame = nullptr;
};

} // namespace

// Writes a configuration from three placed windows, closes them all, and checks that opening the
// file puts each window back at its saved top-left corner.
TEST_F(ConfigurationTest, SavedWindowsComeBackWhereTheyWere) {
    const QString first = writePicture(QStringLiteral("FIRST.DAT"));
    const QString second = writePicture(QStringLiteral("SECOND.DAT"));
    const QString track = m_dir.filePath(QStringLiteral("WORLD.trk"));
    {
        // The track document is scoped so that it is gone before the same file is opened as a
        // window.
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
    // Lets the new geometries settle before windowPairs reads them.
    QApplication::processEvents();

    // Level 1 keeps only sequences and reception windows.
    EXPECT_TRUE(m_app->configuration()->windowPairs(kSaveAnimationOnly).empty());
    const auto pairs = m_app->configuration()->windowPairs(kSaveExplicit);
    // At the explicit level every open window gives exactly one pair.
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
        // Only the top-left corner is compared; the size is not checked.
        EXPECT_EQ(sub->geometry().topLeft(), rect.topLeft()) << path.toStdString();
    }
}

// The file names a missing picture, a window far off screen, satellite settings out of range, a
// 70000-byte key and control bytes. The load must report and skip these, leave geoSat unchanged
// and still open the sound picture.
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
    // The appended pair names the configuration itself, with a short window line.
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
    // The window saved at 50000, 50000 must end up overlapping the visible area of the MDI
    // viewport.
    EXPECT_TRUE(sub->geometry().intersects(frame->mdiArea()->viewport()->rect()));
}

// Checks that the Config template is found by name and is chosen for a .CNF path, then loads the
// same text from an upper-case and a lower-case file name.
TEST_F(ConfigurationTest, TheConfigurationTypeIsKnownAndEitherCaseLoads) {
    const platform::DocumentTemplate* config = frame->templateNamed(QStringLiteral("Config"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(frame->templateFor(QStringLiteral("/x/DESK.CNF")), config);
    const QString picture = writePicture(QStringLiteral("ONE.DAT"));
    const QByteArray text = picture.toLocal8Bit() + "\n40 30 340 330 0 0 0 0 1\n";
    for (const QString& name : {QStringLiteral("UPPER.CNF"), QStringLiteral("lower.cnf")}) {
        // Closing everything first means each name must open the picture afresh and place it at
        // 40, 30.
        closeAll();
        EXPECT_EQ(frame->openDocumentFile(writeConfiguration(name, text)), nullptr);
        QMdiSubWindow* sub = windowOf(picture);
        ASSERT_NE(sub, nullptr) << name.toStdString();
        EXPECT_EQ(sub->pos(), QPoint(40, 30)) << name.toStdString();
    }
    EXPECT_EQ(g_messages, 0);
}

TEST_F(ConfigurationTest, APolarReceptionWindowComesBackInItsMode) {
    // Each case writes a track window, a polar reception window whose eighth and ninth numbers are
    // the case's flags, and a level entry. It then checks the mode the reception starts in, the
    // messages, and the mode written back when the windows are saved again.
    portsWithoutInterfaces();
    const QString track = writeTrack(QStringLiteral("PASSES.trk"));
    polar::PolarScheduleEntry pass;
    pass.time = 2000000000; // 2033
    struct Case {
        const char* flags;
        bool scheduleEntries;
        polar::PolarMode mode;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"0 0", true, polar::PolarMode::Manual, {}},
        {"1 0", true, polar::PolarMode::Schedule, {}},
        // An empty schedule falls back to manual, saying so.
        {"1 0", false, polar::PolarMode::Manual, {1031}},
        {"1 1", false, polar::PolarMode::Automatic, {}},
    };
    polar::CPolarReception* pol = polar::CPolarReception::instance();
    const QString schedule = polar::PolarScheduleFile::defaultPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(schedule).absolutePath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.scheduleEntries ? " with entries" : ""));
        // Each case starts from a stopped reception and no open windows, so the loaded window is
        // the only one placing the live view.
        pol->StopReception();
        closeAll();
        g_messageIds.clear();
        // The schedule file is written with one future pass or removed, and this decides whether
        // the Schedule flag can hold or falls back to Manual.
        if (c.scheduleEntries)
            ASSERT_TRUE(polar::PolarScheduleFile::save({pass}));
        else
            QFile::remove(schedule);
        QByteArray text = track.toLocal8Bit() + "\n20 20 420 320 0 0 0 0 0 0\n";
        text += QByteArray("POLARRXWIN\n60 70 400 400 0 0 0 ") + c.flags + " 1 0 0\n";
        text += "POLARRXLEVEL\nStrong\n";
        m_app->configuration()->loadConfiguration(
            writeConfiguration(QStringLiteral("POLAR.CNF"), text));

        // Checked before the event loop runs: nothing answers on the port.
        ASSERT_TRUE(pol->isRunning());
        EXPECT_EQ(pol->mode(), c.mode);
        // Autosave follows the mode: it is off only in Manual.
        EXPECT_EQ(pol->autosaveOn(), c.mode != polar::PolarMode::Manual);
        EXPECT_EQ(g_messageIds, c.messages);
        ASSERT_NE(pol->link(), nullptr);
        EXPECT_EQ(pol->link()->levelEntryName(), "Strong");
        ASSERT_NE(pol->liveView(), nullptr);
        // The live view's parent is its MDI subwindow, whose position must match the first two
        // numbers of the window line.
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(pol->liveView()->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->pos(), QPoint(60, 70));

        // Saved again, the line carries the mode it came back in.
        const auto pairs = m_app->configuration()->windowPairs(kSaveAnimationOnly);
        const std::optional<QString> line = valueOf(pairs, kPolarWindowKey);
        ASSERT_TRUE(line.has_value());
        const std::vector<int> n = leadingNumbers(*line, 12);
        ASSERT_GE(n.size(), 9u);
        // Index 7 and index 8 are the places where the flags were written: "60 70 400 400 0 0 0"
        // fills indices 0 to 6.
        EXPECT_EQ(n[7], c.mode != polar::PolarMode::Manual ? 1 : 0);
        EXPECT_EQ(n[8], c.mode == polar::PolarMode::Automatic ? 1 : 0);
        EXPECT_EQ(valueOf(pairs, kPolarLevelKey).value_or(QString()), "Strong");
    }
}

// Loading level entries while neither reception runs must start neither; the names are kept and
// applied only at the next start.
TEST_F(ConfigurationTest, ALevelEntryLoadedBeforeItsReceptionStartsIsUsedWhenItDoes) {
    portsWithoutInterfaces();
    m_app->configuration()->loadConfiguration(writeConfiguration(
        QStringLiteral("LEVELS.CNF"), "GEORXLEVEL\nStrong geo\nPOLARRXLEVEL\nStrong polar\n"));
    auto* geo = reception::CGeoReception::instance();
    auto* pol = polar::CPolarReception::instance();
    EXPECT_FALSE(geo->isRunning());
    EXPECT_FALSE(pol->isRunning());

    // The entry is used up by this start, which the restart below checks.
    ASSERT_TRUE(geo->startCommand(false));
    ASSERT_NE(geo->link(), nullptr);
    EXPECT_EQ(geo->link()->levelEntryName(), "Strong geo");
    ASSERT_TRUE(pol->startCommand());
    ASSERT_NE(pol->link(), nullptr);
    EXPECT_EQ(pol->link()->levelEntryName(), "Strong polar");

    // Used once: a later start begins with the satellite's own level again.
    geo->StopReception();
    ASSERT_TRUE(geo->startCommand(false));
    EXPECT_NE(geo->link()->levelEntryName(), "Strong geo");
}

// A configuration loaded into a running geostationary reception changes its satellite, input and
// channel mode in place. It opens no second window, and the slip value of -20 does not stop the
// other fields from applying.
TEST_F(ConfigurationTest, ARunningGeostationaryReceptionTakesTheLoadedSettings) {
    portsWithoutInterfaces();
    auto* geo = reception::CGeoReception::instance();
    ASSERT_TRUE(geo->startCommand(false));
    const int windows = static_cast<int>(frame->mdiArea()->subWindowList().size());
    m_app->configuration()->loadConfiguration(writeConfiguration(
        QStringLiteral("GEO.CNF"), "GEORXSETS\n2 0 1 2 -20 1\nGEORXWIN\n5 5 300 300 0 0 0 0 1\n"
                                   "GEORXLEVEL\nStrong\n"));
    ASSERT_TRUE(geo->isRunning());
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), windows);
    EXPECT_EQ(geo->settings().satellite, receiver::GeoSatellite::Gms);
    EXPECT_EQ(geo->settings().input, receiver::ReceiverInput::Geostationary2);
    EXPECT_EQ(geo->settings().channelMode, receiver::GeoChannelMode::Scheduled);
    EXPECT_EQ(geo->link()->levelEntryName(), "Strong");
}

// A named pipe is no file: neither as the configuration nor as a document it
// names may it hold the program until something writes to it.
TEST_F(ConfigurationTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    const QString pipe = m_dir.filePath(QStringLiteral("PIPE.DAT"));
    // mkfifo creates a FIFO readable only by the owner. Opening it for reading would block until a
    // writer appears, so the load must refuse it without opening it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString picture = writePicture(QStringLiteral("REAL.DAT"));
    const QString cnf = writeConfiguration(QStringLiteral("PIPES.CNF"),
                                           pipe.toLocal8Bit() + "\n1 1 100 100 0 0 0 0 1\n" +
                                               picture.toLocal8Bit() + "\n5 5 300 300 0 0 0 0 1\n");
    QString said;
    // This answerer also keeps the message text, so the test can check that the one message names
    // the pipe.
    platform::setMessageAnswerer([](int id, const QString& text) {
        g_messageIds.push_back(id);
        g_text = text;
        return QMessageBox::Ok;
    });
    m_app->configuration()->loadConfiguration(cnf);
    said = g_text;
    // Exactly one message, for the pipe, and the real picture after it still opens.
    EXPECT_EQ(g_messageIds.size(), 1u);
    EXPECT_TRUE(said.contains(pipe) && said.contains(QStringLiteral("named pipe")))
        << said.toStdString();
    EXPECT_NE(windowOf(picture), nullptr);

    // The configuration itself a pipe: nothing is read, nothing is said.
    const QString pipeCnf = m_dir.filePath(QStringLiteral("HALVEX.FLX"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipeCnf).constData(), 0600), 0);
    g_messageIds.clear();
    // When the configuration itself is a pipe, it is refused silently: no id is recorded.
    m_app->configuration()->loadConfiguration(pipeCnf);
    EXPECT_TRUE(g_messageIds.empty());
}

// Bad entries are collected into a single message rather than one box each, and what can be opened
// still opens.
TEST_F(ConfigurationTest, ManyBadEntriesAndOverlongLinesAreToldInOneMessage) {
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += m_dir.filePath(QStringLiteral("GONE%1.DAT").arg(i)).toLocal8Bit() +
                "\n1 1 100 100 0 0 0 0 1\n";
    text += "/no/such/type.xyz\n1 1\n";
    // Line 63: a value line of 200 kB where a window line belongs.
    text += "/pics/long.DAT\n" + QByteArray(200000, '7') + "\n";
    const QString picture = writePicture(QStringLiteral("AFTER.DAT"));
    text += picture.toLocal8Bit() + "\n5 5 300 300 0 0 0 0 1\n";
    platform::setMessageAnswerer([](int id, const QString& text) {
        g_messageIds.push_back(id);
        g_text = text;
        return QMessageBox::Ok;
    });
    m_app->configuration()->loadConfiguration(writeConfiguration(QStringLiteral("MANY.CNF"), text));
    ASSERT_EQ(g_messageIds.size(), 1u);
    EXPECT_TRUE(g_text.contains(QStringLiteral("line 64"))) << g_text.toStdString();
    EXPECT_TRUE(g_text.contains(QStringLiteral("GONE0.DAT"))) << g_text.toStdString();
    // 30 missing pictures, one unknown type and one long line: 32 in all.
    EXPECT_TRUE(g_text.contains(QStringLiteral("and 17 more"))) << g_text.toStdString();
    // What could be opened still opens.
    EXPECT_NE(windowOf(picture), nullptr);
}
