/*
 * Builds the port test dialog from four fixed reports, with the geostationary port at index 0 and
 * the polar port at index 2, and reads its labels by object name. Each port shows as COM plus
 * index + 1, then its report text. The two reception lines show the OK or Check verdict from the
 * report's ok flag.
 */
#include "receiver/ui/port_test_dialog.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace receiver;

TEST(PortTestDialog, ShowsEachPortAndTheVerdictForTheReceptionPorts) {
    const std::array<PortTestReport, 4> reports = {
        PortTestReport{"Receiver interface, type C", true},
        PortTestReport{"Port Not Found", false},
        PortTestReport{"Antenna tracker", false},
        PortTestReport{"Access Denied - Port Busy", false},
    };
    PortTestDialog dialog(reports, 0, 2);
    EXPECT_EQ(dialog.windowTitle(), "Serial Port Test");
    auto text = [&](const char* object) {
        const auto* label = dialog.findChild<QLabel*>(object);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("port1"), "COM1 : Receiver interface, type C");
    EXPECT_EQ(text("port2"), "COM2 : Port Not Found");
    EXPECT_EQ(text("port3"), "COM3 : Antenna tracker");
    EXPECT_EQ(text("port4"), "COM4 : Access Denied - Port Busy");
    EXPECT_EQ(text("geostationary"), "COM1 : Port / Interface OK");
    EXPECT_EQ(text("polar"), "COM3 : Check Port / Interface");
}
