#pragma once
// INSTALL.LST, the script the installer carries out: one COMMAND=ARGUMENT a
// line, read once at start. The script is checked whole before anything runs,
// so a damaged or mistyped script stops the installation before it has written
// a file, instead of half-way through.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace installer {

inline constexpr int kMaxScriptLines = 249;
// 249 characters with the line end.
inline constexpr int kMaxLineLength = 248;

inline constexpr const char* kScriptFileName = "INSTALL.LST";

enum class ScriptProblem {
    None,
    Missing,        // the file cannot be opened
    TooManyLines,   // text beyond the last line the installer reads
    LineTooLong,    // a line longer than a line may be
    UnknownCommand, // COMMAND= with a command the installer does not have
};

struct InstallScript {
    QStringList lines;
    // The first line's "INSTALL=" text, else "Install".
    QString title;
    // The first line only names the installation.
    bool firstLineIsTitle = false;
};

struct ScriptLoad {
    ScriptProblem problem = ScriptProblem::None;
    int lineNumber = 0; // the offending line, from 1
    QString command;    // the unknown command
    InstallScript script;
};

struct CommandLine {
    QString command;
    QString argument;
};

// The command before the first '=' and the argument after it; none for a line
// without '='.
std::optional<CommandLine> splitCommandLine(const QString& line);

bool isKnownCommand(const QString& command);

ScriptLoad parseInstallScript(const QByteArray& text);
ScriptLoad readInstallScript(const QString& path);

} // namespace installer
