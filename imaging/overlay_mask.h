#pragma once
// Land masks (.ORL) and their burning into geostationary pictures.
//
// The file is a run-length code of an 840 x 800 bit mask, one bit per pixel,
// 105 bytes a line, most significant bit first, top line of the picture first.
// Each byte of the file is one run: bit 7 the bit value, bits 0-6 the run
// length, where 0 stands for 256. Runs carry on across line ends.
//
// While a mask is burnt in, every pixel holds (land bit << 7) | (value >> 1):
// the picture keeps its top 7 bits and bit 7 tells land from sea, so one
// palette can colour land and sea differently.

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imaging {

inline constexpr int kMaskWidth = 840;
inline constexpr int kMaskLines = 800;
inline constexpr int kMaskBytesPerLine = kMaskWidth / 8;
inline constexpr std::size_t kMaskBytes = static_cast<std::size_t>(kMaskBytesPerLine) * kMaskLines;

// Owned by whoever loaded it; read-only once loaded.
class OverlayMask {
public:
    OverlayMask();

    // Decodes the runs into a cleared mask. Runs past the 672,000th bit are
    // dropped: the mask never grows beyond its picture.
    void decode(std::span<const std::uint8_t> runs);
    // A full path is opened directly, a bare name in the station directory.
    // False when the file does not open; the mask is then all sea.
    bool load(const QString& name);
    bool isLoaded() const { return m_loaded; }

    // Bit of pixel x on mask line y, counted from the top.
    int bit(int x, int line) const;
    const std::vector<std::uint8_t>& bytes() const { return m_bits; }

    // Burns the mask's line into one picture row of 840 bytes.
    void burnRow(std::span<std::uint8_t> row, int lineFromTop) const;
    // Burns the whole picture, held bottom-up (buffer row 0 is mask line 799).
    void burnPicture(std::span<std::uint8_t> pixelsBottomUp) const;

private:
    std::vector<std::uint8_t> m_bits;
    bool m_loaded = false;
};

// Undoes a burnt-in mask: each pixel becomes (pixel & 0x7F) << 1. The bit lost
// when burning in does not come back.
void removeOverlay(std::span<std::uint8_t> pixels);

// The mask a picture of this name and satellite type is drawn for, or an empty
// string when there is none.
std::string defaultOverlayName(const std::string& pictureName, int satelliteType);

} // namespace imaging
