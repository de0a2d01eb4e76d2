#include "desktop_entry.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace installer {

namespace {

// The escapes of a string value: backslash, and the characters a line cannot hold.
QString escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString execArgument(const QString& program) {
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument;
    bool quote = program.isEmpty();
    for (const QChar c : program) {
        quote = quote || kReserved.contains(c);
        // Inside quotes these four keep their meaning only with a backslash (and
        // outside quotes they are reserved, so the argument is quoted).
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            argument += QLatin1Char('\\');
        // A field code starts with '%'; a literal one is doubled.
        if (c == QLatin1Char('%'))
            argument += QLatin1Char('%');
        argument += c;
    }
    return quote ? QLatin1Char('"') + argument + QLatin1Char('"') : argument;
}

QByteArray desktopEntryText(const DesktopItem& item) {
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Name=") + escapeValue(item.name) + QLatin1Char('\n');
    text += QLatin1String("Comment=") + escapeValue(item.name) + QLatin1Char('\n');
    // The Exec value is a string too, so the quoting's backslashes are escaped again.
    text += QLatin1String("Exec=") + escapeValue(execArgument(item.program)) +
            (item.mimeTypes.isEmpty() ? QString() : QStringLiteral(" %f")) + QLatin1Char('\n');
    text += QLatin1String("Path=") + escapeValue(item.workingDirectory) + QLatin1Char('\n');
    text += QLatin1String("Terminal=false\n");
    if (!item.mimeTypes.isEmpty())
        text += QLatin1String("MimeType=") + item.mimeTypes.join(QLatin1Char(';')) +
                QLatin1String(";\n");
    return text.toUtf8();
}

QStringList documentTypesOf(const QString& program) {
    const QString name = QFileInfo(program).completeBaseName().toLower();
    const QString track = QStringLiteral("application/x-kelmorth-track");
    if (name == QLatin1String("halvex"))
        return {QStringLiteral("application/x-kelmorth-image"),
                QStringLiteral("application/x-kelmorth-polar"), track,
                QStringLiteral("application/x-kelmorth-config")};
    if (name == QLatin1String("zenolt"))
        return {track};
    return {};
}

QByteArray documentTypesPackage() {
    QFile file(QStringLiteral(":/kelmorth/kelmorth-documents.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool registerDocumentTypes(const QString& applicationsFolder) {
    // <data>/applications beside <data>/mime, the layout of every XDG data folder.
    const QString mime = QDir::cleanPath(applicationsFolder + QStringLiteral("/../mime"));
    const QByteArray package = documentTypesPackage();
    if (package.isEmpty() || !QDir().mkpath(mime + QStringLiteral("/packages")))
        return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(package.constData());
    if (!platform::replaceFileAtomically(mime + QStringLiteral("/packages/kelmorth-documents.xml"),
                                         {data, static_cast<std::size_t>(package.size())}))
        return false;
    // The database is rebuilt by its own tool; without it the types take effect
    // at the desktop's next rebuild.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!tool.isEmpty())
        QProcess::execute(tool, {mime});
    return true;
}

bool writeDesktopItem(const QString& folder, const DesktopItem& item) {
    const QString name = platform::safeFileName(item.name, QStringLiteral("Program"));
    const QByteArray text = desktopEntryText(item);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.constData());
    return platform::replaceFileAtomically(folder + QLatin1Char('/') + name +
                                               QLatin1String(".desktop"),
                                           {data, static_cast<std::size_t>(text.size())});
}

} // namespace installer
