// Two processes on one table: the test forks a child that opens its own library
// on the same shared-memory names and station directory, and the two take turns
// through a pair of pipes.

#include "skorval/element_database.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_TRUE(shmExists(station.names().elementData)); // still ours
    library.reset();
    EXPECT_FALSE(shmExists(station.names().elementData));
    EXPECT_FALSE(shmExists(station.names().updateTime));
    EXPECT_FALSE(shmExists(station.names().lock));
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
    EXPECT_TRUE(shmExists(station.names().elementData));

    auto library = station.openLibrary(kTime);
    EXPECT_TRUE(library->database().table().wasFirst());
    EXPECT_EQ(library->database().index("NOAA 19"), 1);
    EXPECT_EQ(library->database().index("SCRIBBLE"), -1);
    library.reset();
    EXPECT_FALSE(shmExists(station.names().elementData));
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
