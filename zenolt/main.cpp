// zenolt: the stand-alone satellite tracker of the Kelmorth station.

#include "zenolt/ui/zenolt_app.h"
#include "zenolt_settings.h"

#include "platform/station_dir.h"
#include "platform/ui/window_look.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelmorth"));
    QApplication::setApplicationName(QString::fromLatin1(zenolt::kZenoltSettingsTitle));
    // No display name: the window system would append it to every title, and
    // the main window's title is exactly the product's.
    platform::installWindowLook(qapp, platform::programIcon(QColor(240, 90, 60)));
    // The station directory is exported before the orbit library first starts,
    // so that halvex and zenolt on one station share one element table.
    if (QString error; !platform::StationDir::initialise(QApplication::arguments(), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Zenolt"), error);
        return 1;
    }
    platform::StationDir::seed(platform::StationDir::productDataDir());

    zenolt::CZenoltApp zenolt;
    if (!zenolt.InitInstance())
        return 1;
    qapp.exec();
    return zenolt.ExitInstance();
}
