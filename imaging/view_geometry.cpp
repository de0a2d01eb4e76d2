/*
 * Maps between a picture and the window that shows it at one of four zoom steps, centring the
 * zoomed picture when the window is larger; windowToPicture combines scroll, margin and zoom, and
 * zoomX and zoomY scale single coordinates the other way.
 */
#include "view_geometry.h"

#include <algorithm>

namespace imaging {

namespace {

// Rounds the quotient down rather than toward zero: -7/2 gives q = -3 with remainder -1, the signs
// differ, so the result is -4.
int floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

} // namespace

ViewGeometry::ViewGeometry(int pictureWidth, int pictureHeight)
    : m_width(pictureWidth), m_height(pictureHeight) {}

void ViewGeometry::setZoom(int zoom) {
    m_zoom = std::clamp(zoom, 0, kZoomSteps - 1);
}

// Half size, full size, double and fourfold.
int ViewGeometry::zoomedWidth(int zoom) const {
    // The shift doubles the size once per step and the division halves it, so width 100 gives 50,
    // 100, 200 and 400.
    return (m_width << std::clamp(zoom, 0, kZoomSteps - 1)) / 2;
}

int ViewGeometry::zoomedHeight(int zoom) const {
    return (m_height << std::clamp(zoom, 0, kZoomSteps - 1)) / 2;
}

int ViewGeometry::leftMargin(int windowWidth) const {
    return std::max(0, (windowWidth - zoomedWidth()) / 2);
}

int ViewGeometry::topMargin(int windowHeight) const {
    return std::max(0, (windowHeight - zoomedHeight()) / 2);
}

Point ViewGeometry::windowToPicture(Point window, Point scroll, int windowWidth,
                                    int windowHeight) const {
    const long long dx = window.x + scroll.x - leftMargin(windowWidth);
    const long long dy = window.y + scroll.y - topMargin(windowHeight);
    // Width 100 shown at 200 in a 400-wide window: the margin is 100, window x 50 gives dx -50,
    // and the column is -25.
    return {floorDiv(m_width * dx, zoomedWidth()), floorDiv(m_height * dy, zoomedHeight())};
}

bool ViewGeometry::contains(Point p) const {
    return p.x >= 0 && p.x < m_width && p.y >= 0 && p.y < m_height;
}

int ViewGeometry::zoomX(int x) const {
    return static_cast<int>((static_cast<long long>(x) * zoomedWidth()) / m_width);
}

int ViewGeometry::zoomY(int y) const {
    return static_cast<int>((static_cast<long long>(y) * zoomedHeight()) / m_height);
}

} // namespace imaging
