#pragma once
// Earth pictures of the polar passes: each row is one scan across the track of a
// PolarTrack, each pixel the scene where that scan meets the ground.
//
// Rows are north-up and columns west to east, as every picture source gives
// them; the synthesisers turn an ascending pass round themselves. Channels follow
// the NOAA radiometer: 1 and 2 visible and near infrared (sunlit reflectance), 3
// (and 6, 3B) at 3.7 um and 4 and 5 thermal infrared, drawn with the APT infrared
// model of satviews for the black body at thermometer step prtStep, so that a
// pass whose telemetry carries the same step calibrates back to the scene's
// temperature. Channel 0 is a plain visible scanner (Meteor, Okean).
//
// Thread: immutable after construction; shared freely.

#include "earth_scene.h"
#include "picture_source.h"
#include "polar_track.h"

#include <memory>
#include <span>
#include <vector>

namespace synth {

class PolarEarthPicture : public PictureSource {
public:
    PolarEarthPicture(std::shared_ptr<const PolarTrack> track,
                      std::shared_ptr<const EarthScene> scene, bool ascending, int sensorChannel,
                      int prtStep);

    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;

    // The scene's brightness temperature under each pixel of row y: what a
    // calibrated infrared row should read back.
    void temperatureRow(int y, int rows, std::span<double> outK) const;

    bool infrared() const;

private:
    double lineOfRow(int y, int rows) const;

    int greyOf(const SceneSample& s) const;

    std::shared_ptr<const PolarTrack> m_track;
    std::shared_ptr<const EarthScene> m_scene;
    bool m_ascending;
    int m_channel;
    int m_prtStep;
    // The infrared grey of each tenth of a kelvin from kTableLowK: the APT model
    // searches its wedge scale for every value, far too slow to run per pixel.
    std::vector<std::uint8_t> m_infraredGrey;
};

} // namespace synth
