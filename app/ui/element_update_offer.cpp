/*
 * Asks whether to fetch fresh orbital elements when the newest set in the station's element file
 * is older than the stale limit. On Yes it sends the update command to the main frame.
 */
#include "element_update_offer.h"

#include "app/element_age.h"

#include "platform/halvex_commands.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"

#include <QMessageBox>

#include <cmath>

namespace app {

bool offerElementUpdate(platform::MdiFrame& frame) {
    const std::optional<double> age =
        newestElementAgeDays(platform::StationDir::filePath(QStringLiteral("TRACK.SAT")),
                             platform::stationClockSeconds());
    // With no readable set there is no age and nothing is asked. An age equal to the limit still
    // counts as fresh.
    if (!age || *age <= kStaleElementDays)
        return false;
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Halvex"),
        QStringLiteral("The orbital elements in TRACK.SAT are %1 days old.").arg(std::lround(*age)),
        QMessageBox::Yes | QMessageBox::No, &frame);
    box.setInformativeText(
        QStringLiteral("Passes are predicted and polar pictures gridded from them; sets more "
                       "than a few days old put the grid and the pass times off.\n\n"
                       "Fetch fresh elements from the internet now? Update > Auto (via "
                       "Internet) does the same at any time."));
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes)
        frame.routeCommand(halvex::cmd::kUpdateNetNasa);
    // Returns true even when the answer is No.
    return true;
}

} // namespace app
