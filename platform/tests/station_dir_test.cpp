/*
 * Tests StationDir, the station's home directory. Its path comes from --home, then KELMORTH_HOME,
 * then XDG_DATA_HOME. initialise refuses a --home directory that is missing but creates one named
 * by the environment. seed copies shipped files without overwriting, matching names regardless of
 * case. MessageTable's argument insertion is checked here too. The tests change the process
 * environment and StationDir's static path, so the one that relies on them saves and restores
 * both.
 */
#include "platform/message_table.h"
#include "platform/station_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::StationDir;

namespace {
// The ASSERT ends only this helper on failure, not the calling test.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(StationDir, ChoiceOrderIsArgumentThenEnvironmentThenXdg) {
    qputenv("KELMORTH_HOME", "/tmp/from-env");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    // Both the two-word and the "=" form of --home win over KELMORTH_HOME.
    EXPECT_EQ(StationDir::choose({"halvex", "--home", "/tmp/from-arg"}), "/tmp/from-arg");
    EXPECT_EQ(StationDir::choose({"halvex", "--home=/tmp/eq"}), "/tmp/eq");
    EXPECT_EQ(StationDir::choose({"halvex"}), "/tmp/from-env");
    qunsetenv("KELMORTH_HOME");
    // With KELMORTH_HOME unset, the path is XDG_DATA_HOME with "kelmorth" appended.
    EXPECT_EQ(StationDir::choose({"halvex"}), "/tmp/xdg/kelmorth");
    qunsetenv("XDG_DATA_HOME");
    // Both --home and its value are removed; other arguments keep their order.
    EXPECT_EQ(platform::withoutHomeArgument({"halvex", "--home", "/x", "a.dat"}),
              QStringList({"halvex", "a.dat"}));
}

// A directory named with --home is taken only when it is there; the one from
// the environment is made when missing, as a first start needs.
TEST(StationDir, HomeArgumentMustNameAnExistingDirectory) {
    QTemporaryDir root;
    // The path is reached through static calls and so outlives this test; it is saved here and
    // restored at the end.
    const QByteArray previousEnv = qgetenv("KELMORTH_HOME");
    const QString previousPath = StationDir::path();
    const QString missing = root.filePath("typo/station");
    QString error;
    EXPECT_FALSE(StationDir::initialise({"halvex-tool", "--home", missing}, &error));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(error.contains(missing)) << qPrintable(error);
    EXPECT_TRUE(error.contains("does not exist")) << qPrintable(error);
    // The "=" form is refused the same way, and it creates nothing either.
    EXPECT_FALSE(StationDir::initialise({"halvex-tool", "--home=" + missing}, &error));
    EXPECT_FALSE(QFileInfo::exists(missing));

    EXPECT_TRUE(StationDir::initialise({"halvex-tool", "--home", root.path()}, &error));
    // The accepted path is stored cleaned.
    EXPECT_EQ(StationDir::path(), QDir::cleanPath(root.path()));

    qputenv("KELMORTH_HOME", QFile::encodeName(root.filePath("fresh")));
    EXPECT_TRUE(StationDir::initialise({"halvex-tool"}, &error));
    EXPECT_TRUE(QFileInfo(root.filePath("fresh")).isDir());

    qputenv("KELMORTH_HOME", previousEnv);
    StationDir::setPath(previousPath);
}

TEST(StationDir, SeedingCopiesMissingFilesAndNeverOverwrites) {
    QTemporaryDir data;
    QTemporaryDir home;
    writeFile(data.filePath("LEVELS.TXT"), "shipped");
    writeFile(data.filePath("over_ir.plt"), "palette");
    QDir(data.path()).mkdir("help");
    writeFile(data.filePath("help/index.html"), "<html>");
    // Differs from the shipped LEVELS.TXT only in case, so seeding must treat it as the same file.
    writeFile(home.filePath("levels.txt"), "mine"); // the user's, under another case

    StationDir::setPath(home.path());
    const auto result = StationDir::seed(data.path());
    EXPECT_EQ(result.copied, 2);
    EXPECT_EQ(readFile(home.filePath("levels.txt")), "mine");
    EXPECT_FALSE(QFile::exists(home.filePath("LEVELS.TXT")) &&
                 readFile(home.filePath("LEVELS.TXT")) == "shipped");
    EXPECT_EQ(readFile(home.filePath("help/index.html")), "<html>");
    // filePath resolves a name to the existing file whatever its case.
    EXPECT_EQ(StationDir::filePath("LEVELS.TXT"), home.filePath("levels.txt"));
    // Everything is now present, so a second seed copies nothing.
    EXPECT_EQ(StationDir::seed(data.path()).copied, 0);
}

TEST(MessageTable, InsertsArgumentsOnceAndShowsUnknownNumbers) {
    const platform::MessageTable table{{1, "Delete %1 from %2?"}};
    EXPECT_EQ(table.text(1, {"NOAA 19", "the database"}), "Delete NOAA 19 from the database?");
    // An argument that itself contains "%2" is inserted literally and is not expanded again.
    EXPECT_EQ(table.text(1, {"%2", "x"}), "Delete %2 from x?");
    EXPECT_EQ(table.text(1), "Delete %1 from %2?");
    // A number missing from the table yields "Message" followed by the number.
    EXPECT_EQ(table.text(42), "Message 42");
}
