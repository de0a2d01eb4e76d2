// zenolt: the stand-alone satellite tracker of the Kelmorth station.

#include "zenolt/ui/zenolt_app.h"
#include "zenolt_settings.h"

#include "platform/station_dir.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelmorth"));
    QApplication::setApplicationName(QString::fromLatin1(zenolt::kZenoltSettingsTitle));
    // No display name: the window system would append it to every title, and
    // the main window's title is exactly the product's.
    // The station directory is exported before the orbit library first starts,
    // so that halvex and zenolt on one station share one element table.
    if (!platform::StationDir::initialise(QApplication::arguments())) {
        QMessageBox::critical(nullptr, QStringLiteral("Zenolt"),
                              QStringLiteral("The station directory %1 cannot be created.")
                                  .arg(platform::StationDir::choose(QApplication::arguments())));
        return 1;
    }
    platform::StationDir::seed(platform::StationDir::productDataDir());

    zenolt::CZenoltApp zenolt;
    if (!zenolt.InitInstance())
        return 1;
    qapp.exec();
    return zenolt.ExitInstance();
}
