#pragma once
// The Port Test of the Receive menu: a "Please Wait" window while COM1 to COM4
// are tried, then the "Serial Port Test" dialog with what was found on each port
// and whether the ports chosen for reception will do.

#include "receiver/port_test.h"

#include <QDialog>

#include <array>

class QWidget;

namespace platform {
class SettingsStore;
}

namespace receiver {

class PortTestDialog : public QDialog {
    Q_OBJECT
public:
    PortTestDialog(const std::array<PortTestReport, 4>& reports, int geoPortIndex,
                   int polarPortIndex, QWidget* parent = nullptr);
};

// Runs the test (the window stays responsive meanwhile) and shows the result
// dialog modally. The port indexes are those of GeoComPort and PolarComPort
// (0 = COM1).
void runPortTest(QWidget* parent, int geoPortIndex, int polarPortIndex,
                 const platform::SettingsStore* settings = nullptr);

// The text lines the dialog shows: one per port, then the geostationary and the
// polar port's verdict.
QStringList portTestLines(const std::array<PortTestReport, 4>& reports, int geoPortIndex,
                          int polarPortIndex);

} // namespace receiver
