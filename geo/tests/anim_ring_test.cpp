/*
 * Exercises anim::Sequence, which stores each received picture as a numbered frame file and keeps
 * them in a FrameRing whose start slot holds the oldest frame. Once the ring is full, each new
 * picture overwrites the oldest. Changing the maximum or deleting a frame renumbers the files from
 * slot 0 through temporary .DAX names. A FrameFileOps subclass fails chosen renames to show that a
 * failed renumbering leaves settings and frames as they were. Frames are read back from disk
 * because keepInMemory is off.
 */
#include "geo/anim_sequence.h"

#include "platform/station_dir.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose every pixel is its serial number, so any frame file tells
// which picture it holds.
std::vector<std::uint8_t> picture(int serial) {
    // Every byte equals the serial, so frames() can tell which picture a frame holds from its
    // first byte.
    return std::vector<std::uint8_t>(anim::kFrameBytes, static_cast<std::uint8_t>(serial));
}

class AnimSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        seq.setDirectory(QDir(dir.path()));
        seq.settings().overlayName = anim::kNoFile;
        // With frames not kept in memory, frame() reads each file back, so these tests see what is
        // actually on disk.
        seq.settings().keepInMemory = false;
    }
    void receive(int from, int to) {
        for (int i = from; i <= to; ++i)
            ASSERT_EQ(seq.addReceivedImage(picture(i), "D2", 0, "pic " + std::to_string(i)),
                      anim::AddResult::Added);
    }
    // The serial numbers of the frames, oldest first (-1 for a missing file).
    std::vector<int> frames() {
        std::vector<int> out;
        const anim::FrameRing r = seq.ring();
        // Position i counts from the oldest, and slotAt turns it into the slot that holds that
        // frame.
        for (unsigned i = 0; i < r.count; ++i) {
            const auto* f = seq.frame(r.slotAt(i));
            // A frame whose file cannot be read comes back null and is recorded as -1.
            out.push_back(f ? (*f)[0] : -1);
        }
        return out;
    }
    bool exists(const char* name) { return QFile::exists(dir.filePath(name)); }

    QTemporaryDir dir;
    anim::Sequence seq;
};

// Fails the n-th rename (counted from 0) once, as a disk that fills up and is
// freed again would.
class FailingOps : public anim::FrameFileOps {
public:
    explicit FailingOps(int failAt) : m_failAt(failAt) {}
    bool rename(const QString& from, const QString& to) override {
        // Only the rename numbered failAt fails, and only once; every other rename is passed to
        // the base file operation.
        if (m_renames++ == m_failAt)
            return false;
        return anim::FrameFileOps::rename(from, to);
    }

private:
    int m_failAt;
    int m_renames = 0;
};

} // namespace

// A sequence not yet saved writes its frames into the station directory, not
// into the directory the program was started from.
TEST(AnimSequenceFrames, UnsavedSequenceKeepsItsFramesInTheStationDirectory) {
    QTemporaryDir station;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(station.isValid() && elsewhere.isValid());
    // The station directory and the working directory belong to the whole process, so both are
    // saved and put back before any assertion can return early.
    const QString previousStation = platform::StationDir::path();
    const QString previousCurrent = QDir::currentPath();
    platform::StationDir::setPath(station.path());
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    anim::Sequence seq;
    seq.settings().overlayName = anim::kNoFile;
    seq.settings().keepInMemory = false;
    seq.settings().saveName = "D2";
    // No directory has been set on this sequence, so it takes the station directory for its frame
    // files.
    const auto added = seq.addReceivedImage(picture(7), "D2", 0, "pic 7");

    QDir::setCurrent(previousCurrent);
    platform::StationDir::setPath(previousStation);
    ASSERT_EQ(added, anim::AddResult::Added);
    EXPECT_EQ(seq.directory().absolutePath(), QDir(station.path()).absolutePath());
    EXPECT_TRUE(QFile::exists(station.filePath(QStringLiteral("D2000.DAT"))));
    // Nothing may be written into the working directory.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    const auto* frame = seq.frame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ((*frame)[0], 7);
}

TEST(AnimRing, NavigationTable) {
    const anim::FrameRing full{3, 3, 2};
    const anim::FrameRing filling{5, 3, 0};
    struct Case {
        anim::FrameRing ring;
        int slot, next, previous;
    } cases[] = {
        {full, 2, 0, 1},    {full, 0, 1, 2},     {full, 1, -1, 0},   {full, -1, 2, 2},
        {filling, 0, 1, 2}, {filling, 2, -1, 1}, {filling, 4, 0, 0}, {filling, -1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ring.next(c.slot), c.next) << c.slot;
        EXPECT_EQ(c.ring.previous(c.slot), c.previous) << c.slot;
    }
    EXPECT_EQ(full.newest(), 1);
    EXPECT_EQ(filling.newest(), 2);
    EXPECT_EQ((anim::FrameRing{10, 10, 0}.newest()), 9);
    // A frame file is named by the given name, then the slot in three digits, then .DAT. The
    // temporary form ends in .DAX instead.
    EXPECT_EQ(anim::frameFileName("D2", 7), "D2007.DAT");
    EXPECT_EQ(anim::frameFileName("D2", 999, true), "D2999.DAX");
}

TEST_F(AnimSequenceTest, FullRingOverwritesTheOldest) {
    seq.settings().maxImages = 3;
    // Pictures 1..3 fill slots 0..2, then 4 and 5 overwrite slots 0 and 1, which leaves the
    // oldest, 3, in slot 2.
    receive(1, 5);
    EXPECT_EQ(seq.settings().currentImages, 3u);
    EXPECT_EQ(seq.settings().startImage, 2u);
    EXPECT_EQ(frames(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(seq.ring().slotAt(0), 2);
    EXPECT_EQ(seq.frameText(seq.ring().newest()), "pic 5");
    EXPECT_TRUE(exists("D2000.DAT"));
    // 672124 bytes are 840 x 800 pixel bytes plus the 124-byte trailer.
    EXPECT_EQ(QFile(dir.filePath("D2002.DAT")).size(), 672124);

    seq.settings().keepInMemory = true;
    // Frames kept in memory are replaced the same way, so picture 6 overwrites slot 2.
    receive(6, 6);
    EXPECT_EQ(frames(), (std::vector<int>{4, 5, 6}));
}

TEST_F(AnimSequenceTest, MissingFrameFileIsSkippedNotFatal) {
    receive(1, 3);
    QFile::remove(dir.filePath("D2001.DAT"));
    // Frames are read one at a time, so the missing middle frame comes back null while its
    // neighbours still load.
    EXPECT_EQ(frames(), (std::vector<int>{1, -1, 3}));
}

TEST_F(AnimSequenceTest, LoweringTheMaximumKeepsTheNewestFromSlotZero) {
    seq.settings().maxImages = 10;
    // Slots 0..9 take pictures 1..10, then 11..14 overwrite slots 0..3, which leaves the oldest,
    // 5, in slot 4.
    receive(1, 14); // full, start 4
    ASSERT_EQ(seq.settings().startImage, 4u);
    ASSERT_TRUE(seq.setMaximum(5));
    EXPECT_EQ(seq.settings().maxImages, 5u);
    EXPECT_EQ(seq.settings().startImage, 0u);
    // Lowering the maximum to 5 keeps the five newest frames and moves them into slots 0..4. Files
    // beyond the new maximum are deleted, and no .DAX file is left behind.
    EXPECT_EQ(frames(), (std::vector<int>{10, 11, 12, 13, 14}));
    for (const char* gone : {"D2005.DAT", "D2009.DAT", "D2000.DAX"})
        EXPECT_FALSE(exists(gone)) << gone;

    ASSERT_TRUE(seq.setMaximum(8)); // raising keeps every frame in order
    receive(15, 15);
    // Picture 15 goes into slot 5 without overwriting anything, because the ring now has room for
    // 8.
    EXPECT_EQ(frames(), (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST_F(AnimSequenceTest, RenumberingInterruptedLosesNoFrame) {
    seq.settings().maxImages = 6;
    // Pictures 1..6 fill slots 0..5, then 7 and 8 overwrite slots 0 and 1, giving start 2 and
    // frames 3..8.
    receive(1, 8); // full, start 2
    for (int failAt : {0, 1, 2}) {
        FailingOps ops(failAt);
        const anim::AnimSettings before = seq.settings();
        // When any of the first three renames fails, setMaximum returns false, the settings are
        // unchanged, and every frame is still readable in its old order.
        EXPECT_FALSE(seq.setMaximum(3, &ops)) << failAt;
        EXPECT_EQ(seq.settings(), before);
        EXPECT_EQ(frames(), (std::vector<int>{3, 4, 5, 6, 7, 8})) << failAt;
    }
    // A failure while the frames take their final names leaves them under
    // their temporary names, where they are still found, and recovered.
    class LateFailure : public anim::FrameFileOps {
    public:
        bool rename(const QString& from, const QString& to) override {
            // The first rename out of a .DAX name succeeds and each later one fails. setMaximum
            // still reports success, but a frame keeps its temporary name.
            if (from.endsWith(".DAX") && ++finals > 1)
                return false;
            return anim::FrameFileOps::rename(from, to);
        }
        int finals = 0;
    } late;
    ASSERT_TRUE(seq.setMaximum(4, &late));
    EXPECT_EQ(frames(), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_TRUE(exists("D2001.DAX"));
    // recoverTemporary renames the leftover .DAX file back to its normal name, after which the
    // frames read the same as before.
    seq.files().recoverTemporary(seq.settings().maxImages);
    EXPECT_FALSE(exists("D2001.DAX"));
    EXPECT_EQ(frames(), (std::vector<int>{5, 6, 7, 8}));
}

TEST_F(AnimSequenceTest, DeletingFramesRenumbersFromSlotZero) {
    seq.settings().maxImages = 4;
    // Slots 0..3 now hold 5, 6, 3 and 4, so position 0, the oldest, is picture 3 in slot 2.
    receive(1, 6); // full, start 2: 3 4 5 6
    // deleteFrame takes a position counted from the oldest. Removing 3 renumbers 4, 5 and 6 into
    // slots 0..2, so slot 3's file is gone.
    ASSERT_TRUE(seq.deleteFrame(0));
    EXPECT_EQ(frames(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(seq.settings().startImage, 0u);
    EXPECT_FALSE(exists("D2003.DAT"));
    ASSERT_TRUE(seq.deleteFrame(1));
    EXPECT_EQ(frames(), (std::vector<int>{4, 6}));

    FailingOps ops(0);
    // A failed rename makes the delete fail with the frames left as they were. A position past the
    // count is refused.
    EXPECT_FALSE(seq.deleteFrame(0, &ops));
    EXPECT_EQ(frames(), (std::vector<int>{4, 6}));
    EXPECT_FALSE(seq.deleteFrame(7));

    // deleteAll empties the ring and removes the frame files.
    seq.deleteAll();
    EXPECT_EQ(seq.count(), 0u);
    EXPECT_FALSE(exists("D2000.DAT"));
    EXPECT_FALSE(exists("D2001.DAT"));
}

TEST_F(AnimSequenceTest, DuplicatesAreIgnoredOnlyWhenAskedAndOnlyAgainstTheNewest) {
    // Duplicates are judged by title against the newest frame only: different pixels titled "same"
    // are refused, while a new title is taken.
    seq.settings().ignoreDupFrames = true;
    EXPECT_EQ(seq.addReceivedImage(picture(1), "D2", 0, "same"), anim::AddResult::Added);
    EXPECT_EQ(seq.addReceivedImage(picture(2), "D2", 0, "same"), anim::AddResult::Duplicate);
    EXPECT_EQ(seq.addReceivedImage(picture(3), "D2", 0, "other"), anim::AddResult::Added);
    // An unreadable newest frame never blocks a new picture.
    QFile::remove(dir.filePath("D2001.DAT"));
    EXPECT_EQ(seq.addReceivedImage(picture(4), "D2", 0, "other"), anim::AddResult::Added);
    seq.settings().ignoreDupFrames = false;
    // With the flag off, a repeated title is added like any other picture.
    EXPECT_EQ(seq.addReceivedImage(picture(5), "D2", 0, "other"), anim::AddResult::Added);
    EXPECT_EQ(seq.count(), 4u);
}

TEST(AnimRing, PicturesAreChosenByTypeOrByTime) {
    anim::AnimSettings byType;
    byType.imageName = "D2";
    anim::AnimSettings byTime;
    byTime.timedSchedule = true;
    anim::ReceptionTimes times;
    times.set(10 * 60 + 30);
    times.set(0);
    // By type, a picture is taken when its name starts with imageName, ignoring case, and "D" is
    // too short to match "D2". By time, a minute is taken when it equals a listed time or falls
    // one minute before it, reaching back across midnight, so 1439 is taken for 0:00. Minutes
    // outside 0..1439 are never taken.
    struct Case {
        const anim::AnimSettings* settings;
        const char* name;
        int minute;
        bool taken;
    } cases[] = {
        {&byType, "D2-IR 1130", 0, true},  {&byType, "d2 vis", 0, true},
        {&byType, "D3-IR", 0, false},      {&byType, "D", 0, false},
        {&byTime, "anything", 630, true},  {&byTime, "anything", 629, true},
        {&byTime, "anything", 631, false}, {&byTime, "anything", 1439, true},
        {&byTime, "anything", -1, false},  {&byTime, "anything", 1440, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anim::takesPicture(*c.settings, times, c.name, c.minute), c.taken)
            << c.name << " " << c.minute;
}
