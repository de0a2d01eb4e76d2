/*
 * Draws a polar pass as a grey picture. Each output row maps to a fractional scan line of the
 * PolarTrack, and that line's pixels are projected to points on the ground. The EarthScene sample
 * at each point becomes a grey level. Visible channels convert reflectance with visibleGrey.
 * Infrared channels read a table of greys built once in the constructor from the APT infrared
 * model, so rendering never runs that model per pixel.
 */
#include "polar_earth_picture.h"

#include "apt_ir_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace synth {

namespace {

constexpr double kTableLowK = 150.0;
constexpr double kTableHighK = 345.0;
constexpr double kTableStepsPerK = 10.0;

} // namespace

PolarEarthPicture::PolarEarthPicture(std::shared_ptr<const PolarTrack> track,
                                     std::shared_ptr<const EarthScene> scene, bool ascending,
                                     int sensorChannel, int prtStep)
    : m_track(std::move(track)), m_scene(std::move(scene)), m_ascending(ascending),
      m_channel(sensorChannel), m_prtStep(prtStep) {
    // Channels below 3 leave the grey table empty, and greyOf never reads it for them.
    if (!infrared())
        return;
    // Channel 3B (6) measures at 3.7 um, as channel 3 of the older radiometers does.
    const int physics = m_channel == 6 ? 3 : m_channel;
    // (345 - 150) * 10 = 1950 tenths, plus one so both ends are held: 150.0 K sits at index 0 and
    // 345.0 K at index 1950, giving 1951 entries.
    const auto steps = static_cast<int>((kTableHighK - kTableLowK) * kTableStepsPerK) + 1;
    m_infraredGrey.resize(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        const double kelvin = kTableLowK + i / kTableStepsPerK;
        m_infraredGrey[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            std::clamp(satviews::apt::sceneGrey(physics, kelvin, m_prtStep), 0, 255));
    }
}

int PolarEarthPicture::greyOf(const SceneSample& s) const {
    if (!infrared())
        return visibleGrey(s.reflectance);
    // Rounds to the nearest tenth of a kelvin. Temperatures outside the table take its end values:
    // 120 K gives index -300, which clamps to 0.
    const auto i = std::lround((s.temperatureK - kTableLowK) * kTableStepsPerK);
    const auto last = static_cast<long>(m_infraredGrey.size()) - 1;
    return m_infraredGrey[static_cast<std::size_t>(std::clamp(i, 0L, last))];
}

bool PolarEarthPicture::infrared() const {
    return m_channel >= 3;
}

double PolarEarthPicture::lineOfRow(int y, int rows) const {
    const int lines = m_track->lines();
    const double k = (y + 0.5) * lines / std::max(rows, 1) - 0.5;
    // The top of the picture is its northern end: the last line of a pass that
    // flies north.
    return m_ascending ? lines - 1 - k : k;
}

void PolarEarthPicture::renderRow(int y, int rows, std::span<std::uint8_t> out) const {
    std::vector<satviews::LatLon> ground(out.size());
    m_track->scanLine(lineOfRow(y, rows), ground);
    for (std::size_t x = 0; x < out.size(); ++x)
        out[x] = static_cast<std::uint8_t>(std::clamp(greyOf(m_scene->at(ground[x])), 0, 255));
}

void PolarEarthPicture::temperatureRow(int y, int rows, std::span<double> outK) const {
    std::vector<satviews::LatLon> ground(outK.size());
    m_track->scanLine(lineOfRow(y, rows), ground);
    for (std::size_t x = 0; x < outK.size(); ++x)
        outK[x] = m_scene->at(ground[x]).temperatureK;
}

} // namespace synth
