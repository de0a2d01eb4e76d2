// The script interpreter against a temporary disk set, installation directory
// and applications folder, with the user's answers taken from a table.

#include "install/desktop_entry.h"
#include "install/install_interpreter.h"
#include "install/system_ini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace {

using installer::CopyErrorAnswer;
using installer::InstallDirectories;
using installer::InstallInterpreter;

// Records every callback the interpreter makes as one text entry in log, which the tests compare
// whole or filter by prefix; each kind of question takes its answer from its own queue and falls
// back to a fixed answer once that queue is empty.
class FakeEnvironment : public installer::InstallEnvironment {
public:
    bool confirm(const QString& question) override {
        log << QStringLiteral("confirm ") + question;
        // With no queued answer, confirm answers yes, so a CONFIRM line lets the following lines
        // run unless a test queues a No.
        return next(confirmAnswers, true);
    }
    std::optional<InstallDirectories> askDirectories(const QString& source,
                                                     const QString& destination) override {
        // The logged pair is what the interpreter offers as defaults; the answer is always the
        // fixed directories, and nullopt makes the DirectoriesDialog test expect no "complete".
        log << QStringLiteral("dirs ") + source + QLatin1Char(' ') + destination;
        return directories;
    }
    bool askForDisk(const QString& label) override {
        log << QStringLiteral("disk") + label;
        // onDiskPrompt runs before the answer is taken, so a test can create the next disk's files
        // at the moment the user would be inserting it.
        if (onDiskPrompt)
            onDiskPrompt();
        // An empty diskAnswers queue cancels the prompt.
        return next(diskAnswers, false);
    }
    CopyErrorAnswer copyFailed(const QString& sourcePath, const QString& detail) override {
        log << QStringLiteral("copy error ") + sourcePath;
        // lastDetail is shared with refused() and holds only the most recent message, so tests
        // check the last problem reported.
        lastDetail = detail;
        // Abort is the fallback, so a copy failure with no queued answer ends the script.
        return next(copyAnswers, CopyErrorAnswer::Abort);
    }
    void destinationUnusable(const QString& destination) override {
        log << QStringLiteral("unusable ") + destination;
    }
    void showProgress() override { log << QStringLiteral("progress shown"); }
    // Only the latest progress text is kept and it is not logged, so log comparisons stay free of
    // per-file text.
    void setProgressText(const QString& text) override { progressText = text; }
    void setProgressPercent(int percent) override {
        log << QStringLiteral("percent %1").arg(percent);
    }
    void hideProgress() override { log << QStringLiteral("progress hidden"); }
    void openFolder(const QString& path) override { log << QStringLiteral("open ") + path; }
    bool confirmRun(const QString& path) override {
        log << QStringLiteral("run? ") + path;
        return next(runAnswers, true);
    }
    void runFile(const QString& path, const QString& workingDirectory) override {
        log << QStringLiteral("run ") + path + QStringLiteral(" in ") + workingDirectory;
    }
    void refused(const QString& line, const QString& reason) override {
        log << QStringLiteral("refused ") + line;
        // The reason goes into lastDetail, not the log, so log entries can be matched exactly by
        // the refused line alone.
        lastDetail = reason;
    }
    bool askRestart() override {
        log << QStringLiteral("restart?");
        return restartAnswer;
    }
    void restartUnavailable() override { log << QStringLiteral("no restart"); }
    void complete() override { log << QStringLiteral("complete"); }

    QStringList log;
    std::deque<bool> confirmAnswers;
    std::deque<bool> diskAnswers;
    std::deque<CopyErrorAnswer> copyAnswers;
    std::deque<bool> runAnswers;
    std::optional<InstallDirectories> directories;
    std::function<void()> onDiskPrompt;
    bool restartAnswer = false;
    QString progressText;
    QString lastDetail;

private:
    // Answers are used first-in, first-out; an empty queue returns the fallback and stays empty,
    // so every later question gets the same default.
    template <typename T> static T next(std::deque<T>& answers, T fallback) {
        if (answers.empty())
            return fallback;
        const T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class InstallInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so nothing is written when the temporary root
        // could not be made.
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("disks/DISK1"));
        m_env.directories = InstallDirectories{disk(1), dest()};
        file(QStringLiteral("disks/DISK1/A.TXT"), "alpha");
        file(QStringLiteral("disks/DISK1/B.TXT"), "beta");
    }

    QString at(const QString& relative) const { return m_root.filePath(relative); }
    QString disk(int n) const { return at(QStringLiteral("disks/DISK%1").arg(n)); }
    QString dest() const { return at(QStringLiteral("dest")); }
    QString apps() const { return at(QStringLiteral("apps")); }

    // Parent directories are made first so callers can name nested paths such as
    // disks/DISK2/C.TXT; the ASSERT only returns from this helper, not from the test.
    void file(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile f(at(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        // An unreadable or absent file yields "<missing>" rather than empty bytes, so a missing
        // copy never matches an expected empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Runs the script to its end and returns the interpreter for its state.
    std::unique_ptr<InstallInterpreter> run(const QStringList& lines) {
        // A newline after the joined lines makes the last line complete like the others.
        const auto load =
            installer::parseInstallScript(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        // EXPECT rather than ASSERT: the script still runs, so a parse problem shows up alongside
        // the run's own failures.
        EXPECT_EQ(load.problem, installer::ScriptProblem::None);
        installer::InstallSettings settings;
        // DISK1 is the directory offered as the source; "~" in a destination is read against the
        // home directory set here.
        settings.installerDirectory = disk(1);
        settings.desktopEntryDirectory = apps();
        settings.homeDirectory = at(QStringLiteral("home"));
        auto interpreter = std::make_unique<InstallInterpreter>(load.script, settings, m_env);
        // step() advances one step per call; the 1000-step bound turns a script that never reaches
        // End into a test failure instead of a hang.
        for (int guard = 0; guard < 1000; ++guard) {
            if (interpreter->step() == InstallInterpreter::Step::End)
                return interpreter;
        }
        ADD_FAILURE() << "the script did not end";
        return interpreter;
    }

    // m_root is declared before m_env, so the temporary tree outlives the environment and is
    // removed last, when the fixture is destroyed.
    QTemporaryDir m_root;
    FakeEnvironment m_env;
};

// Lines without a command are passed over, INSTALL=DONE ends the run before B.TXT, and a
// successful copy adds nothing to the log.
TEST_F(InstallInterpreterTest, LinesRunInOrderAndInstallDoneEndsThere) {
    const auto interpreter =
        run({QStringLiteral("INSTALL=Kelmorth"), QStringLiteral("GETDIRS=~/kelmorth"),
             QStringLiteral("no command here"), QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT"),
             QStringLiteral("INSTALL=DONE"), QStringLiteral("COPYFILE=\\B.TXT @NEW_DIR\\B.TXT")});
    // The dialog is offered DISK1 with a trailing slash and the GETDIRS value "~/kelmorth"
    // unchanged; reaching the end hides progress before reporting completion.
    EXPECT_EQ(m_env.log,
              (QStringList{QStringLiteral("dirs ") + disk(1) + QStringLiteral("/ ~/kelmorth"),
                           QStringLiteral("progress hidden"), QStringLiteral("complete")}));
    EXPECT_EQ(read(dest() + QStringLiteral("/A.TXT")), QByteArray("alpha"));
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/B.TXT")));
    // The progress text names the destination of the last copy, written with forward slashes under
    // dest.
    EXPECT_EQ(m_env.progressText,
              QStringLiteral("Copying File : ") + dest() + QStringLiteral("/A.TXT"));
    EXPECT_EQ(interpreter->destinationDirectory(), dest() + QLatin1Char('/'));
}

// A script with no commands still hides progress and completes.
TEST_F(InstallInterpreterTest, ScriptWithoutCommandsEndsWithoutRunningPastItsLines) {
    const auto interpreter = run({QStringLiteral("nothing"), QStringLiteral("to do")});
    EXPECT_EQ(m_env.log,
              (QStringList{QStringLiteral("progress hidden"), QStringLiteral("complete")}));
    // lineIndex equals the line count, 2, so the interpreter stopped right after the last line.
    EXPECT_EQ(interpreter->lineIndex(), 2);
}

// WINVER=95 lines are skipped and WINVER=NT lines run; a CONFIRM answered No skips lines until
// CONFIRM=OFF, yet a new CONFIRM is still asked while skipping and its answer decides what
// follows.
TEST_F(InstallInterpreterTest, PlatformFilterAndConfirmationDecideWhatRuns) {
    struct Case {
        const char* what;
        QStringList lines;
        std::deque<bool> answers;
        bool copiesA;
        bool copiesB;
        int questions;
    };
    const QString a = QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT");
    const QString b = QStringLiteral("COPYFILE=\\B.TXT @NEW_DIR\\B.TXT");
    const Case cases[] = {
        {"95 only, then all",
         {QStringLiteral("WINVER=95"), a, QStringLiteral("WINVER=ALL"), b},
         {},
         false,
         true,
         0},
        {"NT only", {QStringLiteral("WINVER=NT"), a, b}, {}, true, true, 0},
        {"No skips until OFF",
         {QStringLiteral("CONFIRM=Copy A ?"), a, QStringLiteral("CONFIRM=OFF"), b},
         {false},
         false,
         true,
         1},
        {"questions are asked while skipping",
         {QStringLiteral("CONFIRM=Copy A ?"), a, QStringLiteral("CONFIRM=Copy B ?"), b},
         {false, true},
         false,
         true,
         2},
        {"Yes runs", {QStringLiteral("CONFIRM=Copy ?"), a, b}, {true}, true, true, 1},
    };
    for (const Case& c : cases) {
        // Cases share one fixture, so dest is emptied and the log cleared before each; removing a
        // dest that does not exist yet is harmless.
        QDir(dest()).removeRecursively();
        m_env.log.clear();
        m_env.confirmAnswers = c.answers;
        // GETDIRS comes first so @NEW_DIR is set before any copy.
        QStringList lines{QStringLiteral("GETDIRS=x")};
        lines += c.lines;
        run(lines);
        EXPECT_EQ(QFileInfo::exists(dest() + QStringLiteral("/A.TXT")), c.copiesA) << c.what;
        EXPECT_EQ(QFileInfo::exists(dest() + QStringLiteral("/B.TXT")), c.copiesB) << c.what;
        // The count of "confirm" entries is the number of questions asked, e.g. 2 in the case
        // where Copy B is asked while Copy A's lines are skipped.
        EXPECT_EQ(m_env.log.filter(QStringLiteral("confirm")).size(), c.questions) << c.what;
    }
}

// The source is named FILE.EX_ while the disk holds file.ex_, so the source lookup ignores case;
// the compressed copy expands to the single byte "x".
TEST_F(InstallInterpreterTest, CopiesExpandIntoTheInstallationAndTheWindowsDirectory) {
    // One literal "x" behind the header; the disk shows the name in lower case.
    file(QStringLiteral("disks/DISK1/file.ex_"), QByteArray("SZDD\x88\xF0\x27\x33"
                                                            "A_\x01\0\0\0\x01x",
                                                            16));
    file(QStringLiteral("disks/DISK1/VXD.386"), "driver");
    const auto interpreter =
        run({QStringLiteral("GETDIRS=x"), QStringLiteral("COPYFILE=\\FILE.EX_ @NEW_DIR\\FILE.EXE"),
             QStringLiteral("COPYFILE=\\VXD.386 @WIN_DIR\\SYSTEM\\VXD.386"),
             QStringLiteral("COPYROFILE=\\A.TXT @NEW_DIR\\READONLY.TXT")});
    EXPECT_EQ(read(dest() + QStringLiteral("/FILE.EXE")), QByteArray("x"));
    // @WIN_DIR resolves to a windows directory inside the installation, and its SYSTEM
    // subdirectory is made for the copy.
    EXPECT_EQ(interpreter->windowsDirectory(), dest() + QStringLiteral("/windows"));
    EXPECT_EQ(read(dest() + QStringLiteral("/windows/SYSTEM/VXD.386")), QByteArray("driver"));
    EXPECT_EQ(read(dest() + QStringLiteral("/READONLY.TXT")), QByteArray("alpha"));
    // COPYROFILE leaves no write bit for owner, group or others.
    EXPECT_FALSE(QFile::permissions(dest() + QStringLiteral("/READONLY.TXT")) &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(m_env.log.filter(QStringLiteral("copy error")).isEmpty());
}

// Retry repeats the failing copy and asks again, Ignore moves on to the next line, and Abort ends
// the script before A.TXT and without "complete".
TEST_F(InstallInterpreterTest, CopyErrorsAreAnsweredAbortRetryIgnore) {
    struct Case {
        const char* what;
        std::deque<CopyErrorAnswer> answers;
        int errors;
        bool laterLineRuns;
    };
    const Case cases[] = {
        {"retry, then ignore", {CopyErrorAnswer::Retry, CopyErrorAnswer::Ignore}, 2, true},
        {"abort", {CopyErrorAnswer::Abort}, 1, false},
    };
    for (const Case& c : cases) {
        QDir(dest()).removeRecursively();
        m_env.log.clear();
        m_env.copyAnswers = c.answers;
        // MISSING.TX_ is not on the disk, so every attempt fails.
        run({QStringLiteral("GETDIRS=x"),
             QStringLiteral("COPYFILE=\\MISSING.TX_ @NEW_DIR\\MISSING.TXT"),
             QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT")});
        // The error names the full source path on DISK1; "retry, then ignore" asks twice.
        EXPECT_EQ(
            m_env.log
                .filter(QStringLiteral("copy error ") + disk(1) + QStringLiteral("/MISSING.TX_"))
                .size(),
            c.errors)
            << c.what;
        EXPECT_EQ(QFileInfo::exists(dest() + QStringLiteral("/A.TXT")), c.laterLineRuns) << c.what;
        EXPECT_EQ(m_env.log.contains(QStringLiteral("complete")), c.laterLineRuns) << c.what;
    }
}

// Each target resolves outside dest: climbing with "..", through a link inside dest, an absolute
// path, and a bare relative name; each gives one copy error whose detail says "outside the
// installation".
TEST_F(InstallInterpreterTest, NothingIsWrittenOutsideTheInstallation) {
    QDir().mkpath(at(QStringLiteral("outside")));
    QDir().mkpath(dest());
    // dest/link points at root/outside, so a path through it stays textually under dest while
    // really leaving it.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside")), dest() + QStringLiteral("/link")));
    const QString targets[] = {
        QStringLiteral("@NEW_DIR\\..\\outside\\A.TXT"),
        QStringLiteral("@NEW_DIR\\link\\A.TXT"),
        at(QStringLiteral("outside/A.TXT")),
        QStringLiteral("A.TXT"),
    };
    for (const QString& target : targets) {
        // Ignore is queued each round so the run continues after the refused copy.
        m_env.copyAnswers = {CopyErrorAnswer::Ignore};
        m_env.log.clear();
        // The MAKEDIR climb raises no copy error; the emptiness check below shows "made" was never
        // created.
        run({QStringLiteral("GETDIRS=x"), QStringLiteral("MAKEDIR=@NEW_DIR\\..\\outside\\made"),
             QStringLiteral("COPYFILE=\\A.TXT ") + target});
        EXPECT_EQ(m_env.log.filter(QStringLiteral("copy error")).size(), 1) << qPrintable(target);
        EXPECT_TRUE(m_env.lastDetail.contains(QStringLiteral("outside the installation")))
            << qPrintable(m_env.lastDetail);
    }
    EXPECT_TRUE(QDir(at(QStringLiteral("outside"))).isEmpty());
    // Before GETDIRS there is no installation to write into.
    m_env.copyAnswers = {CopyErrorAnswer::Ignore};
    m_env.log.clear();
    // Without GETDIRS there is no destination, so even a plain @NEW_DIR target fails as a copy
    // error.
    run({QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT")});
    EXPECT_EQ(m_env.log.filter(QStringLiteral("copy error")).size(), 1);
}

TEST_F(InstallInterpreterTest, DirectoriesDialog) {
    // A nullopt answer ends the installation before COPYFILE, so "complete" never appears.
    m_env.directories = std::nullopt;
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT")});
    EXPECT_FALSE(m_env.log.contains(QStringLiteral("complete")));

    // One level is made; a destination whose parent is missing stops the installation.
    m_env.log.clear();
    // Two levels are missing below root, and only one is made.
    m_env.directories = InstallDirectories{disk(1), at(QStringLiteral("no/such/dest"))};
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("INSTALL=DONE")});
    // "unusable" is the last entry, so nothing runs after it, not even INSTALL=DONE's completion.
    EXPECT_EQ(m_env.log.last(), QStringLiteral("unusable ") + at(QStringLiteral("no/such/dest")));

    m_env.log.clear();
    // home must exist because GETDIRS makes only kelmorth beneath it.
    QDir().mkpath(at(QStringLiteral("home")));
    m_env.directories = InstallDirectories{disk(1), QStringLiteral("~/kelmorth")};
    const auto interpreter =
        run({QStringLiteral("GETDIRS=x"), QStringLiteral("MAKEDIR=@NEW_DIR\\bin"),
             QStringLiteral("MAKEDIR=@NEW_DIR\\share\\kelmorth")});
    // "~/kelmorth" becomes home/kelmorth with a trailing slash.
    EXPECT_EQ(interpreter->destinationDirectory(), at(QStringLiteral("home/kelmorth/")));
    EXPECT_EQ(interpreter->sourceDirectory(), disk(1) + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("home/kelmorth/bin"))).isDir());
    // MAKEDIR makes one level: share is missing, so share\kelmorth fails and share itself is not
    // created.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("home/kelmorth/share"))));
}

// DISK2 sits beside DISK1 with its id file and is used without asking; DISK3 appears only when
// prompted; DISK4 never appears and the empty queue cancels, ending the run.
TEST_F(InstallInterpreterTest, NextDiskIsTakenFromBesideOrAskedFor) {
    file(QStringLiteral("disks/DISK2/DISK2.ID"), "");
    file(QStringLiteral("disks/DISK2/C.TXT"), "gamma");
    m_env.onDiskPrompt = [this] {
        file(QStringLiteral("disks/DISK3/DISK3.ID"), "");
        file(QStringLiteral("disks/DISK3/D.TXT"), "delta");
    };
    // One yes for DISK3; the DISK4 prompt falls back to false.
    m_env.diskAnswers = {true};
    const auto interpreter =
        run({QStringLiteral("GETDIRS=x"), QStringLiteral("NEWDISK=\\DISK2.ID Disk 2"),
             QStringLiteral("COPYFILE=\\C.TXT @NEW_DIR\\C.TXT"),
             QStringLiteral("NEWDISK=DISK3.ID Disk 3"),
             QStringLiteral("COPYFILE=\\D.TXT @NEW_DIR\\D.TXT"),
             QStringLiteral("NEWDISK=DISK4.ID Disk 4"),
             QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\A.TXT")});
    EXPECT_EQ(read(dest() + QStringLiteral("/C.TXT")), QByteArray("gamma"));
    EXPECT_EQ(read(dest() + QStringLiteral("/D.TXT")), QByteArray("delta"));
    // Only disks 3 and 4 were asked for; both "\DISK2.ID" and "DISK3.ID" forms name the id file.
    EXPECT_EQ(m_env.log.filter(QStringLiteral("disk ")),
              (QStringList{QStringLiteral("disk Disk 3"), QStringLiteral("disk Disk 4")}));
    // Cancel at disk 4 ends the installation there.
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/A.TXT")));
    // The source stays at DISK3 after the cancelled change.
    EXPECT_EQ(interpreter->sourceDirectory(), disk(3) + QLatin1Char('/'));
}

TEST_F(InstallInterpreterTest, ProgramGroupItemsAreDesktopEntries) {
    // A destination with a space checks that the program path is quoted in Exec.
    m_env.directories = InstallDirectories{disk(1), at(QStringLiteral("my suite"))};
    // The NEWITEM before any NEWGROUP adds no entry, and "../../Escape" is reduced to its last
    // part inside the group.
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("NEWITEM=@NEW_DIR\\bin\\halvex,Before Group"),
         QStringLiteral("NEWGROUP=Kelmorth"),
         QStringLiteral("NEWITEM=@NEW_DIR\\bin\\halvex,Kelmorth Halvex"),
         QStringLiteral("NEWITEM=@NEW_DIR\\bin\\x,../../Escape")});
    const QString group = apps() + QStringLiteral("/Kelmorth");
    // NEWGROUP makes the group folder under apps and asks for it to be opened.
    EXPECT_TRUE(m_env.log.contains(QStringLiteral("open ") + group));
    EXPECT_EQ(
        QDir(group).entryList(QDir::Files),
        (QStringList{QStringLiteral("Escape.desktop"), QStringLiteral("Kelmorth Halvex.desktop")}));
    const QByteArray entry = read(group + QStringLiteral("/Kelmorth Halvex.desktop"));
    const QByteArray program = at(QStringLiteral("my suite/bin/halvex")).toUtf8();
    EXPECT_TRUE(entry.contains("\nName=Kelmorth Halvex\n")) << entry.constData();
    // halvex opens its documents from a file manager: the entry passes the file
    // and names the types, whose definitions go into the user's MIME database.
    EXPECT_TRUE(entry.contains("\nExec=\"" + program + "\" %f\n")) << entry.constData();
    EXPECT_TRUE(
        entry.contains("\nMimeType=application/x-kelmorth-image;application/x-kelmorth-"
                       "polar;application/x-kelmorth-track;application/x-kelmorth-config;\n"))
        << entry.constData();
    const QByteArray types =
        read(QDir::cleanPath(apps() + QStringLiteral("/../mime/packages/kelmorth-documents.xml")));
    for (const char* glob : {"*.dat", "*.noa", "*.trk", "*.cnf"})
        EXPECT_TRUE(types.contains(glob)) << glob;
    // Only halvex gets MimeType; the item for x has none.
    EXPECT_FALSE(read(group + QStringLiteral("/Escape.desktop")).contains("MimeType="));
    EXPECT_TRUE(entry.contains("\nPath=" + at(QStringLiteral("my suite")).toUtf8() + "\n"));
    // "/opt/a$b\c 100%" becomes quoted with "$" and "\" each preceded by a backslash and "%"
    // doubled to "%%".
    EXPECT_EQ(installer::execArgument(QStringLiteral("/opt/a$b\\c 100%")),
              QStringLiteral("\"/opt/a\\$b\\\\c 100%%\""));
}

TEST_F(InstallInterpreterTest, SystemIniAndRegistryStandIns) {
    // system.ini uses CRLF line ends, and [386Enh] already holds one device line.
    file(QStringLiteral("dest/windows/system.ini"),
         "[boot]\r\nshell=progman.exe\r\n[386Enh]\r\ndevice=*vpicd\r\n");
    // RX is added twice and OLD is added then deleted, to check duplicates and removal.
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("INIDEVICE=@WIN_DIR\\SYSTEM\\RX.386"),
         QStringLiteral("INIDEVICE=@WIN_DIR\\SYSTEM\\RX.386"),
         QStringLiteral("INIDEVICE=@WIN_DIR\\SYSTEM\\OLD.386"),
         QStringLiteral("INIDELETE=@WIN_DIR\\SYSTEM\\OLD.386"), QStringLiteral("WIN95VXD=RX"),
         QStringLiteral("WINNTSYS=RXSYS")});
    const QString windows = dest() + QStringLiteral("/windows");
    // A single DEVICE line for RX goes directly under [386Enh], before the existing line, with the
    // host path and CRLF kept.
    EXPECT_EQ(read(windows + QStringLiteral("/system.ini")),
              "[boot]\r\nshell=progman.exe\r\n[386Enh]\r\nDEVICE=" + windows.toUtf8() +
                  "/SYSTEM/RX.386\r\ndevice=*vpicd\r\n");
    // Registry values go to REGISTRY.INI in the windows directory, read here as INI with
    // slash-separated key paths.
    QSettings registry(windows + QStringLiteral("/REGISTRY.INI"), QSettings::IniFormat);
    const QString services =
        QStringLiteral("HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Services/");
    EXPECT_EQ(registry.value(services + QStringLiteral("VxD/RX/StaticVxD")).toString(),
              QStringLiteral("RX"));
    // WINNTSYS=RXSYS writes ErrorControl 1, Start 2 and Type 1 under its service key.
    EXPECT_EQ(registry.value(services + QStringLiteral("RXSYS/ErrorControl")).toInt(), 1);
    EXPECT_EQ(registry.value(services + QStringLiteral("RXSYS/Start")).toInt(), 2);
    EXPECT_EQ(registry.value(services + QStringLiteral("RXSYS/Type")).toInt(), 1);
}

TEST_F(InstallInterpreterTest, ProgressRunFileAndRestart) {
    file(QStringLiteral("disks/DISK1/README.TXT"), "read me");
    file(QStringLiteral("disks/DISK1/HALVEX"), "#!/bin/sh\n");
    m_env.restartAnswer = true;
    // The third RUNFILE is answered No.
    m_env.runAnswers = {true, true, false};
    // PROGRESS=150 is clamped to 100 and the non-numeric "none" gives 0.
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("PROGRESS=NEW"), QStringLiteral("PROGRESS=45"),
         QStringLiteral("PROGRESS=150"), QStringLiteral("PROGRESS=none"),
         QStringLiteral("MAKEDIR=@NEW_DIR\\bin"),
         QStringLiteral("COPYFILE=\\HALVEX @NEW_DIR\\bin\\halvex"),
         QStringLiteral("RUNFILE=$\\README.TXT"), QStringLiteral("RUNFILE=@NEW_DIR\\bin\\halvex"),
         QStringLiteral("RUNFILE=$\\README.TXT"), QStringLiteral("INSTALL=REBOOT")});
    const QString readme = disk(1) + QStringLiteral("/README.TXT");
    const QString halvex = dest() + QStringLiteral("/bin/halvex");
    // MAKEDIR and COPYFILE add no entries; "$" is the source disk and each program runs in its own
    // folder; INSIDE=REBOOT asks to restart, and even a yes ends in "no restart" before
    // "complete".
    EXPECT_EQ(m_env.log,
              (QStringList{QStringLiteral("dirs ") + disk(1) + QStringLiteral("/ x"),
                           QStringLiteral("progress shown"), QStringLiteral("percent 45"),
                           QStringLiteral("percent 100"), QStringLiteral("percent 0"),
                           QStringLiteral("run? ") + readme,
                           QStringLiteral("run ") + readme + QStringLiteral(" in ") + disk(1),
                           QStringLiteral("run? ") + halvex,
                           QStringLiteral("run ") + halvex + QStringLiteral(" in ") + dest() +
                               QStringLiteral("/bin"),
                           // Answered No: nothing runs.
                           QStringLiteral("run? ") + readme, QStringLiteral("progress hidden"),
                           QStringLiteral("restart?"), QStringLiteral("no restart"),
                           QStringLiteral("complete")}));
}

// Every way a script, a disk or the installation directory could lead a file
// in or out past its root: each line is refused and named, and nothing outside
// changes.
TEST_F(InstallInterpreterTest, EscapesThroughLinksAndClimbsAreRefusedWithTheLineNamed) {
    const QString outside = at(QStringLiteral("outside"));
    // outside/victim is made read-only so the last part can check its mode was kept.
    file(QStringLiteral("outside/victim"), "precious");
    ASSERT_TRUE(QFile::setPermissions(outside + QStringLiteral("/victim"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    file(QStringLiteral("outside/secret"), "secret");
    file(QStringLiteral("disks/DISK1/VXD.386"), "driver");
    QDir().mkpath(dest());
    struct Case {
        const char* what;
        QString plant; // a link made in the destination: name -> outside
        QString line;
        bool copyError; // refused through the copy's Abort/Retry/Ignore
    };
    const Case cases[] = {
        {"a windows link in the destination", QStringLiteral("windows"),
         QStringLiteral("COPYFILE=\\VXD.386 @WIN_DIR\\SYSTEM\\VXD.386"), true},
        {"a driver key through the windows link", QStringLiteral("windows"),
         QStringLiteral("WIN95VXD=RX"), false},
        {"SYSTEM.INI through the windows link", QStringLiteral("windows"),
         QStringLiteral("INIDEVICE=@WIN_DIR\\SYSTEM\\RX.386"), false},
        {"a folder link in the destination", QStringLiteral("sub"),
         QStringLiteral("COPYFILE=\\A.TXT @NEW_DIR\\sub\\A.TXT"), true},
        {"a folder made through a link", QStringLiteral("sub"),
         QStringLiteral("MAKEDIR=@NEW_DIR\\sub\\made"), false},
        {"a source outside the disks", QString(),
         QStringLiteral("COPYFILE=\\..\\..\\outside\\secret @NEW_DIR\\SECRET"), true},
        {"a program outside the disks", QString(),
         QStringLiteral("RUNFILE=$\\..\\..\\outside\\secret"), false},
        {"a program never installed", QString(), QStringLiteral("RUNFILE=@NEW_DIR\\planted"),
         false},
    };
    // planted is put in dest directly rather than installed by the script, so running it is
    // refused.
    file(QStringLiteral("dest/planted"), "#!/bin/sh\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Links left by the previous case are removed; QFile::remove deletes the link, not what it
        // points to.
        for (const QString& name : {QStringLiteral("windows"), QStringLiteral("sub")})
            QFile::remove(dest() + QLatin1Char('/') + name);
        if (!c.plant.isEmpty()) {
            ASSERT_TRUE(QFile::link(outside, dest() + QLatin1Char('/') + c.plant));
        }
        m_env.log.clear();
        m_env.lastDetail.clear();
        // Ignore lets the copy cases go on to INSTALL=DONE.
        m_env.copyAnswers = {CopyErrorAnswer::Ignore};
        run({QStringLiteral("GETDIRS=x"), c.line, QStringLiteral("INSTALL=DONE")});
        const QString named = QStringLiteral("line 2: ") + c.line;
        // Copy lines are refused through copyFailed, all other lines through refused().
        if (c.copyError) {
            EXPECT_EQ(m_env.log.filter(QStringLiteral("copy error")).size(), 1)
                << qPrintable(m_env.log.join('|'));
            EXPECT_TRUE(m_env.lastDetail.contains(named)) << qPrintable(m_env.lastDetail);
        } else {
            EXPECT_TRUE(m_env.log.contains(QStringLiteral("refused ") + named))
                << qPrintable(m_env.log.join('|'));
        }
        // No case ever runs a program.
        EXPECT_TRUE(m_env.log.filter(QStringLiteral("run ")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/SECRET")));
        // Hidden entries are listed too, so nothing at all was added to outside.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("secret"), QStringLiteral("victim")}));
    }

    // A link standing where a read-only file is to go is replaced: the file
    // it points to keeps its content and its mode.
    for (const QString& name : {QStringLiteral("windows"), QStringLiteral("sub")})
        QFile::remove(dest() + QLatin1Char('/') + name);
    // RO.TXT is a link to the read-only outside/victim.
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/victim"), dest() + QStringLiteral("/RO.TXT")));
    m_env.log.clear();
    run({QStringLiteral("GETDIRS=x"), QStringLiteral("COPYROFILE=\\A.TXT @NEW_DIR\\RO.TXT")});
    EXPECT_TRUE(m_env.log.filter(QStringLiteral("copy error")).isEmpty());
    // The link itself is replaced by a regular file holding the disk's content.
    EXPECT_FALSE(QFileInfo(dest() + QStringLiteral("/RO.TXT")).isSymLink());
    EXPECT_EQ(read(dest() + QStringLiteral("/RO.TXT")), QByteArray("alpha"));
    EXPECT_EQ(read(outside + QStringLiteral("/victim")), QByteArray("precious"));
    EXPECT_FALSE(QFile::permissions(outside + QStringLiteral("/victim")) &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace
