/*
 * Keeps 256 colour entries and a colour-on flag for one picture window. reset() fills a grey ramp.
 * displayColours() packs either the entries or that ramp into 0xAARRGGBB words. bmpColours() takes
 * the bitmap list from those same words, so the bitmap always matches the screen. Equality
 * compares the flag and every field of every entry.
 */
#include "colour_table.h"

CColourTable::CColourTable() {
    reset();
}

void CColourTable::reset() {
    for (int i = 0; i < 256; ++i) {
        auto& e = m_entries[static_cast<std::size_t>(i)];
        // Entry i becomes grey at level i, so entry 128 is (128, 128, 128).
        e.red = e.green = e.blue = static_cast<std::uint8_t>(i);
        e.transition = (i == 0 || i == 255) ? 1 : 0;
    }
}

void CColourTable::setColour(int i, int red, int green, int blue) {
    // The index operator masks with 0xFF, so i = 256 sets entry 0 and i = -1 sets entry 255.
    auto& e = (*this)[i];
    // Components keep their low 8 bits, as the colour arithmetic expects.
    e.red = static_cast<std::uint8_t>(red);
    e.green = static_cast<std::uint8_t>(green);
    e.blue = static_cast<std::uint8_t>(blue);
}

DisplayColours CColourTable::displayColours() const {
    DisplayColours out;
    for (std::size_t i = 0; i < 256; ++i) {
        const auto& e = m_entries[i];
        // With colour off, the index itself is the component, so the ramp shows while the entries
        // stay untouched.
        const std::uint32_t r = m_colourOn ? e.red : static_cast<std::uint32_t>(i);
        const std::uint32_t g = m_colourOn ? e.green : static_cast<std::uint32_t>(i);
        const std::uint32_t b = m_colourOn ? e.blue : static_cast<std::uint32_t>(i);
        // For example, r = 255, g = 128 and b = 0 pack to 0xFFFF8000.
        out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return out;
}

platform::BmpColourTable CColourTable::bmpColours() const {
    platform::BmpColourTable out;
    const DisplayColours shown = displayColours();
    for (std::size_t i = 0; i < 256; ++i) {
        // Each shift followed by the narrowing cast keeps one byte of the packed word.
        out[i].red = static_cast<std::uint8_t>(shown[i] >> 16);
        out[i].green = static_cast<std::uint8_t>(shown[i] >> 8);
        out[i].blue = static_cast<std::uint8_t>(shown[i]);
        out[i].reserved = 0;
    }
    return out;
}

bool CColourTable::operator==(const CColourTable& other) const {
    if (m_colourOn != other.m_colourOn)
        return false;
    for (std::size_t i = 0; i < 256; ++i) {
        const auto& a = m_entries[i];
        const auto& b = other.m_entries[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue ||
            a.transition != b.transition)
            return false;
    }
    return true;
}
