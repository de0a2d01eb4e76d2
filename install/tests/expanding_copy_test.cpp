// Expansion of disk files: files compressed by mscompress come back byte for
// byte; damaged, truncated and hostile files are refused and leave no file (and
// no temporary file) behind, and an older good file in place stays as it was.

#include "install/expanding_copy.h"
#include "install/szdd_expander.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

using installer::copyExpanded;
using installer::CopyOutcome;

QByteArray randomBytes(int size, unsigned seed) {
    // The same seed always gives the same bytes, so a failing case can be repeated.
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Long runs, short repeats and noise, so references of every length and
// distance, and the window's wrap, all occur.
QByteArray mixedBytes(int size) {
    // A fixed seed keeps the mix the same on every run.
    std::mt19937 generator(7);
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        switch (generator() % 3) {
        case 0:
            // A run of 0 to 299 copies of one byte.
            bytes +=
                QByteArray(static_cast<int>(generator() % 300), static_cast<char>(generator()));
            break;
        case 1:
            // Repeats start only after 5000 bytes, so the offset reaches back at most 4000 bytes
            // and stays inside the data; the length is 0 to 39.
            if (bytes.size() > 5000)
                bytes += bytes.mid(bytes.size() - 1 - static_cast<int>(generator() % 4000),
                                   static_cast<int>(generator() % 40));
            break;
        default:
            // Noise of 0 to 63 bytes, each piece with its own seed.
            bytes += randomBytes(static_cast<int>(generator() % 64), generator());
        }
    }
    // The last piece may overshoot the requested size.
    bytes.truncate(size);
    return bytes;
}

QByteArray header(std::uint32_t length, char method = 'A') {
    // Byte 9 is written as zero; the length follows little-endian, e.g. 200000 = 0x00030D40 gives
    // 40 0D 03 00.
    QByteArray h("SZDD\x88\xF0\x27\x33", 8);
    h += method;
    h += '\0';
    for (int i = 0; i < 4; ++i)
        h += static_cast<char>((length >> (8 * i)) & 0xFF);
    return h;
}

class ExpandingCopyTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // A missing file reads as "<missing>", so it never compares equal to empty output.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Compresses name with mscompress into name + "_".
    QString compress(const QString& name, const QByteArray& bytes) {
        write(name, bytes);
        QProcess mscompress;
        mscompress.setWorkingDirectory(m_dir.path());
        // Run in the test folder, it writes the compressed copy beside the original.
        mscompress.start(QStringLiteral(KELMORTH_MSCOMPRESS), {name});
        EXPECT_TRUE(mscompress.waitForFinished(60000)) << "mscompress (scripts/install-deps)";
        EXPECT_EQ(mscompress.exitCode(), 0);
        return name + QLatin1Char('_');
    }
    CopyOutcome copy(const QString& from, const QString& to) {
        // Default options: not read-only and no stop flag.
        return copyExpanded(path(from), path(to), {}).outcome;
    }
    // Only the named files are in the directory: nothing half-written stays.
    void expectOnly(QStringList names) const {
        // Hidden files are listed too, so a dot-named leftover would show.
        QStringList present = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        names.sort();
        EXPECT_EQ(present, names);
    }

    QTemporaryDir m_dir;
};

TEST_F(ExpandingCopyTest, FilesCompressedByMscompressExpandExactly) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        // mscompress writes a wrong stream for files under 16 bytes; 16 is the
        // smallest it gets right.
        {"SIXTEEN", QByteArray("0123456789ABCDEF")},
        {"REPEAT.TXT", QByteArray("Meteosat D2 ").repeated(5000)},
        {"RUNS.BIN", QByteArray(70000, '\0')},
        {"RANDOM.BIN", randomBytes(65536, 1)},
        {"BIG.DAT", mixedBytes(1024 * 1024)},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString compressed = compress(name, c.bytes);
        ASSERT_EQ(copy(compressed, QStringLiteral("out")), CopyOutcome::Copied) << c.name;
        EXPECT_TRUE(read(QStringLiteral("out")) == c.bytes) << c.name;
    }
}

TEST_F(ExpandingCopyTest, SmallestFilesExpand) {
    // Built by hand: an empty file is the header alone, one byte is a flag byte
    // and a literal.
    write(QStringLiteral("EMPTY_"), header(0));
    ASSERT_EQ(copy(QStringLiteral("EMPTY_"), QStringLiteral("empty")), CopyOutcome::Copied);
    EXPECT_TRUE(read(QStringLiteral("empty")).isEmpty());
    // Flag 0x01 marks the first item as a literal, here 'x'; the header declares one byte.
    write(QStringLiteral("ONE_"), header(1) + QByteArray("\x01x", 2));
    ASSERT_EQ(copy(QStringLiteral("ONE_"), QStringLiteral("one")), CopyOutcome::Copied);
    EXPECT_EQ(read(QStringLiteral("one")), QByteArray("x"));
}

TEST_F(ExpandingCopyTest, PlainFilesAreCopiedUnchanged) {
    // "SZD" is only part of the magic, so the file is copied as it is.
    const QByteArray bytes = QByteArray("SZD") + randomBytes(100000, 3);
    write(QStringLiteral("PLAIN"), bytes);
    ASSERT_EQ(copy(QStringLiteral("PLAIN"), QStringLiteral("out")), CopyOutcome::Copied);
    EXPECT_TRUE(read(QStringLiteral("out")) == bytes);
}

TEST_F(ExpandingCopyTest, DamagedAndHostileFilesAreRefusedAndTheOldFileStays) {
    const QString good = compress(QStringLiteral("GOOD"), mixedBytes(200000));
    // The stream after the 14-byte header, to put behind headers built by hand.
    const QByteArray stream = read(good).mid(14);
    // Each refused case below must leave this content in place.
    write(QStringLiteral("out"), "the old installation");

    struct Case {
        const char* what;
        QByteArray bytes;
        CopyOutcome outcome;
    };
    const Case cases[] = {
        {"header cut short", header(200000).left(11), CopyOutcome::TruncatedHeader},
        {"unknown method", header(200000, 'B') + stream, CopyOutcome::UnknownMethod},
        {"cut at the half", header(200000) + stream.left(stream.size() / 2),
         CopyOutcome::EndsEarly},
        {"last byte missing", header(200000) + stream.left(stream.size() - 1),
         CopyOutcome::EndsEarly},
        {"length beyond the stream", header(0xFFFFFFFFu) + stream, CopyOutcome::EndsEarly},
        {"length short of the stream", header(199999) + stream, CopyOutcome::LongerThanDeclared},
        // mscompress's own output for an empty file holds a byte.
        {"empty file with a byte", header(0) + QByteArray("\x01\x00", 2),
         CopyOutcome::LongerThanDeclared},
    };
    for (const Case& c : cases) {
        write(QStringLiteral("BAD_"), c.bytes);
        EXPECT_EQ(copy(QStringLiteral("BAD_"), QStringLiteral("out")), c.outcome) << c.what;
        EXPECT_EQ(read(QStringLiteral("out")), QByteArray("the old installation")) << c.what;
    }
    // No output from any case and no leftover of any kind.
    expectOnly({QStringLiteral("BAD_"), QStringLiteral("GOOD"), good, QStringLiteral("out")});
}

TEST_F(ExpandingCopyTest, EveryTruncationOfACompressedFileIsRefused) {
    const QString good = compress(QStringLiteral("TEXT"), QByteArray("NOAA 19 APT ").repeated(400));
    const QByteArray whole = read(good);
    // Starts at 8: shorter prefixes lack the full magic and would be copied as plain files.
    // Lengths 8 to 13 end inside the header; the rest end inside the stream.
    for (qsizetype length = 8; length < whole.size(); ++length) {
        write(QStringLiteral("CUT_"), whole.left(length));
        EXPECT_NE(copy(QStringLiteral("CUT_"), QStringLiteral("out")), CopyOutcome::Copied)
            << length;
    }
    // No "out": no truncation left a file behind.
    expectOnly({QStringLiteral("CUT_"), QStringLiteral("TEXT"), good});
}

TEST_F(ExpandingCopyTest, ProgramsBecomeExecutableAndReadOnlyCopiesLoseWrite) {
    // A file starting with the ELF magic is treated as a program.
    write(QStringLiteral("prog"), QByteArray("\x7F"
                                             "ELF",
                                             4) +
                                      randomBytes(100, 4));
    write(QStringLiteral("text"), "LEVELS");
    ASSERT_EQ(copy(QStringLiteral("prog"), QStringLiteral("prog.out")), CopyOutcome::Copied);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("prog.out"))).isExecutable());
    ASSERT_EQ(copy(QStringLiteral("text"), QStringLiteral("text.out")), CopyOutcome::Copied);
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("text.out"))).isExecutable());

    // readOnly strips every write permission from the copy.
    ASSERT_TRUE(copyExpanded(path(QStringLiteral("text")), path(QStringLiteral("ro.out")),
                             {.readOnly = true})
                    .ok());
    EXPECT_FALSE(QFile::permissions(path(QStringLiteral("ro.out"))) &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TEST_F(ExpandingCopyTest, MissingSourceStoppedCopyAndMissingFolderLeaveNothing) {
    EXPECT_EQ(copy(QStringLiteral("NOFILE_"), QStringLiteral("out")),
              CopyOutcome::SourceUnreadable);
    write(QStringLiteral("data"), randomBytes(300000, 5));
    // Stop is already set, so the copy stops before finishing.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(
        copyExpanded(path(QStringLiteral("data")), path(QStringLiteral("out")), {.stop = &stop})
            .outcome,
        CopyOutcome::Stopped);
    // The target's folder does not exist.
    EXPECT_EQ(copy(QStringLiteral("data"), QStringLiteral("no/such/folder")),
              CopyOutcome::TargetUnwritable);
    // None of the three cases left an output or temporary file.
    expectOnly({QStringLiteral("data")});
}

} // namespace
