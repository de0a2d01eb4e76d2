#pragma once
// The tracking windows' pictures: for each of the 20 window slots its own copy of
// the world map (which carries the user-location mark and the ground tracks
// painted so far) and its rise and set state, and the canvas on which each
// picture is put together before it goes to the window, an image or a printer.
//
// Used from the hosts' user-interface thread, under the library's lock. Texts
// need a QGuiApplication (for the fonts); without one the picture is drawn
// without them.

#include "skorval/orbit_library.h"
#include "skorval/track_layout.h"

#include <QFont>
#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;

namespace skorval {

class TrackRenderer {
public:
    explicit TrackRenderer(OrbitLibrary& library);

    // The renderer of the library's own instance.
    static TrackRenderer& instance();

    // A free window slot with a fresh map (normal, or alternate with 0x10) and the
    // user location marked on it, or -1 when all 20 are in use.
    int openWindow(std::uint32_t displayFlags);
    bool closeWindow(int windowSlot);
    // A fresh map for the slot, which drops its ground tracks; no track then joins
    // across the reload in any window.
    void reloadMap(int windowSlot, std::uint32_t displayFlags);

    // Brings the bodies to time, paints the ground track on the slot's map, puts
    // the picture together on the canvas, rings the rise and set beeps, and draws
    // it with the painter: unscaled and centred in rect for a screen, scaled to
    // fit rect at the page's corner with the date and time for a printer (0x20).
    void draw(int windowSlot, std::uint32_t displayFlags, QPainter& painter, std::int64_t time,
              const int satelliteSlots[kSummaryColumns], const QRect& rect);
    // The same up to the canvas, without output. False when the slot is not open.
    bool compose(int windowSlot, std::uint32_t displayFlags, std::int64_t time,
                 const int satelliteSlots[kSummaryColumns]);

    const QImage& canvas() const { return m_canvas; }
    // The slot's map with its mark and tracks, or null when the slot is not open.
    const QImage* windowMap(int windowSlot) const;

    // The map images as read from the station directory (TRACKMAP.BMP and
    // TRACKALT.BMP); a plain sea-and-summary picture stands in for a missing one.
    static QImage loadMap(bool alternate);

private:
    struct WindowSlot {
        QImage map;
        bool alternate = false;
        std::array<BeepState, kSummaryColumns> beeps{};
    };

    void freshMap(WindowSlot& slot, std::uint32_t displayFlags);
    void paintGroundTracks(WindowSlot& slot, const int satelliteSlots[kSummaryColumns]);
    void paintSummary(QPainter& painter, WindowSlot& slot, std::uint32_t displayFlags,
                      std::int64_t time, const int satelliteSlots[kSummaryColumns]);
    void paintMapMarks(QPainter& painter, const WindowSlot& slot, std::uint32_t displayFlags,
                       const int satelliteSlots[kSummaryColumns]);
    void paintFootprints(QPainter& painter, const WindowSlot& slot,
                         const int satelliteSlots[kSummaryColumns]);
    void output(QPainter& painter, std::uint32_t displayFlags, std::int64_t time,
                const QRect& rect);
    void ensureFonts();

    OrbitLibrary& m_library;
    std::array<std::optional<WindowSlot>, kWindowSlotCount> m_slots;
    QImage m_canvas;
    std::optional<QImage> m_maps[2];
    bool m_fontsReady = false;
    QFont m_normalFont;
    QFont m_boldFont;
    QFont m_labelFont;
};

} // namespace skorval
