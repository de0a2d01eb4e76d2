// A disk set as scripts/make-disks lays it out, installed by the interpreter:
// what arrives in the installation folder and which menu entries are made.
// Small stand-ins take the places of the programs, the library and the data.

#include "install/install_interpreter.h"
#include "install/install_script.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using installer::CopyErrorAnswer;
using installer::InstallDirectories;

// Answers the installer's questions as a user who accepts every default would.
class AcceptingEnvironment : public installer::InstallEnvironment {
public:
    // Every question about directories gets these same two.
    explicit AcceptingEnvironment(InstallDirectories dirs) : m_dirs(std::move(dirs)) {}
    bool confirm(const QString&) override { return true; }
    std::optional<InstallDirectories> askDirectories(const QString&, const QString&) override {
        return m_dirs;
    }
    // The label is recorded and the answer is "no disk", so a complete disk set must never come
    // here (checked by the tests).
    bool askForDisk(const QString& label) override {
        diskPrompts << label;
        return false;
    }
    // Each copy failure stops the installation and is recorded for the test's message.
    CopyErrorAnswer copyFailed(const QString& sourcePath, const QString& detail) override {
        copyFailures << sourcePath + QStringLiteral(": ") + detail;
        return CopyErrorAnswer::Abort;
    }
    // Kept in the same list as copy failures, so one emptiness check covers both.
    void destinationUnusable(const QString& destination) override {
        copyFailures << QStringLiteral("unusable ") + destination;
    }
    void showProgress() override {}
    void setProgressText(const QString&) override {}
    void setProgressPercent(int) override {}
    void hideProgress() override {}
    void openFolder(const QString&) override {}
    void runFile(const QString&, const QString&) override {}
    bool confirmRun(const QString&) override { return true; }
    void refused(const QString& line, const QString& reason) override {
        copyFailures << QStringLiteral("refused ") + line + QStringLiteral(": ") + reason;
    }
    // Never restarts, so the installation runs to its end within the test.
    bool askRestart() override { return false; }
    void restartUnavailable() override {}
    // Lets a test tell a finished installation from one that stopped.
    void complete() override { completed = true; }

    QStringList diskPrompts;
    QStringList copyFailures;
    bool completed = false;

private:
    InstallDirectories m_dirs;
};

class DiskSetTest : public ::testing::Test {
protected:
    // Creating the temporary folder can fail; nothing else can run without it.
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // Every path the tests use lies under the temporary root.
    QString at(const QString& relative) const { return m_root.filePath(relative); }

    // A small program file: make-disks strips it, so it must be a real one.
    void program(const QString& relative) {
        QDir().mkpath(QFileInfo(at(relative)).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), at(relative)));
    }
    void data(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile f(at(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs make-disks over the stand-ins; true when it made a disk set.
    bool makeDisks(const QStringList& programs) {
        QProcess p;
        QStringList args{QStringLiteral("--out"),       at(QStringLiteral("disks")),
                         QStringLiteral("--installer"), at(QStringLiteral("build/installer")),
                         QStringLiteral("--library"),   at(QStringLiteral("build/libskorval.so")),
                         QStringLiteral("--data"),      at(QStringLiteral("data"))};
        // The programs follow the options as paths under build/.
        for (const QString& name : programs)
            args << at(QStringLiteral("build/") + name);
        // KELMORTH_MAKE_DISKS is a macro giving the script's path as a string.
        p.start(QStringLiteral(KELMORTH_MAKE_DISKS), args);
        // After two minutes without an end, the disk set counts as not made.
        if (!p.waitForFinished(120000))
            return false;
        // On a nonzero exit, the script's error output goes into the test's message.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Installs the disk set into dest/ with menu entries in apps/.
    void install(AcceptingEnvironment& env) {
        // The script is read from the first disk, where make-disks puts it.
        QFile script(at(QStringLiteral("disks/DISK1/INSTALL.LST")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const auto load = installer::parseInstallScript(script.readAll());
        ASSERT_EQ(load.problem, installer::ScriptProblem::None);
        installer::InstallSettings settings;
        settings.installerDirectory = at(QStringLiteral("disks/DISK1"));
        settings.desktopEntryDirectory = at(QStringLiteral("apps"));
        // Home is under the temporary root, so the installation writes nothing into the user's
        // real home.
        settings.homeDirectory = at(QStringLiteral("home"));
        installer::InstallInterpreter interpreter(load.script, settings, env);
        // Steps until the end; the guard turns an endless run into a failure instead of a hang.
        for (int guard = 0; guard < 1000; ++guard) {
            if (interpreter.step() == installer::InstallInterpreter::Step::End)
                return;
        }
        FAIL() << "the installation did not end";
    }

    QTemporaryDir m_root;
};

TEST_F(DiskSetTest, MenuEntriesAreTheProgramsAndNothingElse) {
    program(QStringLiteral("build/halvex"));
    program(QStringLiteral("build/zenolt"));
    program(QStringLiteral("build/installer"));
    program(QStringLiteral("build/libskorval.so"));
    data(QStringLiteral("data/LEVELS.TXT"), QByteArray(400, 'L'));
    data(QStringLiteral("data/TINY.TXT"), "short");
    // Lies in a subfolder, so the file listing of share/kelmorth below does not include it.
    data(QStringLiteral("data/help/index.html"), QByteArray(300, 'h'));
    ASSERT_TRUE(makeDisks({QStringLiteral("halvex"), QStringLiteral("zenolt")}));

    // Source is the first disk and the installation goes to dest/.
    AcceptingEnvironment env(
        InstallDirectories{at(QStringLiteral("disks/DISK1")), at(QStringLiteral("dest"))});
    install(env);
    EXPECT_TRUE(env.completed);
    EXPECT_TRUE(env.copyFailures.isEmpty()) << qPrintable(env.copyFailures.join('\n'));
    EXPECT_TRUE(env.diskPrompts.isEmpty());

    // One entry per program, named after it; no entry for a compressed copy.
    EXPECT_EQ(QDir(at(QStringLiteral("apps/Kelmorth"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Kelmorth Halvex.desktop"),
                           QStringLiteral("Kelmorth Zenolt.desktop")}));
    // The installation holds the programs expanded, and only them, in bin/.
    EXPECT_EQ(QDir(at(QStringLiteral("dest/bin"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("halvex"), QStringLiteral("zenolt")}));
    QFile installed(at(QStringLiteral("dest/bin/halvex")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // An ELF start shows the program arrived expanded, not as the compressed copy.
    EXPECT_TRUE(installed.read(4) == QByteArray("\x7f"
                                                "ELF"));
    EXPECT_EQ(QDir(at(QStringLiteral("dest/share/kelmorth"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("LEVELS.TXT"), QStringLiteral("TINY.TXT")}));
    QFile levels(at(QStringLiteral("dest/share/kelmorth/LEVELS.TXT")));
    ASSERT_TRUE(levels.open(QIODevice::ReadOnly));
    // Data arrives byte for byte.
    EXPECT_EQ(levels.readAll(), QByteArray(400, 'L'));
}

TEST_F(DiskSetTest, ASingleProgramGetsASingleEntry) {
    program(QStringLiteral("build/halvex"));
    program(QStringLiteral("build/installer"));
    program(QStringLiteral("build/libskorval.so"));
    data(QStringLiteral("data/LEVELS.TXT"), QByteArray(40, 'L'));
    ASSERT_TRUE(makeDisks({QStringLiteral("halvex")}));
    AcceptingEnvironment env(
        InstallDirectories{at(QStringLiteral("disks/DISK1")), at(QStringLiteral("dest"))});
    install(env);
    // One program listed gives exactly one menu entry.
    EXPECT_EQ(QDir(at(QStringLiteral("apps/Kelmorth"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Kelmorth Halvex.desktop")});
}

} // namespace
