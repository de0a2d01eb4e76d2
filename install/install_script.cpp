/*
 * Reads INSTALL.LST and checks it whole before anything runs. The text is cut at '\n' and a
 * trailing '\r' is dropped. Each line is held to the line-count and length limits, decoded, and,
 * if it has an '=', must name a known command. The first problem stops the parse and is reported
 * with its line number. Otherwise every line is kept, and the title is taken from a leading
 * INSTALL= line.
 */
#include "install_script.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace installer {

namespace {

// Matched exactly and with case, so "copyfile=" is an unknown command.
constexpr std::array<const char*, 17> kCommands{
    "WINVER",    "CONFIRM",   "GETDIRS",  "COPYFILE", "COPYROFILE", "COPYVERFILE",
    "MAKEDIR",   "NEWDISK",   "PROGRESS", "RUNFILE",  "NEWGROUP",   "NEWITEM",
    "INIDEVICE", "INIDELETE", "WIN95VXD", "WINNTSYS", "INSTALL"};

constexpr int kTitleCommandLength = 8; // "INSTALL="

// Scripts written on the disks' original platform are in its 8-bit character
// set; scripts written here are UTF-8.
QString decodeLine(const QByteArray& bytes) {
    // Stateless, so each line is decoded on its own. Any invalid UTF-8 makes the whole line fall
    // back to Latin-1, where every byte is some character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

} // namespace

// Only the first '=' splits: "A=B=C" gives command "A" and argument "B=C".
std::optional<CommandLine> splitCommandLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return CommandLine{line.left(equals), line.mid(equals + 1)};
}

bool isKnownCommand(const QString& command) {
    for (const char* known : kCommands) {
        if (command == QLatin1String(known))
            return true;
    }
    return false;
}

ScriptLoad parseInstallScript(const QByteArray& text) {
    ScriptLoad load;
    qsizetype start = 0;
    int number = 0;
    // A final '\n' adds no empty line, because start then equals the size and the loop ends.
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended)
            end = text.size();
        QByteArray bytes = text.mid(start, end - start);
        start = end + 1;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        ++number;
        if (number > kMaxScriptLines) {
            // Blank lines after the last one do no harm; anything else would be
            // left undone.
            if (bytes.trimmed().isEmpty())
                continue;
            load.problem = ScriptProblem::TooManyLines;
            load.lineNumber = number;
            return load;
        }
        // Measured in bytes, before decoding and after the '\r' is removed.
        if (bytes.size() > kMaxLineLength) {
            load.problem = ScriptProblem::LineTooLong;
            load.lineNumber = number;
            return load;
        }
        const QString line = decodeLine(bytes);
        // Lines without '=' are not checked here and are kept as they are.
        if (const auto command = splitCommandLine(line);
            command && !isKnownCommand(command->command)) {
            load.problem = ScriptProblem::UnknownCommand;
            load.lineNumber = number;
            load.command = command->command;
            return load;
        }
        load.script.lines << line;
    }
    const QStringList& lines = load.script.lines;
    // The title check is case-sensitive and needs nothing after "INSTALL=".
    load.script.firstLineIsTitle =
        !lines.isEmpty() && lines.front().startsWith(QLatin1String("INSTALL="));
    load.script.title = load.script.firstLineIsTitle ? lines.front().mid(kTitleCommandLength)
                                                     : QStringLiteral("Install");
    return load;
}

ScriptLoad readInstallScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ScriptLoad load;
        load.problem = ScriptProblem::Missing;
        return load;
    }
    // A script is a few kilobytes; anything far larger is no script, and the
    // line limits refuse it without reading it all.
    constexpr qint64 kReadLimit = (kMaxScriptLines + 1) * (kMaxLineLength + 2) + 1;
    // The read limit works out to (249 + 1) * (248 + 2) + 1 = 62501 bytes. Anything beyond it is
    // never parsed.
    return parseInstallScript(file.read(kReadLimit));
}

} // namespace installer
