#pragma once
// The colour table of one picture window: pixel value v is shown in the colour
// of entry v. Entries flagged as transition points were set explicitly; the
// entries between them are derived from them (interpolated or filled).

#include "platform/bmp_writer.h"

#include <array>
#include <cstdint>

struct ColourEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // Kept as read from a palette file (any byte); non-zero marks a transition.
    int transition = 0;

    bool isTransition() const { return transition != 0; }
};

// 0xAARRGGBB, the layout of a QRgb, so the drawing side takes it as it is.
using DisplayColours = std::array<std::uint32_t, 256>;

// Owned by its view on the user-interface thread.
class CColourTable {
public:
    // A new table is the grey reset state with colour off.
    CColourTable();

    // Grey: entry 0 black and 255 white, both flagged; 1..254 grey, unflagged.
    // The colour-on flag is left alone.
    void reset();

    bool colourOn() const { return m_colourOn; }
    void setColourOn(bool on) { m_colourOn = on; }

    ColourEntry& operator[](int i) { return m_entries[static_cast<std::size_t>(i & 0xFF)]; }
    const ColourEntry& operator[](int i) const {
        return m_entries[static_cast<std::size_t>(i & 0xFF)];
    }
    void setColour(int i, int red, int green, int blue);
    std::array<ColourEntry, 256>& entries() { return m_entries; }
    const std::array<ColourEntry, 256>& entries() const { return m_entries; }

    // What the display shows: the entries with colour on, the grey ramp with
    // colour off. The bitmap colour list is derived from the same values, so the
    // two can never disagree.
    DisplayColours displayColours() const;
    platform::BmpColourTable bmpColours() const;

    bool operator==(const CColourTable& other) const;

private:
    std::array<ColourEntry, 256> m_entries;
    bool m_colourOn = false;
};
