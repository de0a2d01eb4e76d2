#pragma once
// Program-group items as freedesktop desktop entries: a group is a folder in the
// user's applications folder, an item a .desktop file in it that starts an
// installed program in the installation directory.

#include <QByteArray>
#include <QString>

namespace installer {

struct DesktopItem {
    QString name;             // shown in the menu, and its description
    QString program;          // the installed program
    QString workingDirectory; // the installation directory
};

// The text of the entry.
QByteArray desktopEntryText(const DesktopItem& item);

// The program as one argument of an Exec line: quoted when it holds anything the
// format reserves, with the escapes the format asks for.
QString execArgument(const QString& program);

// Writes the entry as folder/<name>.desktop (the name made safe for a file
// name). False when it cannot be written.
bool writeDesktopItem(const QString& folder, const DesktopItem& item);

} // namespace installer
