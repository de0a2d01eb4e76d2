// The passes a station would hear: the NOAA items of a scenario's pass plans,
// placed at the rise times the orbit library predicts for the gps position.

#include "scenario.h"

#include "platform/calendar.h"

#include "skorval.h"

#include <algorithm>
#include <cmath>

namespace synth {

std::vector<ScenarioItem> predictedPassItems(const Scenario& scenario, std::time_t startUtc,
                                             std::string* error) {
    std::vector<ScenarioItem> items;
    if (scenario.passPlans.empty())
        return items;
    // The library counts longitudes positive towards the west.
    SkorvalSetUserLocation(scenario.gps.latitudeDeg, -scenario.gps.longitudeDeg);
    for (const PassPlan& plan : scenario.passPlans) {
        const auto end = startUtc + static_cast<std::time_t>(plan.hours * 3600.0);
        for (const std::string& satellite : plan.satellites) {
            std::string name = satellite;
            std::replace(name.begin(), name.end(), '_', ' ');
            const int slot = SkorvalGetSatIndex(name.c_str());
            if (slot < 0) {
                if (error)
                    *error += "no element set for " + name + "; its passes are not played\n";
                continue;
            }
            // Passes in progress at the start are played from the start.
            std::time_t t = startUtc;
            while (t < end) {
                const PassInfo pass =
                    SkorvalGetNextPass(slot, platform::calendar::toWire32(t), 0.0, 1);
                if (pass.riseTime >= end || pass.setTime <= t)
                    break;
                t = pass.setTime + 2;
                if (pass.maxElevationDeg < plan.minElevationDeg)
                    continue;
                const std::time_t rise = std::max<std::time_t>(pass.riseTime, startUtc);
                ScenarioItem item;
                item.kind = ItemKind::Noaa;
                item.target = {Input::Polar, plan.channel};
                item.atSeconds = static_cast<double>(rise - startUtc);
                item.lengthSeconds = static_cast<double>(pass.setTime - rise);
                item.satellite = satellite;
                item.fadeSeconds = plan.fadeSeconds;
                items.push_back(std::move(item));
            }
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const ScenarioItem& a, const ScenarioItem& b) {
        return a.atSeconds < b.atSeconds;
    });
    return items;
}

} // namespace synth
