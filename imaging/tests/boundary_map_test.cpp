/*
 * Checks three things about the boundary map. First, decoding of 8-byte records in which each
 * coordinate is a little-endian signed 16-bit value. Second, the choice of scale and origin from a
 * picture name. Third, the projection step, which keeps a segment when either end falls in the
 * picture.
 */
#include "imaging/boundary_map.h"

#include <gtest/gtest.h>

using namespace imaging;

TEST(BoundaryMap, RecordsAreCappedAndPartialOnesDropped) {
    // 3000 zeroed records plus 5 spare bytes. The decoded count equals the cap, and the spare
    // bytes form no record.
    std::vector<std::uint8_t> bytes(8 * 3000 + 5, 0);
    bytes[0] = 0xFF; // xa = -1
    bytes[1] = 0xFF;
    // Offset 6 holds yb, the fourth field of the first record.
    bytes[6] = 0x10; // yb = 16
    auto segments = decodeBoundaryMap(bytes);
    ASSERT_EQ(segments.size(), kMaxBoundarySegments);
    EXPECT_EQ(segments[0].xa, -1);
    EXPECT_EQ(segments[0].yb, 16);
    // 23 bytes hold two whole records and 7 spare bytes, so exactly two are decoded.
    EXPECT_EQ(decodeBoundaryMap(std::span(bytes).first(8 * 2 + 7)).size(), 2u);
    setBoundarySegments(std::vector<MapSegment>(5000));
    EXPECT_EQ(boundarySegments().size(), kMaxBoundarySegments);
    // The stored segments are shared, so they are cleared for later tests.
    setBoundarySegments({});
}

TEST(BoundaryMap, OriginsFromThePictureName) {
    using S = BoundaryProjection::Scale;
    struct Case {
        const char* name;
        bool on;
        S scale;
        int x, y;
    };
    // The name picks the scale and origin. Text after a space does not stop a match, while names
    // with no sector digit, such as DX, and the empty name give no projection.
    const Case cases[] = {
        {"C02", true, S::Closeup, 1700, 130}, {"C03 1200", true, S::Closeup, 2500, 130},
        {"CTH", false, S::Sector, 0, 0},      {"LZ", false, S::Sector, 0, 0},
        {"GMSS", false, S::Sector, 0, 0},     {"D1", true, S::Sector, 50, 50},
        {"C2", true, S::Sector, 850, 50},     {"E6", true, S::Sector, 1650, 850},
        {"D9", true, S::Sector, 1650, 1650},  {"DTOT", true, S::Full, 0, 0},
        {"DX", false, S::Sector, 0, 0},       {"", false, S::Sector, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = boundaryProjection(c.name);
        ASSERT_EQ(p.has_value(), c.on);
        if (c.on) {
            EXPECT_EQ(p->scale, c.scale);
            EXPECT_EQ(p->originX, c.x);
            EXPECT_EQ(p->originY, c.y);
        }
    }
}

TEST(BoundaryMap, ProjectionKeepsSegmentsTouchingThePicture) {
    // Sector D1: x = 1250 - 2415 m / 12800 - 50.
    const std::vector<MapSegment> map = {
        {0, 0, 12800, 12800},     // (1200, 1203) to (-1215, -1212): neither end inside
        {5300, 5300, 5400, 5400}, // (200, 203) to (182, 185): inside
        {-20000, 0, 5300, 5300},  // one end inside is enough
    };
    const auto out = projectBoundaries(map, *boundaryProjection("D1"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].x0, 1250 - (2415 * 5300) / 12800 - 50);
    EXPECT_EQ(out[0].y0, 1253 - (2415 * 5300) / 12800 - 50);
    // The third segment ends where the second begins, so their projected points agree. The output
    // also keeps the input order of the segments it retains.
    EXPECT_EQ(out[1].x1, out[0].x0);
}
