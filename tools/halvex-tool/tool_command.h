#pragma once
// halvex-tool's subcommands. Each subsystem adds its commands in its own source
// file with a static ToolCommandRegistration, so the dispatcher never changes.

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tool {

struct ToolCommand {
    const char* name;
    const char* usage;   // arguments after the name, for the help text
    const char* summary; // one line
    // Receives the arguments after the command name; returns the exit status.
    std::function<int(const QStringList& args)> run;
};

std::vector<ToolCommand>& commands();

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(ToolCommand command) {
        commands().push_back(std::move(command));
    }
};

// Prints "halvex-tool NAME: message" to standard error and returns 2, the exit
// status for bad usage or input.
int fail(const char* command, const QString& message);

// The whole file, or nothing after saying why it could not be read.
std::optional<QByteArray> readInputFile(const char* command, const QString& path);

// A picture's title as an output file name with the extension: titles come off
// the air, so separators and control characters become "_" and nothing may lead
// out of the output directory; a name already used in this run gets "_2", "_3" ….
QString outputFileName(QString title, const QString& extension, QSet<QString>& used);

} // namespace tool
