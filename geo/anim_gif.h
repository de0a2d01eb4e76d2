#pragma once
// Animated GIF export of a sequence: the 800 x 800 frame area of each frame,
// oldest first, in the sequence's colours, looping for ever.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace anim {

inline constexpr int kFrameArea = 800;

// The first column of the frame area: GOES pictures carry their earth disc
// 40 columns further right.
int frameAreaLeft(int satelliteType);

struct GifExport {
    // Frames bottom line first (840 x 800); null entries (missing files) are
    // left out.
    std::vector<const std::vector<std::uint8_t>*> frames;
    int satelliteType = 0;
    // 0xAARRGGBB per pixel value.
    std::array<std::uint32_t, 256> colours{};
    unsigned delayMs = 250;
};

// The whole file is built in memory and replaces path only once complete.
// Returns the number of frames written, or -1 with error set.
int writeAnimatedGif(const QString& path, const GifExport& what, QString* error = nullptr);

} // namespace anim
