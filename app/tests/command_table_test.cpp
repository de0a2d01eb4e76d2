// The programs' command table: every command number declared anywhere in the
// source tree, read from the headers as the compiler sees them. A number is a
// command's identity on the routing path, so two commands with one number send
// one of them to the other's handler (File > Save Configuration once opened the
// polar schedule). The table is read from the sources rather than listed here,
// so a command added tomorrow is checked without anyone remembering to.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

struct Declaration {
    QString name;       // qualified: halvex::cmd::kSaveConfiguration
    QString value;      // a number or the qualified name of another command
    QString where;      // file:line
    int rangeLast = -1; // a block of numbers: "// six entries: 57616..57621"
};

struct SourceTable {
    std::vector<Declaration> declarations;
    // Constants in the command number ranges that are declared outside a cmd
    // namespace, where the table does not see them.
    QStringList strays;
};

const QRegularExpression kNamespaceOpen(QStringLiteral(R"(^\s*namespace\s+([\w:]+)\s*\{)"));
const QRegularExpression kConstant(QStringLiteral(
    R"(^\s*(?:inline\s+)?constexpr\s+int\s+(k\w+)\s*=\s*([\w:]+)\s*;\s*(?://(.*))?$)"));
const QRegularExpression kRange(QStringLiteral(R"((\d+)\s*\.\.\s*(\d+))"));

// The program's own commands and the framework's: 0x8000 and up, 0xE000 and up.
bool inCommandRange(int n) {
    return (n >= 32768 && n < 36864) || (n >= 57344 && n < 61440);
}

void readHeader(const QString& path, const QString& shownPath, SourceTable& table) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(path);
    // Namespaces with the brace depth inside them; a namespace ends where the
    // depth falls below that, whatever its closing line says.
    QList<std::pair<QString, int>> namespaces;
    int depth = 0;
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ++lineNumber;
        const QString code = line.left(line.indexOf(QLatin1String("//")));
        if (const auto open = kNamespaceOpen.match(code); open.hasMatch())
            namespaces.append({open.captured(1), depth + 1});
        depth += int(code.count(QLatin1Char('{'))) - int(code.count(QLatin1Char('}')));
        while (!namespaces.isEmpty() && depth < namespaces.last().second)
            namespaces.removeLast();
        const auto constant = kConstant.match(line);
        if (!constant.hasMatch())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(shownPath).arg(lineNumber);
        QStringList scopes;
        for (const auto& n : namespaces)
            scopes << n.first;
        const QString scope = scopes.join(QStringLiteral("::"));
        bool numeric = false;
        const int number = constant.captured(2).toInt(&numeric);
        if (!scope.endsWith(QLatin1String("::cmd")) && scope != QLatin1String("cmd")) {
            if (numeric && inCommandRange(number))
                table.strays << where + QLatin1Char(' ') + constant.captured(1);
            continue;
        }
        Declaration d;
        d.name = scope + QStringLiteral("::") + constant.captured(1);
        d.value = constant.captured(2);
        d.where = where;
        if (const auto range = kRange.match(constant.captured(3)); range.hasMatch()) {
            if (range.captured(1) == d.value)
                d.rangeLast = range.captured(2).toInt();
        }
        table.declarations.push_back(d);
    }
}

SourceTable readSourceTree() {
    SourceTable table;
    const QString root = QStringLiteral(KELMORTH_SOURCE_ROOT);
    // The subsystems' folders; build trees and hidden folders hold no sources.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        if (folder.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString shown = path.mid(root.size() + 1);
            // Tests declare nothing the programs send.
            if (shown.contains(QLatin1String("/tests/")))
                continue;
            readHeader(path, shown, table);
        }
    }
    return table;
}

// The number a declaration stands for, following aliases ("= halvex::cmd::kFastTime").
std::optional<int> resolve(const QMap<QString, const Declaration*>& byName, const Declaration& d) {
    const Declaration* at = &d;
    for (int depth = 0; depth < 8; ++depth) {
        bool ok = false;
        const int n = at->value.toInt(&ok);
        if (ok)
            return n;
        at = byName.value(at->value);
        if (!at)
            return std::nullopt;
    }
    return std::nullopt;
}

// The declaration an alias finally names: aliases are the same command.
const Declaration* origin(const QMap<QString, const Declaration*>& byName, const Declaration& d) {
    const Declaration* at = &d;
    while (const Declaration* next = byName.value(at->value))
        at = next;
    return at;
}

} // namespace

TEST(CommandTable, NoTwoCommandsShareANumber) {
    const SourceTable table = readSourceTree();
    // The table is the whole program's: the framework's, halvex's, the picture,
    // animation, polar and tracking windows' and zenolt's commands.
    QStringList scopes;
    for (const Declaration& d : table.declarations)
        scopes << d.name.section(QStringLiteral("::"), 0, -2);
    for (const char* scope : {"platform::cmd", "halvex::cmd", "imaging::cmd", "anim::cmd",
                              "polar::cmd", "tracking::cmd", "zenolt::cmd"})
        EXPECT_TRUE(scopes.contains(QLatin1String(scope))) << scope << " was not read";

    QMap<QString, const Declaration*> byName;
    for (const Declaration& d : table.declarations)
        byName.insert(d.name, &d);

    QMap<int, QStringList> owners;
    for (const Declaration& d : table.declarations) {
        const auto number = resolve(byName, d);
        ASSERT_TRUE(number) << qPrintable(d.where) << ": " << qPrintable(d.name)
                            << " names no known command";
        const Declaration* command = origin(byName, d);
        if (command != &d)
            continue;
        const int last = d.rangeLast >= *number ? d.rangeLast : *number;
        for (int n = *number; n <= last; ++n)
            owners[n] << QStringLiteral("%1 (%2)").arg(d.name, d.where);
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        EXPECT_EQ(it.value().size(), 1) << "command number " << it.key() << " is shared by "
                                        << qPrintable(it.value().join(QStringLiteral(", ")));
    }
    // The numbers that once collided stay apart.
    EXPECT_EQ(owners.value(32857).size(), 1);
}

TEST(CommandTable, EveryCommandNumberIsInTheTable) {
    const SourceTable table = readSourceTree();
    EXPECT_TRUE(table.strays.isEmpty())
        << "command numbers declared outside a cmd namespace, where the table does not see them: "
        << qPrintable(table.strays.join(QStringLiteral(", ")));
}

TEST(CommandTable, BlocksOfNumbersCountAsEveryNumberInThem) {
    // A block declared by its first number and a comment reserves the whole block:
    // a command placed inside it would collide with one of its entries.
    SourceTable table = readSourceTree();
    const auto recent = std::find_if(
        table.declarations.begin(), table.declarations.end(), [](const Declaration& d) {
            return d.name == QLatin1String("platform::cmd::kFileMruFirst");
        });
    ASSERT_NE(recent, table.declarations.end());
    EXPECT_EQ(recent->rangeLast, 57621);
    const auto removes = std::find_if(
        table.declarations.begin(), table.declarations.end(), [](const Declaration& d) {
            return d.name == QLatin1String("tracking::cmd::kRemoveSatelliteFirst");
        });
    ASSERT_NE(removes, table.declarations.end());
    EXPECT_EQ(removes->rangeLast, 33006);
}
