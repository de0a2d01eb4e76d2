/*
 * Builds the five shipped palettes as 256-entry tables by interpolating colour stops over picture
 * values. The overlay palettes use entries 0-127 for sea and 128-255 for land, entry i standing
 * for picture value 2i. Cloud gets the same colour in both halves, so the mask vanishes under it.
 * Transition flags mark the ends of the halves and breaks in colour.
 */
#include "palette_builder.h"

#include "meteosat_ir_scale.h"

#include <algorithm>
#include <cmath>

namespace mapgen {

namespace {

struct Colour {
    double r;
    double g;
    double b;
};

PaletteEntry entry(const Colour& c, bool transition = false) {
    const auto channel = [](double v) {
        // lround returns long, hence the long bounds: each value is rounded, then held to 0..255.
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    return {channel(c.r), channel(c.g), channel(c.b), transition};
}

Colour mix(const Colour& a, const Colour& b, double t) {
    // t outside 0..1 is clamped, so each ramp holds its end colours beyond its range.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Infrared: a picture value is cloud when it reads colder than this.
constexpr double kCloudKelvin = 274.0;
constexpr double kCloudTopKelvin = 210.0;

Palette overlayInfrared() {
    // Warm sea dark blue, cooler sea lighter; land tan when hot to green when
    // cool; cloud from a dull grey at the threshold to white at the coldest tops.
    const Colour warmSea{0, 20, 110};
    const Colour coolSea{30, 80, 170};
    const Colour hotLand{176, 150, 90};
    const Colour coolLand{40, 115, 45};
    const Colour lowCloud{120, 120, 130};
    const Colour highCloud{255, 255, 255};
    Palette p;
    for (int i = 0; i < 128; ++i) {
        const double kelvin = satviews::meteosatIrTemperatureK(2.0 * i);
        Colour sea;
        Colour land;
        if (kelvin > kCloudKelvin) {
            // Example at 289 K: sea is halfway from cool to warm ((289 - 274) / 30 = 0.5), while
            // land is only 0.13 towards hot. Land stays fully cool green from 274 K up to 285 K.
            sea = mix(coolSea, warmSea, (kelvin - kCloudKelvin) / 30.0);
            land = mix(coolLand, hotLand, (kelvin - 285.0) / 30.0);
        } else {
            // Cloud tone grows linearly with cold: 242 K is halfway from grey to white, and 210 K
            // or colder is white.
            sea = land = mix(lowCloud, highCloud,
                             (kCloudKelvin - kelvin) / (kCloudKelvin - kCloudTopKelvin));
        }
        p[i] = entry(sea);
        p[128 + i] = entry(land);
    }
    for (int i : {0, 127, 128, 255})
        p[i].transition = true;
    return p;
}

Palette overlayVisible() {
    // Reflectance: dark sea and land under clear sky, cloud from a threshold up.
    const int cloudFrom = 40; // half of picture value 80
    Palette p;
    for (int i = 0; i < 128; ++i) {
        Colour sea;
        Colour land;
        // Below entry 40 (picture value 80) the sky is clear and brightness ramps from dark to
        // light; entry 20 is halfway.
        if (i < cloudFrom) {
            const double t = static_cast<double>(i) / cloudFrom;
            sea = mix({0, 10, 60}, {40, 90, 170}, t);
            land = mix({20, 70, 20}, {170, 150, 95}, t);
        } else {
            sea = land = mix({130, 130, 135}, {255, 255, 255},
                             static_cast<double>(i - cloudFrom) / (127 - cloudFrom));
        }
        p[i] = entry(sea);
        p[128 + i] = entry(land);
    }
    // Flags both ends of each half and both sides of the cloud threshold in each half.
    for (int i : {0, cloudFrom - 1, cloudFrom, 127, 128, 128 + cloudFrom - 1, 128 + cloudFrom, 255})
        p[i].transition = true;
    return p;
}

Palette grey() {
    Palette p;
    for (int i = 0; i < 256; ++i)
        p[i] = entry({double(i), double(i), double(i)});
    p[0].transition = p[255].transition = true;
    return p;
}

Palette rainbow() {
    // Black through blue, cyan, green, yellow and red to white.
    const Colour stops[] = {{0, 0, 0},     {0, 0, 255}, {0, 255, 255},  {0, 255, 0},
                            {255, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    constexpr int kStops = 7;
    Palette p;
    for (int i = 0; i < 256; ++i) {
        // x spreads 0..255 over the six gaps between stops. k is clamped so that i = 255 (x = 6)
        // takes the end of the last gap, which is white.
        const double x = i * (kStops - 1) / 255.0;
        const int k = std::min(static_cast<int>(x), kStops - 2);
        p[i] = entry(mix(stops[k], stops[k + 1], x - k));
    }
    for (int k = 0; k < kStops; ++k)
        p[std::min(255, k * 255 / (kStops - 1))].transition = true;
    return p;
}

Palette cloudTop() {
    // Grey below the enhancement, then one colour for every 10 K band of cold
    // tops, as a forecaster reads convection.
    struct Band {
        double coldestKelvin;
        Colour colour;
    };
    const Band bands[] = {{233.15, {0, 170, 255}}, {223.15, {0, 0, 230}}, {213.15, {0, 200, 0}},
                          {203.15, {255, 255, 0}}, {193.15, {255, 0, 0}}, {0.0, {255, 255, 255}}};
    Palette p;
    for (int i = 0; i < 256; ++i) {
        // Unlike the overlays, this indexes the full picture value, since these pictures carry no
        // mask bit.
        const double kelvin = satviews::meteosatIrTemperatureK(i);
        if (kelvin >= 243.15) {
            // Warmer than -30 C is grey: 310 K or warmer gives 30, and 243.15 K gives 200.
            const double g =
                30.0 + 170.0 * std::clamp((310.0 - kelvin) / (310.0 - 243.15), 0.0, 1.0);
            p[i] = entry({g, g, g});
            continue;
        }
        // Bands run from warm to cold and the first one the temperature reaches wins: 228 K is
        // dark blue, and anything from 0 K up to 193.15 K is white.
        for (const auto& band : bands) {
            if (kelvin >= band.coldestKelvin) {
                p[i] = entry(band.colour);
                break;
            }
        }
    }
    p[0].transition = p[255].transition = true;
    for (int i = 1; i < 256; ++i) {
        if (p[i].red != p[i - 1].red || p[i].green != p[i - 1].green ||
            p[i].blue != p[i - 1].blue) {
            // Only red or blue jumps of more than 2 mark a transition, so small steps between
            // neighbours go unflagged.
            if (std::abs(p[i].red - p[i - 1].red) > 2 || std::abs(p[i].blue - p[i - 1].blue) > 2)
                p[i].transition = true;
        }
    }
    return p;
}

} // namespace

std::vector<NamedPalette> buildPalettes() {
    return {{"over_ir.plt", overlayInfrared()},
            {"over_vis.plt", overlayVisible()},
            {"grey.plt", grey()},
            {"rainbow.plt", rainbow()},
            {"cloudtop.plt", cloudTop()}};
}

} // namespace mapgen
