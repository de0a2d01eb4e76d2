// halvex: the weather-satellite ground station.

#include "app/ui/halvex_app.h"
#include "halvex_settings.h"

#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "platform/ui/window_look.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelmorth"));
    QApplication::setApplicationName(QString::fromLatin1(app::kHalvexTitle));
    // No display name: the window system would append it to every title, and
    // the titles are the program's own ("Kelmorth Halvex for Windows - ...").
    platform::installWindowLook(qapp, platform::programIcon(QColor(250, 200, 40)));
    if (QString error; !platform::StationDir::initialise(QApplication::arguments(), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Halvex"), error);
        return 1;
    }
    platform::StationDir::seed(platform::StationDir::productDataDir());
    // A station run against a simulator follows the simulated day.
    if (const QString clock = qEnvironmentVariable("KELMORTH_STATION_CLOCK"); !clock.isEmpty())
        platform::setStationClockFromText(clock);

    app::CHalvexApp halvex(qapp);
    if (!halvex.InitInstance())
        return 1;
    halvex.offerFreshElements();
    qapp.exec();
    return halvex.ExitInstance();
}
