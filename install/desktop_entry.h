#pragma once
// Program-group items as freedesktop desktop entries: a group is a folder in the
// user's applications folder, an item a .desktop file in it that starts an
// installed program in the installation directory.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace installer {

struct DesktopItem {
    QString name;             // shown in the menu, and its description
    QString program;          // the installed program
    QString workingDirectory; // the installation directory
    // The document types the program opens from its command line; the entry
    // then names them and passes the file it is asked to open.
    QStringList mimeTypes;
};

// The document types of a suite program, by its file name: halvex opens
// pictures, tracking windows and configurations, zenolt tracking windows.
QStringList documentTypesOf(const QString& program);

// The shared-mime-info package that defines those types (.dat, .noa, .trk and
// .cnf in any case).
QByteArray documentTypesPackage();

// Writes the package into the user's MIME database beside the applications
// folder (<data>/mime/packages) and asks the system to rebuild the database
// when its tool is there. False when the package cannot be written.
bool registerDocumentTypes(const QString& applicationsFolder);

// The text of the entry.
QByteArray desktopEntryText(const DesktopItem& item);

// The program as one argument of an Exec line: quoted when it holds anything the
// format reserves, with the escapes the format asks for.
QString execArgument(const QString& program);

// Writes the entry as folder/<name>.desktop (the name made safe for a file
// name). False when it cannot be written.
bool writeDesktopItem(const QString& folder, const DesktopItem& item);

} // namespace installer
