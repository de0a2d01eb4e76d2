#pragma once
// Command numbers of the picture windows' own menus. Numbers the whole program
// shares (zoom, invert, overlays, modes, contrast, auto limits) are in
// platform/halvex_commands.h; these are the ones only picture windows send.

namespace imaging::cmd {

// Colour menu
inline constexpr int kLoadPalette = 32940;
inline constexpr int kLoadDefaultPalette = 32941;
inline constexpr int kSavePalette = 32942;
inline constexpr int kColourOn = 32943;
inline constexpr int kSetColours = 32944;
inline constexpr int kAutoSet = 32945;
inline constexpr int kEqualize = 32946;

// View menu
inline constexpr int kThreeD = 32947;
inline constexpr int kImageInfo = 32948;
inline constexpr int kShowBoundaries = 32949;
inline constexpr int kTemperatureSlice = 32950;
inline constexpr int kZoomToCursor = 32951;

// Process menu
inline constexpr int kSmooth = 32952;
inline constexpr int kEdgeEnhance = 32953;
inline constexpr int kMedianFilter = 32954;

} // namespace imaging::cmd
