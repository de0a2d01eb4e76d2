#pragma once
// Earth pictures of the geostationary broadcasts: every pixel of a sector is the
// scene at the point of the Earth that the sector's projection puts there, so the
// land masks, boundary maps and grids of the programs fit them exactly.
//
// The picture's channel comes from its name, as the reception window reads it:
// Meteosat C sectors, CTOT, C02, C03 and LZ are visible, E sectors and ETOT water
// vapour, the rest infrared; GMS I is visible and K-N water vapour; a New GOES
// picture says its channel in the header (V, I, W). Space around the disc is
// black; the 40 columns beside the Earth's 800 (to the right on Meteosat and GMS
// pictures, to the left on GOES pictures) carry an eight-step grey scale.
//
// Infrared pixels follow the Meteosat scale of satviews (cold white, 255 at
// -100 C and 90 at +15 C, linear in radiance), which the default two-point
// calibration of the programs reads back. Water vapour pictures show upper-air
// humidity, moist and cold white.
//
// Thread: immutable after construction; shared freely.

#include "earth_scene.h"
#include "picture_source.h"
#include "wefax_synth.h"

#include "sat_view.h"

#include <memory>
#include <optional>
#include <string>

namespace synth {

enum class SensorChannel { Visible, Infrared, WaterVapour };

struct GeoEarthView {
    satviews::PictureProjection projection;
    SensorChannel channel = SensorChannel::Infrared;
    std::string name; // the picture name the decoders will give it
};

// The view and channel of a WEFAX picture; empty for pictures that show no part of
// the Earth (ADMN, TEST, GMS MANAM, GOES sectors TE and TW, ...).
std::optional<GeoEarthView> earthViewFor(const WefaxPicture& picture);

class GeoEarthPicture : public PictureSource {
public:
    GeoEarthPicture(GeoEarthView view, std::shared_ptr<const EarthScene> scene);
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;
    const GeoEarthView& view() const { return m_view; }

private:
    std::uint8_t annotation(double row) const;

    GeoEarthView m_view;
    std::shared_ptr<const EarthScene> m_scene;
};

// The Earth picture for a WEFAX picture at the scene's moment, or null when the
// picture's name carries no view of the Earth.
std::shared_ptr<const PictureSource> makeGeoEarthPicture(const WefaxPicture& picture,
                                                         std::shared_ptr<const EarthScene> scene);

} // namespace synth
