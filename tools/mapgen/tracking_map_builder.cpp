/*
 * Builds the 16-colour world map for tracking and writes it as a 4-bit BMP. buildTrackingMap marks
 * land from the shares in the LandGrid, draws the borders into a separate grid, floods the land
 * between borders into regions, links regions that meet across a border, and colours them so that
 * neighbours differ. Sea becomes navy, and rows below the world stay white. alternateTrackingMap
 * shifts the world rows of a finished map sideways. encodeBmp4 writes any IndexedPicture with
 * kStandardColours as its palette, so picture values are indices into that table.
 */
#include "tracking_map_builder.h"

#include "platform/byte_io.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace mapgen {

// Picture values index this table; encodeBmp4 writes each entry as blue, green, red and a zero
// byte.
const std::array<Rgb, 16> kStandardColours = {{{0, 0, 0},
                                               {128, 0, 0},
                                               {0, 128, 0},
                                               {128, 128, 0},
                                               {0, 0, 128},
                                               {128, 0, 128},
                                               {0, 128, 128},
                                               {192, 192, 192},
                                               {128, 128, 128},
                                               {255, 0, 0},
                                               {0, 255, 0},
                                               {255, 255, 0},
                                               {0, 0, 255},
                                               {255, 0, 255},
                                               {0, 255, 255},
                                               {255, 255, 255}}};

namespace {

constexpr int kW = kTrackMapWidth;
constexpr int kH = kTrackWorldHeight;
// 317 columns per 180 degrees, with 0 degrees at column 317: pixelLon(0) is -180 and pixelLon(634)
// is 180.
constexpr double kPixelsPerDegree = 317.0 / 180.0;
// A pixel is land when this share of it is.
constexpr double kLandShare = 0.4;

// Used with x - 0.5 and x + 0.5, so it gives the west and east edges of column x.
double pixelLon(double x) {
    return (x - 317.0) / kPixelsPerDegree;
}

void drawLine(std::vector<bool>& grid, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The loop ends only when the far end is reached; points off the grid are skipped but still
    // walked.
    for (;;) {
        if (x0 >= 0 && x0 < kW && y0 >= 0 && y0 < kH)
            grid[static_cast<std::size_t>(y0) * kW + x0] = true;
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

IndexedPicture buildTrackingMap(const LandGrid& land, const std::vector<GeoLine>& borders) {
    std::vector<bool> isLand(static_cast<std::size_t>(kW) * kH, false);
    for (int y = 0; y < kH; ++y) {
        // Each row is half a degree tall: row y spans 90 - y/2 down to 90 - y/2 - 0.5, so row 180
        // covers 0 to -0.5.
        const double north = 90.0 - y / 2.0;
        for (int x = 0; x < kW; ++x) {
            const double west = pixelLon(x - 0.5);
            const double east = pixelLon(x + 0.5);
            const auto s = land.shares(north, north - 0.5, west, east);
            isLand[static_cast<std::size_t>(y) * kW + x] = s.land >= kLandShare;
        }
    }
    std::vector<bool> isBorder(isLand.size(), false);
    for (const auto& line : borders) {
        for (std::size_t i = 1; i < line.vertices.size(); ++i) {
            const auto& a = line.vertices[i - 1];
            const auto& b = line.vertices[i];
            // Columns and rows come from the floor of the scaled position, the same mapping that
            // builds the land grid, so a border lands on the pixel that contains it.
            const int xa = static_cast<int>(std::floor(317.0 + a.lonEastDeg * kPixelsPerDegree));
            const int xb = static_cast<int>(std::floor(317.0 + b.lonEastDeg * kPixelsPerDegree));
            // Two ends more than half the width apart are taken as a segment crossing 180 degrees,
            // and it is skipped so it is not drawn across the whole map.
            if (std::abs(xa - xb) > kW / 2)
                continue;
            drawLine(isBorder, xa, static_cast<int>(std::floor((90.0 - a.latDeg) * 2.0)), xb,
                     static_cast<int>(std::floor((90.0 - b.latDeg) * 2.0)));
        }
    }

    // Countries: land pixels joined without crossing a border.
    std::vector<int> region(isLand.size(), -1);
    std::vector<int> regionSize;
    std::vector<double> regionLat;
    // Flood fill over the four neighbours, wrapping east and west through the modulo but not over
    // the poles. Border pixels join no region. Each region records its pixel count and the mean
    // latitude of its pixel centres.
    for (std::size_t start = 0; start < isLand.size(); ++start) {
        if (!isLand[start] || isBorder[start] || region[start] >= 0)
            continue;
        const int id = static_cast<int>(regionSize.size());
        int size = 0;
        double latSum = 0.0;
        std::deque<std::size_t> queue{start};
        region[start] = id;
        while (!queue.empty()) {
            const std::size_t i = queue.front();
            queue.pop_front();
            ++size;
            const int x = static_cast<int>(i % kW);
            const int y = static_cast<int>(i / kW);
            latSum += 90.0 - (y + 0.5) / 2.0;
            const int nx[4] = {(x + 1) % kW, (x + kW - 1) % kW, x, x};
            const int ny[4] = {y, y, y + 1, y - 1};
            for (int k = 0; k < 4; ++k) {
                if (ny[k] < 0 || ny[k] >= kH)
                    continue;
                const std::size_t n = static_cast<std::size_t>(ny[k]) * kW + nx[k];
                if (isLand[n] && !isBorder[n] && region[n] < 0) {
                    region[n] = id;
                    queue.push_back(n);
                }
            }
        }
        regionSize.push_back(size);
        regionLat.push_back(latSum / size);
    }
    const int regions = static_cast<int>(regionSize.size());

    // Neighbours: regions that meet across a border pixel.
    std::vector<std::set<int>> neighbours(regions);
    // Each border pixel links every pair of regions found in the 5 x 5 window around it, both
    // ways. The window wraps east and west like the fill.
    for (std::size_t i = 0; i < isBorder.size(); ++i) {
        if (!isBorder[i])
            continue;
        const int x = static_cast<int>(i % kW);
        const int y = static_cast<int>(i / kW);
        std::set<int> around;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int yy = y + dy;
                if (yy < 0 || yy >= kH)
                    continue;
                const int r = region[static_cast<std::size_t>(yy) * kW + (x + dx + kW) % kW];
                if (r >= 0)
                    around.insert(r);
            }
        }
        for (int a : around)
            for (int b : around)
                if (a != b)
                    neighbours[a].insert(b);
    }

    // Colours: the ice sheets silver; the rest, largest first, the least used of
    // the colours no neighbour has.
    std::vector<int> colour(regions, -1);
    // The pixel at 72 N 40 W is row 36 and column 246. If that pixel is sea or border, its value
    // is -1, and no region matches it.
    const int greenlandRegion = region[static_cast<std::size_t>((90 - 72) * 2) * kW +
                                       static_cast<int>(317 - 40 * kPixelsPerDegree)];
    for (int r = 0; r < regions; ++r) {
        // Regions whose mean latitude lies south of 62 S are coloured silver, as is the region
        // found above.
        if (regionLat[r] < -62.0 || r == greenlandRegion)
            colour[r] = kSilver;
    }
    std::vector<int> order(regions);
    for (int r = 0; r < regions; ++r)
        order[r] = r;
    // A stable sort keeps regions of equal size in id order, so the colouring comes out the same
    // on every run.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return regionSize[a] > regionSize[b]; });
    const std::array<int, 4> palette = {kGreen, kOlive, kTeal, kPurple};
    std::map<int, int> used;
    // Greedy colouring: of the four colours that no coloured neighbour has, take the one used
    // least so far; ties go to the earlier colour in the palette because of the strict <.
    // std::map's operator[] starts every count at 0. When all four are taken, the region becomes
    // silver.
    for (int r : order) {
        if (colour[r] >= 0)
            continue;
        int best = -1;
        for (int c : palette) {
            bool taken = false;
            for (int n : neighbours[r])
                taken = taken || colour[n] == c;
            if (!taken && (best < 0 || used[c] < used[best]))
                best = c;
        }
        colour[r] = best >= 0 ? best : kSilver;
        ++used[colour[r]];
    }

    // The picture has kTrackMapHeight rows but only the first kTrackWorldHeight are filled below,
    // so the rows beneath keep kWhite.
    IndexedPicture picture{
        kW, kTrackMapHeight,
        std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kTrackMapHeight, kWhite)};
    for (std::size_t i = 0; i < isLand.size(); ++i) {
        if (!isLand[i]) {
            picture.pixels[i] = kNavy;
            continue;
        }
        // A land pixel without a region is a border pixel.
        if (region[i] >= 0) {
            picture.pixels[i] = static_cast<std::uint8_t>(colour[region[i]]);
            continue;
        }
        // A border pixel takes the colour of a country beside it.
        const int x = static_cast<int>(i % kW);
        const int y = static_cast<int>(i / kW);
        int found = -1;
        // Searches squares of half-width 1, 2 and 3 around the pixel and takes the first region
        // met in scan order; with none within 3 pixels, the pixel becomes green.
        for (int d = 1; d <= 3 && found < 0; ++d) {
            for (int dy = -d; dy <= d && found < 0; ++dy) {
                for (int dx = -d; dx <= d && found < 0; ++dx) {
                    const int yy = y + dy;
                    if (yy < 0 || yy >= kH)
                        continue;
                    const int r = region[static_cast<std::size_t>(yy) * kW + (x + dx + kW) % kW];
                    if (r >= 0)
                        found = colour[r];
                }
            }
        }
        picture.pixels[i] = static_cast<std::uint8_t>(found >= 0 ? found : kGreen);
    }
    return picture;
}

// Only the world rows are moved; the rows below are copied unchanged from normal.
IndexedPicture alternateTrackingMap(const IndexedPicture& normal) {
    // Normal column 317 (0 degrees) becomes column 47.
    IndexedPicture alt = normal;
    for (int y = 0; y < kTrackWorldHeight; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Column x takes normal column (x + 270) % kW; x = 47 reads column 317, which is 0
            // degrees.
            alt.pixels[static_cast<std::size_t>(y) * kW + x] =
                normal.pixels[static_cast<std::size_t>(y) * kW + (x + 270) % kW];
        }
    }
    return alt;
}

std::vector<std::uint8_t> encodeBmp4(const IndexedPicture& picture) {
    // Pixels are packed two to a byte and each row is padded to a multiple of 4 bytes: width 634
    // gives 317 bytes, padded to 320.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(picture.width) + 1) / 2 + 3) & ~3u;
    // 14-byte file header, 40-byte info header and 16 palette entries of 4 bytes, which makes 118.
    const std::uint32_t pixelOffset = 14 + 40 + 16 * 4;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(picture.height);
    platform::ByteWriter w;
    w.writeU8('B');
    w.writeU8('M');
    w.writeU32le(pixelOffset + imageSize);
    w.writeU16le(0);
    w.writeU16le(0);
    w.writeU32le(pixelOffset);
    w.writeU32le(40);
    w.writeI32le(picture.width);
    w.writeI32le(picture.height);
    w.writeU16le(1);
    w.writeU16le(4);
    w.writeU32le(0);
    w.writeU32le(imageSize);
    w.writeI32le(2834);
    w.writeI32le(2834);
    w.writeU32le(16);
    w.writeU32le(16);
    for (const auto& c : kStandardColours) {
        w.writeU8(c.blue);
        w.writeU8(c.green);
        w.writeU8(c.red);
        w.writeU8(0);
    }
    // A positive height means bottom-up rows, so the last picture row is written first.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < picture.width; ++x) {
            // Masking keeps each value to one nibble; the even pixel of each pair goes in the high
            // nibble, as nibble() in the tests reads it.
            const std::uint8_t v =
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 15;
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
        }
        w.writeBytes(row);
    }
    return w.take();
}

} // namespace mapgen
