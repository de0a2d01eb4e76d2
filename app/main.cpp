// halvex: the weather-satellite ground station.

#include "platform/station_dir.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmorth Halvex for Windows"));
    if (!platform::StationDir::initialise(QApplication::arguments()))
        return 1;
    platform::StationDir::seed(platform::StationDir::productDataDir());
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.show();
    return app.exec();
}
