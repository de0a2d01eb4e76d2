/*
 * Holds one picture's bytes in a bottom-up buffer, with a name, title and two histograms.
 * histogram() and pixelCount() answer for the whole picture or for an area, chosen by the area
 * flag. makeHistogram clears that flag and makeAreaHistogram sets it, so the last of the two calls
 * decides what is returned.
 */
#include "geo_picture.h"

#include <algorithm>

namespace geodoc {

namespace {

constexpr std::size_t kMaxNameLength = 79;
constexpr std::size_t kMaxTitleLength = 39;

} // namespace

// The buffer starts all zero, width times height bytes.
GeoPicture::GeoPicture(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0) {}

// row must be in 0..height-1; the span covers exactly width bytes.
std::span<std::uint8_t> GeoPicture::bufferRow(int row) {
    return std::span<std::uint8_t>(m_pixels).subspan(static_cast<std::size_t>(row) *
                                                         static_cast<std::size_t>(m_width),
                                                     static_cast<std::size_t>(m_width));
}

std::span<const std::uint8_t> GeoPicture::bufferRow(int row) const {
    return std::span<const std::uint8_t>(m_pixels).subspan(static_cast<std::size_t>(row) *
                                                               static_cast<std::size_t>(m_width),
                                                           static_cast<std::size_t>(m_width));
}

void GeoPicture::clearPixels() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0);
}

int GeoPicture::pixel(int x, int y) const {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return 0;
    // Picture rows count from the top: with height 800, y = 0 reads buffer row 799.
    return m_pixels[static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_width) +
                    static_cast<std::size_t>(x)];
}

void GeoPicture::setName(const std::string& name) {
    // Cut at the first NUL or at 79 characters, whichever comes first; with no NUL, find gives
    // npos and the limit applies.
    m_name = name.substr(0, std::min(name.find('\0'), kMaxNameLength));
}

void GeoPicture::setTitle(const std::string& title) {
    m_title = title.substr(0, std::min(title.find('\0'), kMaxTitleLength));
}

void GeoPicture::setPictureInfo(const std::string& name, int overlayFlag, int satelliteType,
                                const std::string& title) {
    setName(name);
    setOverlayFlag(overlayFlag);
    setSatelliteType(satelliteType);
    setTitle(title);
}

const Histogram& GeoPicture::histogram() const {
    return m_areaFlag ? m_areaHistogram : m_histogram;
}

std::uint32_t GeoPicture::pixelCount() const {
    return m_areaFlag ? m_areaPixelCount : static_cast<std::uint32_t>(m_pixels.size());
}

void GeoPicture::makeHistogram() {
    m_histogram.fill(0);
    for (std::uint8_t v : m_pixels)
        ++m_histogram[v];
    m_areaFlag = false;
}

void GeoPicture::makeAreaHistogram(int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, m_width - 1);
    x1 = std::clamp(x1, 0, m_width - 1);
    y0 = std::clamp(y0, 0, m_height - 1);
    y1 = std::clamp(y1, 0, m_height - 1);
    // Equal ends widen to the whole extent: (10,5)-(10,50) on an 840-wide picture counts columns
    // 0..839 of rows 5..50.
    if (x0 == x1) {
        x0 = 0;
        x1 = m_width - 1;
    }
    if (y0 == y1) {
        y0 = 0;
        y1 = m_height - 1;
    }
    const int left = std::min(x0, x1);
    const int right = std::max(x0, x1);
    const int top = std::min(y0, y1);
    const int bottom = std::max(y0, y1);

    m_areaHistogram.fill(0);
    for (int y = top; y <= bottom; ++y) {
        // The area is given in picture rows, so each is turned into its buffer row.
        const auto row = bufferRow(m_height - 1 - y);
        for (int x = left; x <= right; ++x)
            ++m_areaHistogram[row[static_cast<std::size_t>(x)]];
    }
    // For the example above, 46 rows of 840 give 38640.
    m_areaPixelCount = static_cast<std::uint32_t>((bottom - top + 1) * (right - left + 1));
    m_areaFlag = true;
}

} // namespace geodoc
