#pragma once
// A geostationary picture in memory: 840 x 800 unsigned bytes with its name,
// title, satellite type and overlay flag, and the histograms that the colour,
// filter and temperature code work from. A polar section is the same picture
// 1040 pixels wide; a radiofax chart is a grey picture of its own width and
// height.
//
// Rows are stored bottom-up, as the decoder fills them: buffer row 0 is the
// bottom line of the picture, buffer row 799 the top. "Picture row" y counts
// from the top, so picture row y is buffer row height - 1 - y.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace geodoc {

inline constexpr int kPictureWidth = 840;
inline constexpr int kPictureHeight = 800;
inline constexpr std::size_t kPictureBytes =
    static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

// Satellite type codes carried by geostationary pictures.
inline constexpr int kMeteosat = 0;
inline constexpr int kGoes = 1;
inline constexpr int kGms = 2;
// A radiofax chart: from no satellite, so no sector boundaries, channel
// palettes or temperatures belong to it.
inline constexpr int kRadiofaxChart = 6;

using Histogram = std::array<std::uint32_t, 256>;

// Owned by whichever thread made it; the document's copy lives on the
// user-interface thread.
class GeoPicture {
public:
    // Sizes below one become one.
    explicit GeoPicture(int width = kPictureWidth, int height = kPictureHeight);

    int width() const { return m_width; }
    int height() const { return m_height; }

    std::uint8_t* bits() { return m_pixels.data(); }
    const std::uint8_t* bits() const { return m_pixels.data(); }
    std::span<std::uint8_t> pixels() { return m_pixels; }
    std::span<const std::uint8_t> pixels() const { return m_pixels; }
    // One line of the buffer, counted bottom-up.
    std::span<std::uint8_t> bufferRow(int row);
    std::span<const std::uint8_t> bufferRow(int row) const;
    void clearPixels();

    // The pixel at column x of picture row y (counted from the top); 0 outside.
    int pixel(int x, int y) const;

    const std::string& name() const { return m_name; }
    const std::string& title() const { return m_title; }
    int overlayFlag() const { return m_overlayFlag; }
    int satelliteType() const { return m_satelliteType; }
    // Names keep at most 79 characters and titles 39, as their file fields do.
    void setName(const std::string& name);
    void setTitle(const std::string& title);
    void setOverlayFlag(int flag) { m_overlayFlag = static_cast<std::int16_t>(flag); }
    void setSatelliteType(int type) { m_satelliteType = static_cast<std::int16_t>(type); }
    // What the reception window learns from a decoded header.
    void setPictureInfo(const std::string& name, int overlayFlag, int satelliteType,
                        const std::string& title);

    // --- histograms -----------------------------------------------------------
    // The area histogram while the area flag is set, else the whole picture's.
    const Histogram& histogram() const;
    std::uint32_t pixelCount() const;
    // Counts every pixel and clears the area flag.
    void makeHistogram();
    // Counts the rectangle between two picture points (rows counted from the
    // top, either order, clamped to the picture). Equal x values take the whole
    // width and equal y values all the lines. Sets the area flag.
    void makeAreaHistogram(int x0, int y0, int x1, int y1);
    void setAreaFlag(bool on) { m_areaFlag = on; }
    bool areaFlag() const { return m_areaFlag; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    std::string m_name;
    std::string m_title;
    std::int16_t m_overlayFlag = 0;
    std::int16_t m_satelliteType = kMeteosat;
    Histogram m_histogram{};
    Histogram m_areaHistogram{};
    std::uint32_t m_areaPixelCount = 0;
    bool m_areaFlag = false;
};

} // namespace geodoc
