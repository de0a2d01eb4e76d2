// Two processes on one table: the test forks a child that opens its own library
// on the same station directory (and so the same table), and the two take turns
// through a pair of pipes.

#include "skorval/database_actions.h"
#include "skorval/element_database.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace skorval::test {
namespace {

constexpr std::int32_t kTime = 1611489600;

// One end of a two-way channel to the other process.
class Channel {
public:
    Channel() {
        if (pipe(m_down) != 0 || pipe(m_up) != 0)
            std::abort();
    }
    void becomeChild() {
        close(m_down[1]);
        close(m_up[0]);
        m_in = m_down[0];
        m_out = m_up[1];
    }
    void becomeParent() {
        close(m_down[0]);
        close(m_up[1]);
        m_in = m_up[0];
        m_out = m_down[1];
    }
    void send(char c) { (void)!write(m_out, &c, 1); }
    char receive() {
        char c = 0;
        return read(m_in, &c, 1) == 1 ? c : '!';
    }

private:
    int m_down[2]{}, m_up[2]{};
    int m_in = -1, m_out = -1;
};

class SharedTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        station.writeTrackSat({makeRecord("NOAA 19", 33591), makeRecord("NOAA 18", 28654)});
    }
    // Runs body in a child process; the child ends with _exit so that it never
    // runs this process's destructors. Returns the child's pid.
    template <typename Body> pid_t fork(Body body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            channel.becomeChild();
            body();
            _exit(0);
        }
        channel.becomeParent();
        return pid;
    }
    int waitFor(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    TestStation station;
    Channel channel;
};

TEST_F(SharedTableTest, AChangeInOneProcessReachesTheOtherAndTheLastRemovesTheBlocks) {
    const pid_t child = fork([&] {
        auto library = station.openLibrary(kTime);
        channel.send('a'); // attached
        if (channel.receive() != 'e')
            _exit(1);
        SatElements edited = library->database().data("NOAA 18");
        edited.meanAnomalyDeg = 123.0;
        library->database().edit("NOAA 18", edited);
        library->database().remove("NOAA 19");
        library->saveAndRecompute();
        channel.send('d'); // done
        channel.receive(); // wait for leave to go
        library.reset();
        channel.send('x');
    });
    ASSERT_EQ(channel.receive(), 'a');
    auto library = station.openLibrary(kTime);
    EXPECT_FALSE(library->database().table().wasFirst());
    const double before = library->state(2).perigeeDayNumber;
    channel.send('e');
    ASSERT_EQ(channel.receive(), 'd');

    // The table itself is shared at once; the derived state follows the stamp.
    EXPECT_EQ(library->database().index("NOAA 19"), -1);
    EXPECT_DOUBLE_EQ(library->state(2).perigeeDayNumber, before);
    library->trackingUpdate(kTime + 60, false);
    EXPECT_NE(library->state(2).perigeeDayNumber, before);
    EXPECT_FALSE(library->isSlotInUse(1));

    channel.send('l');
    ASSERT_EQ(channel.receive(), 'x');
    EXPECT_EQ(waitFor(child), 0);
    EXPECT_TRUE(tableFileExists(station.names(), station.names().elementData)); // still ours
    library.reset();
    EXPECT_FALSE(tableFileExists(station.names(), station.names().elementData));
    EXPECT_FALSE(tableFileExists(station.names(), station.names().updateTime));
    EXPECT_FALSE(tableFileExists(station.names(), station.names().lock));
}

TEST_F(SharedTableTest, BlocksLeftByACrashAreRebuiltFromTheFile) {
    const pid_t child = fork([&] {
        auto library = station.openLibrary(kTime);
        // Scribble on the shared table without saving, then die.
        setRecordName(library->database().table().records()[1], "SCRIBBLE");
        std::abort();
    });
    const int status = waitFor(child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(tableFileExists(station.names(), station.names().elementData));

    auto library = station.openLibrary(kTime);
    EXPECT_TRUE(library->database().table().wasFirst());
    EXPECT_EQ(library->database().index("NOAA 19"), 1);
    EXPECT_EQ(library->database().index("SCRIBBLE"), -1);
    library.reset();
    EXPECT_FALSE(tableFileExists(station.names(), station.names().elementData));
}

TEST_F(SharedTableTest, EachStationDirectoryHasATableOfItsOwn) {
    auto library = station.openLibrary(kTime);
    const std::string trackSat = readFile(station.filePath("TRACK.SAT"));
    // A tool run on another station directory, while this program runs.
    TestStation other;
    other.writeTrackSat({makeRecord("GOES 16", 41866)});
    const pid_t child = fork([&] {
        auto tool = other.openLibrary(kTime);
        if (!tool->database().table().wasFirst() || tool->database().index("GOES 16") != 1)
            _exit(2);
        tool->database().clear();
        tool.reset();
        _exit(0);
    });
    EXPECT_EQ(waitFor(child), 0);
    EXPECT_EQ(library->database().index("NOAA 19"), 1);
    EXPECT_EQ(library->database().index("GOES 16"), -1);
    EXPECT_EQ(readFile(station.filePath("TRACK.SAT")), trackSat);
    EXPECT_NE(station.names().elementData, other.names().elementData);
    EXPECT_FALSE(tableFileExists(other.names(), other.names().elementData));
}

// What a process finds in its private directory when somebody has been there.
TEST_F(SharedTableTest, APlantedTableIsNeverUsedAndNothingIsChangedWithoutTheLock) {
    const SharedNames& names = station.names();
    const std::string dir = names.directory;
    const std::string table = dir + "/" + names.elementData;
    const std::string victim = station.filePath("victim");
    struct Case {
        const char* what;
        std::function<bool()> plant; // false when this run cannot plant it
    };
    const Case cases[] = {
        {"a link in place of the table",
         [&] { return symlink(victim.c_str(), table.c_str()) == 0; }},
        {"a link in place of the lock",
         [&] { return symlink(victim.c_str(), (dir + "/" + names.lock).c_str()) == 0; }},
        {"a table others may read and write",
         [&] {
             writeFile(table, std::string(5720, '\0'));
             return chmod(table.c_str(), 0666) == 0;
         }},
        {"a table of another user",
         [&] {
             writeFile(table, std::string(5720, '\0'));
             chmod(table.c_str(), 0600);
             return geteuid() == 0 && chown(table.c_str(), 65534, 65534) == 0;
         }},
        {"a directory others may enter", [&] { return chmod(dir.c_str(), 0755) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mkdir(dir.c_str(), 0700);
        writeFile(victim, "not a table");
        if (!c.plant()) // another user's file needs root to make
            continue;
        auto library = station.openLibrary(kTime);
        ElementDatabase& db = library->database();
        EXPECT_FALSE(db.table().isShared());
        EXPECT_FALSE(db.canChange());
        EXPECT_FALSE(db.table().problem().empty());
        // Predictions still come from TRACK.SAT ...
        EXPECT_EQ(db.index("NOAA 19"), 1);
        EXPECT_TRUE(library->isSlotInUse(2));
        // ... but no change is made without the lock, nor saved over the others'.
        const std::string trackSat = readFile(station.filePath("TRACK.SAT"));
        EXPECT_FALSE(db.remove("NOAA 19"));
        EXPECT_FALSE(db.save());
        struct Recorder : UserInterface {
            std::vector<int> shown;
            void showMessage(int id, const QStringList&, MessageIcon) override {
                shown.push_back(id);
            }
        } ui;
        EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_TWO_LINE), 0);
        EXPECT_EQ(deleteSatelliteAction(*library, ui), 0);
        EXPECT_EQ(ui.shown, (std::vector<int>{kMessageTableNotShared, kMessageTableNotShared}));
        EXPECT_EQ(db.index("NOAA 19"), 1);
        EXPECT_EQ(readFile(station.filePath("TRACK.SAT")), trackSat);
        EXPECT_EQ(readFile(victim), "not a table");
        library.reset();
        chmod(dir.c_str(), 0700);
        for (const std::string* name : {&names.elementData, &names.updateTime, &names.lock})
            unlink((dir + "/" + *name).c_str());
    }
    // With the directory cleared the table is shared again.
    auto library = station.openLibrary(kTime);
    EXPECT_TRUE(library->database().canChange());
}

TEST_F(SharedTableTest, StampChangesEvenWithinOneSecond) {
    auto library = station.openLibrary(kTime);
    const std::uint32_t first = library->database().sharedStamp();
    library->database().save();
    library->database().save();
    EXPECT_GE(library->database().sharedStamp(), first + 2u);
}

} // namespace
} // namespace skorval::test
