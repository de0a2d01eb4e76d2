// The GPS reader's results in the program: the "GPS" location made current
// and the "GPS Status" bar's texts.

#include "app/ui/halvex_app.h"
#include "app/ui/halvex_gps.h"
#include "app/ui/main_frame.h"
#include "app/ui/status_bars.h"
#include "gps/ui/gps_setup_dialog.h"
#include "tracking/ui/location_dialogs.h"
#include "tracking/ui/tracking_service.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

TEST(GpsStatus, AFixBecomesTheGpsLocationAndTheBarSaysWhatHappenedToTheClock) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    CHalvexApp app(*qApp);
    ASSERT_TRUE(app.InitInstance());
    GpsStatusBar* bar = app.mainFrame()->gpsStatusBar();
    EXPECT_EQ(bar->stateText(), "GPS : Inactive");

    app.gps()->showActive(true);
    EXPECT_EQ(bar->stateText(), "GPS : Active");
    app.gps()->showActive(false);
    EXPECT_EQ(bar->stateText(), "GPS : Inactive");

    // Asked for from the open "Set User Location" dialog, whose OK stores its
    // fields.
    tracking::TrackingService& service = tracking::TrackingService::instance();
    service.openSetUserLocation();
    tracking::SetUserLocationDialog* dialog = service.setUserLocationDialog();
    ASSERT_NE(dialog, nullptr);

    gps::GpsResult fix;
    fix.latitudeDeg = -33.87;
    fix.westLongitudeDeg = -151.21;
    fix.clock = gps::ClockOutcome::NoPermission;
    app.gps()->showResult(fix);
    EXPECT_EQ(dialog->latitudeField()->text(), "-33.87");
    EXPECT_EQ(dialog->longitudeField()->text(), "-151.21");
    dialog->close();
    EXPECT_EQ(bar->detail(), QString::fromUtf8("33.87\u00b0S 151.21\u00b0E"));
    EXPECT_EQ(bar->clockNote(), "Clock not set: no permission to set the time");
    const HalvexSettings& s = app.settings();
    EXPECT_EQ(s.locationIndex, 6);
    EXPECT_EQ(s.locations[6].name, "GPS");
    EXPECT_DOUBLE_EQ(s.locations[6].latitude, -33.87);
    EXPECT_DOUBLE_EQ(s.locations[6].longitude, -151.21);
    // A receiver's epoch date is named, not taken.
    fix.clock = gps::ClockOutcome::Implausible;
    fix.clockTime = QDateTime(QDate(1980, 1, 6), QTime(0, 0), Qt::UTC);
    app.gps()->showResult(fix);
    EXPECT_EQ(bar->clockNote(), "Clock not set: the receiver's date 1980-01-06 cannot be right");

    // A failure leaves the location alone; a port that would not open leaves
    // the field as it was.
    gps::GpsResult noFix;
    noFix.error = gps::GpsError::NoFix;
    app.gps()->showResult(noFix);
    EXPECT_EQ(bar->detail(), "No Fix");
    noFix.sentences = 12;
    app.gps()->showResult(noFix);
    EXPECT_EQ(bar->detail(), "No Fix: no valid position in 12 sentences");
    EXPECT_EQ(app.settings().locations[6].latitude, -33.87);
    gps::GpsResult closed;
    closed.error = gps::GpsError::OpenFailed;
    app.gps()->showResult(closed);
    EXPECT_EQ(bar->detail(), "No Fix: no valid position in 12 sentences");
    app.ExitInstance();
}

// The interval of automatic updates is shown in the spin box itself, as the
// text of the interval it stands on, and stepping moves through the list.
TEST(GpsStatus, UpdateIntervalShowsItsText) {
    gps::GpsOptions options;
    options.autoUpdate = true;
    options.updateIntervalHours = 6;
    gps::GpsSetupDialog dialog(options, {}, [] { return false; });
    QSpinBox* spin = dialog.intervalSpin();
    EXPECT_EQ(spin->text(), gps::intervalText(6));
    EXPECT_FALSE(spin->text().isEmpty());
    spin->stepUp();
    EXPECT_EQ(spin->text(), gps::intervalText(8));
    EXPECT_EQ(dialog.options().updateIntervalHours, 8);
    spin->setValue(0);
    EXPECT_EQ(spin->text(), gps::intervalText(0));
    EXPECT_EQ(dialog.options().updateIntervalHours, 0);
}
