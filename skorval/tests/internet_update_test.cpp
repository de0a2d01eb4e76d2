// Element updates over the internet against web and FTP servers on 127.0.0.1:
// the messages, the file kept as UPDATE.XXX, and the database left alone by
// every failure.

#include "local_server.h"
#include "skorval/database_actions.h"
#include "skorval/element_download.h"
#include "skorval/internet_update.h"
#include "skorval/two_line_format.h"
#include "skorval/url_list.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <unistd.h>

namespace skorval::test {
namespace {

// Answers the questions of an update as a test says and notes what was shown.
class ScriptedUi : public UserInterface {
public:
    // Each question and message id goes into shown in the order it came, so a test can compare the
    // whole sequence; a false confirmAnswer plays the user answering No.
    bool confirm(int id, const QStringList&, MessageIcon) override {
        shown.push_back(id);
        return confirmAnswer;
    }
    void showMessage(int id, const QStringList&, MessageIcon icon) override {
        shown.push_back(id);
        icons.push_back(icon);
    }
    // Keeps the offered locations for inspection and returns url as the user's choice; a
    // std::nullopt url plays Cancel at the location prompt.
    std::optional<std::string>
    chooseInternetLocation(const std::vector<std::string>& entries) override {
        offered = entries;
        return url;
    }
    ProgressSink& openProgress() override { return progress; }
    // The user presses Cancel in the download's progress window at once.
    Download runDownload(const std::function<Download(DownloadControl&)>& download) override {
        DownloadControl control;
        control.cancel = cancelDownload;
        return download(control);
    }

    // Collects every progress line so a test can count them; a failed download must leave it
    // empty.
    struct Lines : ProgressSink {
        void addLine(const std::string& line) override { lines.push_back(line); }
        std::vector<std::string> lines;
    } progress;
    // Defaults answer Yes, never cancel, and choose no location until a test sets url.
    bool confirmAnswer = true;
    bool cancelDownload = false;
    std::optional<std::string> url;
    std::vector<std::string> offered;
    std::vector<int> shown;
    std::vector<MessageIcon> icons;
};

// Compares the two tables byte for byte over a's record count, so every field must match; the
// tests use it to prove that a failed or refused update left the database untouched.
bool sameTable(const SlotArray& a, const SlotArray& b) {
    return std::memcmp(a.data(), b.data(), sizeof(SatElements) * a.size()) == 0;
}

class InternetUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        bypassProxies();
        // A current directory of its own, where UPDATE.XXX must not land.
        m_previousDir = QDir::currentPath();
        // Moving into a scratch directory lets a test prove that UPDATE.XXX lands in the station
        // directory and not in the current one.
        ASSERT_TRUE(QDir::setCurrent(m_workDir.path()));
        m_served = m_servedDir.path();
        // Three satellites with old elements; the served file brings new ones.
        std::vector<SatElements> old;
        // OTHER is not in the served file, so its epoch must stay at 10.5 after an update.
        for (const auto& [name, number] : {std::pair{"NOAA 15", 25338},
                                           {"NOAA 18", 28654},
                                           {"NOAA 19", 33591},
                                           {"OTHER", 40000}}) {
            SatElements e = makeRecord(name, static_cast<std::uint16_t>(number));
            e.epochDay = 10.5;
            old.push_back(e);
        }
        // The records are written before the library opens so that it loads them.
        m_station.writeTrackSat(old);
        m_library = m_station.openLibrary(utcTime(2021, 1, 25, 0, 0, 0));
        // Only the first three records are served, each with epochDay 24.25, as two-line text.
        std::vector<SatElements> fresh(old.begin(), old.begin() + 3);
        for (SatElements& e : fresh)
            e.epochDay = 24.25;
        writeServed("twoline", writeTwoLine(fresh));
    }
    // Restores the old directory before the QTemporaryDir members delete the scratch one.
    void TearDown() override { QDir::setCurrent(m_previousDir); }

    void writeServed(const std::string& name, const std::string& bytes) {
        writeFile(m_served.toStdString() + "/" + name, bytes);
    }
    // Returns null when no local server can start, keeping the reason for GTEST_SKIP.
    std::unique_ptr<LocalServer> startServer(LocalServer::Kind kind) {
        QString whyNot;
        auto server = LocalServer::start(kind, m_served, &whyNot);
        if (!server)
            m_skipReason = whyNot.toStdString();
        return server;
    }
    int update(std::uint32_t flags) { return updateElementsAction(*m_library, m_ui, flags); }
    std::string updateFile() const { return m_station.filePath("UPDATE.XXX"); }

    TestStation m_station;
    QTemporaryDir m_workDir;
    QTemporaryDir m_servedDir;
    QString m_served;
    QString m_previousDir;
    // Declared after m_station, so the library is destroyed before the station it was opened on.
    std::unique_ptr<OrbitLibrary> m_library;
    ScriptedUi m_ui;
    std::string m_skipReason;
};

TEST_F(InternetUpdate, TwoLineFileOverHttpAndFtpUpdatesThreeSatellites) {
    for (const auto kind : {LocalServer::Kind::Http, LocalServer::Kind::Ftp}) {
        const auto server = startServer(kind);
        if (!server)
            GTEST_SKIP() << m_skipReason;
        // A fresh ScriptedUi per server, so shown and progress hold only this round's events.
        m_ui = ScriptedUi{};
        m_ui.url = server->baseUrl().toStdString() + "twoline";
        // The first round already moved these epochs to 24.25; resetting them makes the second
        // round a real update.
        for (const char* name : {"NOAA 15", "NOAA 18", "NOAA 19"}) {
            SatElements e = m_library->database().data(name);
            e.epochDay = 10.5;
            ASSERT_TRUE(m_library->database().edit(name, e));
        }
        // A return of 1 means the database changed.
        EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE), 1);
        // The success message of a download, not the count of a local import.
        EXPECT_EQ(m_ui.shown, std::vector<int>{1037});
        EXPECT_EQ(m_ui.icons.front(), MessageIcon::Information);
        // Three progress lines, as many as the satellites updated.
        EXPECT_EQ(m_ui.progress.lines.size(), 3u);
        for (const char* name : {"NOAA 15", "NOAA 18", "NOAA 19"})
            EXPECT_DOUBLE_EQ(m_library->database().data(name).epochDay, 24.25) << name;
        EXPECT_DOUBLE_EQ(m_library->database().data("OTHER").epochDay, 10.5);
        // The file stays for the user; an ASCII transfer may have made its line ends
        // CR LF.
        EXPECT_GE(readFile(updateFile()).size(),
                  readFile(m_served.toStdString() + "/twoline").size());
    }
}

TEST_F(InternetUpdate, WholeDatabaseNeedsExactlyTheFileSize) {
    const auto server = startServer(LocalServer::Kind::Ftp);
    if (!server)
        GTEST_SKIP() << m_skipReason;
    // A database of other satellites, as another station would have it.
    std::vector<std::uint8_t> image;
    // Slots 1 to kSlotCount-1 are written: slots 1 and 2 hold NEW 1 and NEW 2, the rest are empty
    // records.
    for (int i = 1; i < kSlotCount; ++i)
        writeFileRecord(i <= 2 ? makeRecord("NEW " + std::to_string(i), 50000 + i) : emptyRecord(),
                        image);
    std::string bytes(image.begin(), image.end());
    // Binary records are full of line ends and NULs; an ASCII transfer would
    // ruin them.
    ASSERT_NE(bytes.find('\n'), std::string::npos);
    // One extra byte: the served file is 5121 bytes where the image is 5120, so the size check
    // must refuse it after the warning 1039.
    writeServed("track.sat", bytes + "x");
    m_ui.url = server->baseUrl().toStdString() + "track.sat";
    const SlotArray before = m_library->database().snapshot();
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_DATABASE), 0);
    EXPECT_EQ(m_ui.shown, (std::vector<int>{1039, 1038}));
    // The refused file changes nothing, yet it is still kept whole as UPDATE.XXX.
    EXPECT_TRUE(sameTable(before, m_library->database().snapshot()));
    EXPECT_EQ(readFile(updateFile()).size(), 5121u);

    // With the exact size the warning is followed by success, and the whole served image replaces
    // track.sat byte for byte.
    writeServed("track.sat", bytes);
    m_ui.shown.clear();
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_DATABASE), 1);
    EXPECT_EQ(m_ui.shown, (std::vector<int>{1039, 1037}));
    EXPECT_EQ(m_library->database().index("NEW 2"), 2);
    // The old satellites are gone, not merged in.
    EXPECT_EQ(m_library->database().index("NOAA 19"), -1);
    EXPECT_EQ(readFile(ElementDatabase::trackSatPath()), bytes);

    // Cancel at the warning asks nothing more.
    m_ui = ScriptedUi{};
    // No at the warning must end the update before any location is offered.
    m_ui.confirmAnswer = false;
    m_ui.url = server->baseUrl().toStdString() + "track.sat";
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_DATABASE), 0);
    EXPECT_EQ(m_ui.shown, std::vector<int>{1039});
    EXPECT_TRUE(m_ui.offered.empty());
}

TEST_F(InternetUpdate, CancelledDownloadEndsQuietlyAndChangesNothing) {
    const auto server = startServer(LocalServer::Kind::Http);
    if (!server)
        GTEST_SKIP() << "no local web server";
    // Removing UPDATE.XXX first lets the last check prove a cancelled download creates no file.
    QFile::remove(QString::fromStdString(updateFile()));
    m_ui.url = server->baseUrl().toStdString() + "twoline";
    m_ui.cancelDownload = true;
    const SlotArray before = m_library->database().snapshot();
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE), 0);
    // A cancel shows no message at all.
    EXPECT_TRUE(m_ui.shown.empty());
    EXPECT_TRUE(sameTable(before, m_library->database().snapshot()));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(updateFile())));
}

TEST_F(InternetUpdate, FailedDownloadsShowOnlyTheirMessageAndChangeNothing) {
    const auto server = startServer(LocalServer::Kind::Http);
    const std::string port = std::to_string(closedLoopbackPort());
    struct Case {
        std::string url;
        std::vector<int> messages;
    };
    // Each case fails before any element is read, so only the message 1036 may appear.
    std::vector<Case> cases = {
        {"http://127.0.0.1:" + port + "/twoline", {1036}}, // nobody listening
        {"ftp://127.0.0.1:" + port + "/twoline", {1036}},
        {"127.0.0.1/twoline", {1036}}, // no scheme: not a URL
        {"file:///etc/passwd", {1036}},
        {"http://127.0.0.1:" + port + "/two line", {1036}},
        {"", {1036}},
    };
    // These two need the running server; the others run even without one, and the skip comes only
    // after them.
    if (server) {
        cases.push_back({server->baseUrl().toStdString() + "missing", {1036}});
        // Found, then the connection drops: nothing is read.
        cases.push_back({server->baseUrl().toStdString() + "broken", {1038}});
    }
    const SlotArray before = m_library->database().snapshot();
    for (const Case& c : cases) {
        // The last whole download stays until a new one is complete.
        writeFile(updateFile(), "previous download");
        m_ui = ScriptedUi{};
        m_ui.url = c.url;
        EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE), 0) << c.url;
        EXPECT_EQ(m_ui.shown, c.messages) << c.url;
        EXPECT_TRUE(m_ui.progress.lines.empty()) << c.url;
        EXPECT_EQ(readFile(updateFile()), "previous download") << c.url;
        EXPECT_TRUE(sameTable(before, m_library->database().snapshot())) << c.url;
    }
    if (!server)
        GTEST_SKIP() << m_skipReason;
}

// A file larger than the size cap is refused before a byte of it arrives: the
// previous download is not traded for an empty file.
TEST_F(InternetUpdate, ARefusedDownloadKeepsThePreviousUpdateFile) {
    // Both an empty arrival and a partial one end BrokenOff, so neither may be read or replace the
    // old file.
    for (const QByteArray& arrived : {QByteArray(), QByteArray("1 25338U partial")}) {
        // The injected fetcher takes the network out of the test; it ignores the address and
        // returns the canned result.
        const Fetcher fetch = [&arrived](const std::string&, bool) {
            Download d;
            d.outcome = Download::Outcome::BrokenOff;
            d.bytes = arrived;
            d.error = "Maximum file size exceeded";
            return d;
        };
        writeFile(updateFile(), "previous download");
        m_ui = ScriptedUi{};
        m_ui.url = "http://example.invalid/twoline";
        EXPECT_EQ(internetUpdateAction(*m_library, m_ui,
                                       SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE, fetch),
                  0);
        // Only 1038 is shown, with no 1036 for an unfetchable address.
        EXPECT_EQ(m_ui.shown, std::vector<int>{1038});
        EXPECT_EQ(readFile(updateFile()), "previous download");
    }
}

TEST_F(InternetUpdate, UpdateFileReplacesWhateverStandsInItsPlace) {
    // Each fetch returns the served two-line file as a complete download.
    const Fetcher fetch = [this](const std::string&, bool) {
        Download d;
        d.outcome = Download::Outcome::Complete;
        d.bytes = QByteArray::fromStdString(readFile(m_served.toStdString() + "/twoline"));
        return d;
    };
    const std::string victim = m_workDir.filePath("victim").toStdString();
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link to another file", [&] { symlink(victim.c_str(), updateFile().c_str()); }},
        {"a link to nowhere",
         [&] { symlink((victim + ".missing").c_str(), updateFile().c_str()); }},
        {"an older download", [&] { writeFile(updateFile(), std::string(100000, 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no UPDATE.XXX, since the previous round left one.
        QFile::remove(QString::fromStdString(updateFile()));
        // Rewritten each round so a write through the link would show in the victim.
        writeFile(victim, "precious");
        c.plant();
        m_ui = ScriptedUi{};
        m_ui.url = "http://example.invalid/twoline";
        EXPECT_EQ(internetUpdateAction(*m_library, m_ui,
                                       SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE, fetch),
                  1);
        EXPECT_EQ(readFile(victim), "precious");
        EXPECT_FALSE(QFileInfo(QString::fromStdString(victim + ".missing")).exists());
        const QFileInfo kept(QString::fromStdString(updateFile()));
        // The link is replaced by a plain file, not followed.
        EXPECT_FALSE(kept.isSymLink());
        // Equal contents also prove the 100000-byte older file left no tail behind the shorter
        // download.
        EXPECT_EQ(readFile(updateFile()), readFile(m_served.toStdString() + "/twoline"));
        EXPECT_EQ(lastUpdateFilePath(), updateFile());
        // The scratch current directory gets no copy.
        EXPECT_FALSE(QFile::exists(m_workDir.filePath("UPDATE.XXX")));
        // Nothing but the file itself is left beside it.
        EXPECT_EQ(QDir(QString::fromStdString(m_station.path()))
                      .entryList({QStringLiteral("UPDATE.XXX*")}, QDir::Files | QDir::System),
                  QStringList{QStringLiteral("UPDATE.XXX")});
    }
}

TEST_F(InternetUpdate, LocationsComeFromTheUrlList) {
    // The list mixes a blank line, a three-character line, a CR LF end, a query address and a last
    // line without a line end.
    writeFile(m_station.filePath("URLLIST.TXT"), "http://a.example/el/\n"
                                                 "\n"
                                                 "abc\n"
                                                 "ftp://b.example/\r\n"
                                                 "https://d.example/gp?FORMAT=json\n"
                                                 "http://c.example/x/");
    m_ui.url = std::nullopt; // Cancel: nothing is fetched and nothing shown
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_AMSAT), 0);
    // A feed's address with its query is offered as it stands.
    EXPECT_EQ(m_ui.offered,
              (std::vector<std::string>{"http://a.example/el/elements", "ftp://b.example/elements",
                                        "https://d.example/gp?FORMAT=json",
                                        "http://c.example/x/elements"}));
    EXPECT_TRUE(m_ui.shown.empty());

    // Without a list the field starts empty; an address typed by hand still works.
    QFile::remove(QString::fromStdString(m_station.filePath("URLLIST.TXT")));
    m_ui = ScriptedUi{};
    // A hand-typed address on a port nobody listens on fails with 1036 alone.
    m_ui.url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/elements";
    EXPECT_EQ(update(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_AMSAT), 0);
    EXPECT_TRUE(m_ui.offered.empty());
    EXPECT_EQ(m_ui.shown, std::vector<int>{1036});
}

TEST(UrlList, LinesAndLimits) {
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "http://h" + std::to_string(i) + "/\n";
    // Of 25 lines, h0 to h19 are kept, so the cap keeps the first entries and drops the rest.
    EXPECT_EQ(parseUrlList(many).size(), kMaxUrlListEntries);
    EXPECT_EQ(parseUrlList(many).back(), "http://h19/");
    // Four characters with the line end are too few; a long line is cut, and its
    // rest is no second location.
    const std::string longLine = "http://" + std::string(100, 'x') + "\n";
    // abc with its line end is four characters and is dropped; abcd is kept.
    const auto parsed = parseUrlList("abc\nabcd\n" + longLine);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0], "abcd");
    // The 107-character line is cut to kUrlListLineLimit - 1 characters and the cut-off rest is
    // discarded.
    EXPECT_EQ(parsed[1].size(), kUrlListLineLimit - 1);
    EXPECT_TRUE(parseUrlList("").empty());
}

TEST(ElementDownload, OnlyWebAndFtpAddressesAreFetched) {
    // The scheme check ignores case, and an explicit port is allowed.
    for (const char* url : {"http://127.0.0.1/x", "HTTPS://example.org/a/b", "ftp://127.0.0.1:21/"})
        EXPECT_TRUE(isFetchableUrl(url)) << url;
    // A scheme with no host, a host with a space, a missing scheme and any scheme but http, https
    // and ftp are all refused.
    for (const char* url : {"", "example.org/twoline", "file:///etc/passwd", "gopher://h/",
                            "http://", "http://a b/", "dict://127.0.0.1/"})
        EXPECT_FALSE(isFetchableUrl(url)) << url;
}

} // namespace
} // namespace skorval::test
