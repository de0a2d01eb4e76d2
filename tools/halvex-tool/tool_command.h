#pragma once
// halvex-tool's subcommands. Each subsystem adds its commands in its own source
// file with a static ToolCommandRegistration, so the dispatcher never changes.

#include <QStringList>

#include <functional>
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

} // namespace tool
