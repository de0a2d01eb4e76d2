// halvex: the weather-satellite ground station.

#include "app/ui/halvex_app.h"
#include "halvex_settings.h"

#include "platform/station_clock.h"
#include "platform/station_dir.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelmorth"));
    QApplication::setApplicationName(QString::fromLatin1(app::kHalvexTitle));
    QApplication::setApplicationDisplayName(QStringLiteral("Halvex"));
    if (!platform::StationDir::initialise(QApplication::arguments())) {
        QMessageBox::critical(nullptr, QStringLiteral("Halvex"),
                              QStringLiteral("The station directory %1 cannot be created.")
                                  .arg(platform::StationDir::choose(QApplication::arguments())));
        return 1;
    }
    platform::StationDir::seed(platform::StationDir::productDataDir());
    // A station run against a simulator follows the simulated day.
    if (const QString clock = qEnvironmentVariable("KELMORTH_STATION_CLOCK"); !clock.isEmpty())
        platform::setStationClockFromText(clock);

    app::CHalvexApp halvex(qapp);
    if (!halvex.InitInstance())
        return 1;
    qapp.exec();
    return halvex.ExitInstance();
}
