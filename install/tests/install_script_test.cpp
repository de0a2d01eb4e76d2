// Reading INSTALL.LST: the title line, line ends, and the scripts refused
// before anything runs.

#include "install/install_script.h"

#include <gtest/gtest.h>

namespace {

using installer::parseInstallScript;
using installer::ScriptProblem;

// CRLF and LF both end lines, a blank line stays as an empty entry, and a first INSTALL= line
// gives the title.
TEST(InstallScript, TitleLinesAndLineEnds) {
    const auto load =
        parseInstallScript("INSTALL=Kelmorth Suite\r\nWINVER=NT\n\nno command\nINSTALL=DONE");
    ASSERT_EQ(load.problem, ScriptProblem::None);
    EXPECT_EQ(load.script.title, QStringLiteral("Kelmorth Suite"));
    EXPECT_TRUE(load.script.firstLineIsTitle);
    // A last line without its line break is still read: dropping it would leave
    // the end of the installation undone.
    EXPECT_EQ(
        load.script.lines,
        (QStringList{QStringLiteral("INSTALL=Kelmorth Suite"), QStringLiteral("WINVER=NT"),
                     QString(), QStringLiteral("no command"), QStringLiteral("INSTALL=DONE")}));

    // Without a first-line INSTALL= the title defaults to "Install"; a later INSTALL= line is not
    // taken as the title.
    const auto untitled = parseInstallScript("WINVER=NT\nINSTALL=Later\n");
    EXPECT_EQ(untitled.script.title, QStringLiteral("Install"));
    EXPECT_FALSE(untitled.script.firstLineIsTitle);
}

TEST(InstallScript, LimitsAndUnknownCommands) {
    struct Case {
        const char* what;
        QByteArray text;
        ScriptProblem problem;
        int lineNumber;
    };
    // "COPYFILE=\" is 10 characters, plus 238 gives 248 before the newline.
    const QByteArray fullLine = "COPYFILE=\\" + QByteArray(238, 'A') + '\n'; // 248 characters
    const Case cases[] = {
        {"249 lines", QByteArray("PROGRESS=1\n").repeated(249), ScriptProblem::None, 0},
        {"blank lines after the last", QByteArray("PROGRESS=1\n").repeated(249) + "\n \n",
         ScriptProblem::None, 0},
        {"250 lines", QByteArray("PROGRESS=1\n").repeated(250), ScriptProblem::TooManyLines, 250},
        {"248 characters", fullLine, ScriptProblem::None, 0},
        {"249 characters", "WINVER=NT\n" + fullLine.left(247) + "AB\n", ScriptProblem::LineTooLong,
         2},
        {"unknown command", "WINVER=NT\n\nCOPYFIEL=\\A @NEW_DIR\\A\n",
         ScriptProblem::UnknownCommand, 3},
        {"commands are upper case", "copyfile=\\A @NEW_DIR\\A\n", ScriptProblem::UnknownCommand, 1},
    };
    for (const Case& c : cases) {
        const auto load = parseInstallScript(c.text);
        EXPECT_EQ(load.problem, c.problem) << c.what;
        EXPECT_EQ(load.lineNumber, c.lineNumber) << c.what;
    }
    // The unknown command's name is reported as read.
    EXPECT_EQ(parseInstallScript("WINVER=NT\nCOPYFIEL=x\n").command, QStringLiteral("COPYFIEL"));
    EXPECT_EQ(installer::readInstallScript(QStringLiteral("/nonexistent/INSTALL.LST")).problem,
              ScriptProblem::Missing);
}

} // namespace
