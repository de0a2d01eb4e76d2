#pragma once
// Where a picture sits in its window: four zoom steps (half, full, double,
// fourfold), centring in a window larger than the zoomed picture, and the
// mapping from window points to picture points.

#include <array>

namespace imaging {

inline constexpr int kZoomSteps = 4;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Owned by its view on the user-interface thread.
class ViewGeometry {
public:
    ViewGeometry(int pictureWidth, int pictureHeight);

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }

    int zoom() const { return m_zoom; }
    // Clamped to 0..3.
    void setZoom(int zoom);
    int zoomedWidth() const { return zoomedWidth(m_zoom); }
    int zoomedHeight() const { return zoomedHeight(m_zoom); }
    int zoomedWidth(int zoom) const;
    int zoomedHeight(int zoom) const;

    // The margins that centre the zoomed picture in a larger window; 0 when the
    // picture is at least as wide (high) as the window.
    int leftMargin(int windowWidth) const;
    int topMargin(int windowHeight) const;

    // The picture point under a window point, with the scroll position. Rows
    // count from the top. Points left of or above the picture give negative
    // coordinates (division rounds down, so they never fold onto row or column 0).
    Point windowToPicture(Point window, Point scroll, int windowWidth, int windowHeight) const;
    bool contains(Point picture) const;
    // A picture coordinate scaled to the zoom (its left or top edge).
    int zoomX(int x) const;
    int zoomY(int y) const;

private:
    int m_width;
    int m_height;
    int m_zoom = 0;
};

// The 400 samples of a transect from one picture point to another; sample i is
// at (x0 + ((x1 - x0) i) / 400, y0 + (i (y1 - y0)) / 400).
inline constexpr int kTransectSamples = 400;
template <typename PixelFn>
std::array<int, kTransectSamples> transectSamples(Point from, Point to, PixelFn pixel) {
    std::array<int, kTransectSamples> out{};
    for (int i = 0; i < kTransectSamples; ++i)
        out[static_cast<std::size_t>(i)] = pixel(from.x + ((to.x - from.x) * i) / kTransectSamples,
                                                 from.y + (i * (to.y - from.y)) / kTransectSamples);
    return out;
}

} // namespace imaging
