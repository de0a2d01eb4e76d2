/*
 * Paints a view's land mask pixel by pixel: each pixel in a column the view holds is projected to
 * the ground, and the pixel is set when the land grid shows land there.
 */
#include "mask_builder.h"

namespace mapgen {

OrlMask renderMask(const satviews::PictureProjection& view, const LandGrid& land) {
    OrlMask mask;
    for (int line = 0; line < kMaskHeight; ++line) {
        for (int column = 0; column < kMaskWidth; ++column) {
            // Columns the view does not hold stay clear without being projected.
            if (!view.holdsColumn(column))
                continue;
            const auto ground =
                view.fromPicture({static_cast<double>(column), static_cast<double>(line)});
            // An empty ground point (a pixel that hits no ground) and lake or ocean cells all
            // leave the bit clear.
            if (ground && land.isLand(ground->latDeg, ground->lonEastDeg))
                mask.set(column, line, true);
        }
    }
    return mask;
}

} // namespace mapgen
