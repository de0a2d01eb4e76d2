#pragma once
// What a radiometer sees, as the synthesisers ask for it: one row at a time, at
// whatever resolution the broadcast format needs (840 pixels for a WEFAX line,
// 909 for an APT channel, 2250 for a Meteor line). Rows run from the top of the
// picture (north for every polar pass and every geostationary sector) to the
// bottom, columns from west to east. The synthesisers turn this into broadcast
// order themselves (Meteosat bottom-up and right to left, ascending passes
// rotated), so a source never needs to know the satellite.
//
// Sources are immutable after construction and may be shared between threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace synth {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Fills out with row y (0 = top) of a picture rows high, scaled to out.size()
    // columns. Values are brightness 0 (black) to 255 (white).
    virtual void renderRow(int y, int rows, std::span<std::uint8_t> out) const = 0;
};

// A plain test chart that shows orientation at a glance: a white block in the top
// left corner, a black block in the bottom right, a grey ramp across the top, an
// eight-step wedge, a grid and a ring. The variant shifts the background and the
// grid so that two channels or two pictures are told apart by eye.
class TestChart : public PictureSource {
public:
    explicit TestChart(int variant = 0) : m_variant(variant) {}
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;

private:
    int m_variant;
};

// One grey value everywhere (decoder tests, level checks).
class FlatPicture : public PictureSource {
public:
    explicit FlatPicture(std::uint8_t value) : m_value(value) {}
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;

private:
    std::uint8_t m_value;
};

// A scene of known brightness temperatures: equal bands from west to east, one
// per temperature (one band is a flat field), each painted with the grey value the
// channel's radiometer gives that temperature.
class TemperatureBands : public PictureSource {
public:
    using GreyOfKelvin = std::function<int(double kelvin)>;
    TemperatureBands(std::vector<double> kelvins, GreyOfKelvin greyOf);
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;
    const std::vector<double>& kelvins() const { return m_kelvins; }

private:
    std::vector<double> m_kelvins;
    std::vector<std::uint8_t> m_greys;
};

// The temperatures of "temp:K[,K...]" (kelvin, 150 to 350), nothing when the text
// is not one.
std::optional<std::vector<double>> parseTemperatureScene(const std::string& text);

// A raster held in memory, top row first, resampled bilinearly to the requested
// size. This is how pictures rendered from product data plug in.
class RasterPicture : public PictureSource {
public:
    // pixels.size() must be width * height; a mismatch gives a black picture.
    RasterPicture(int width, int height, std::vector<std::uint8_t> pixels);
    void renderRow(int y, int rows, std::span<std::uint8_t> out) const override;
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

// The default content when a description names no source.
std::shared_ptr<const PictureSource> defaultChart(int variant = 0);

// A binary PGM file (P5, maxval 255 or less), the simplest way to hand a rendered
// picture to the simulator; nothing when the file cannot be read or is not one.
std::shared_ptr<const PictureSource> loadPgmPicture(const std::string& path);

} // namespace synth
