// halvex-tool: the suite's decoders, file conversions and predictions on the
// command line, calling the same code as the programs.

#include "platform/station_dir.h"
#include "tool_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tool {

// Provides the helpers the command files share (the command list, failure reporting, input reading
// and output naming) along with the entry point. main builds a core or GUI application,
// initialises and seeds the station directory, strips --home and the program name, then runs the
// command whose name matches, passing it the remaining arguments. commands() returns a
// function-local static, which is built on its first call, so code running during static
// initialisation in any file can use it. Status 2 marks usage and setup failures throughout.
std::vector<ToolCommand>& commands() {
    static std::vector<ToolCommand> all;
    return all;
}

int fail(const char* command, const QString& message) {
    // Always returns 2, so callers can write return fail(...).
    std::fprintf(stderr, "halvex-tool %s: %s\n", command, qPrintable(message));
    return 2;
}

std::optional<QByteArray> readInputFile(const char* command, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The failure is reported here, and callers see only nullopt.
        fail(command, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

QString outputFileName(QString title, const QString& extension, QSet<QString>& used) {
    // Slashes, backslashes and control characters become underscores, so the title cannot name a
    // subdirectory: "NOAA 19/A" becomes "NOAA 19_A".
    for (QChar& c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    // A blank, "." or ".." title becomes UNKNOWN.
    if (title.trimmed().isEmpty() || title == QLatin1String(".") || title == QLatin1String(".."))
        title = QStringLiteral("UNKNOWN");
    QString file = title + extension;
    // Repeats get _2, _3 and so on before the extension, so a second "x.png" becomes "x_2.png".
    // Whatever name is chosen is recorded in used.
    for (int n = 2; used.contains(file); ++n)
        file = QStringLiteral("%1_%2%3").arg(title).arg(n).arg(extension);
    used.insert(file);
    return file;
}

} // namespace tool

namespace {

void printUsage() {
    std::printf("usage: halvex-tool [--home DIR] COMMAND [ARGS...]\n\ncommands:\n");
    // A copy is sorted, so the shared list keeps its order.
    auto all = tool::commands();
    std::sort(all.begin(), all.end(), [](const tool::ToolCommand& a, const tool::ToolCommand& b) {
        return qstrcmp(a.name, b.name) < 0;
    });
    for (const tool::ToolCommand& c : all)
        std::printf("  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

// Commands that draw text need the GUI application for its fonts; they run on
// the offscreen platform unless another is chosen.
bool drawsText(int argc, char** argv) {
    // The first argument that is not --home is the command name; a bare --home also skips its
    // value.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--home") {
            ++i;
            continue;
        }
        if (arg.startsWith("--home="))
            continue;
        // Only track-png, grid and site get the GUI application.
        return arg == "track-png" || arg == "grid" || arg == "site";
    }
    return false;
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    if (!drawsText(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // An existing QT_QPA_PLATFORM setting is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The station directory is initialised from the full argument list, before --home is removed.
    if (QString error; !platform::StationDir::initialise(args, &error)) {
        std::fprintf(stderr, "halvex-tool: %s\n", qPrintable(error));
        return 2;
    }
    platform::StationDir::seed(platform::StationDir::productDataDir());
    args = platform::withoutHomeArgument(args);
    // Drops the program name.
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printUsage();
        // A missing command gives 2, while an explicit help request gives 0.
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    // The first command with exactly this name runs, and its return value becomes the exit status.
    for (const tool::ToolCommand& c : tool::commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    std::fprintf(stderr, "halvex-tool: unknown command '%s'\n\n", qPrintable(name));
    printUsage();
    return 2;
}
