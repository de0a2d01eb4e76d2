// install: installs the suite from its disks by carrying out INSTALL.LST.
//
//   install [--windows-dir DIR]
//
// The disks are directories; the installer runs from the first one.
// --windows-dir names the directory that stands in for the Windows directory
// of scripts that install drivers (default: "windows" in the installation).

#include "install/ui/install_doc.h"
#include "install/ui/main_frame.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelmorth"));
    QApplication::setApplicationName(QStringLiteral("Install"));
    QApplication::setApplicationDisplayName(QStringLiteral("Install"));
    QApplication::setQuitOnLastWindowClosed(false);
    qapp.setStyleSheet(QStringLiteral("QDialog { background-color: rgb(192, 192, 192); }"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption windowsDir(
        QStringLiteral("windows-dir"),
        QStringLiteral("The directory that stands in for the Windows directory."),
        QStringLiteral("DIR"));
    parser.addOption(windowsDir);
    parser.process(qapp);

    installer::InstallSettings settings;
    settings.installerDirectory = QCoreApplication::applicationDirPath();
    settings.desktopEntryDirectory =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    settings.windowsDirectory = parser.value(windowsDir);
    settings.homeDirectory = QDir::homePath();

    installer::CInstallDoc document(settings);
    document.load();
    installer::CMainFrame frame(document);
    QObject::connect(&document, &installer::CInstallDoc::finished, &qapp, &QCoreApplication::exit);
    frame.show();
    QTimer::singleShot(0, &document, &installer::CInstallDoc::start);
    return qapp.exec();
}
