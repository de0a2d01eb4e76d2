// The exported C functions. Each one catches everything at the boundary and turns
// bad slot arguments into its neutral result, so that no host mistake reaches
// memory and no exception reaches a host.

#include "skorval/include/skorval.h"

#include "dialog_user_interface.h"
#include "skorval/database_actions.h"
#include "skorval/day_number.h"
#include "skorval/orbit_library.h"
#include "track_renderer.h"

#include <QPainter>

#include <cstring>

using skorval::OrbitLibrary;
using skorval::TrackRenderer;

namespace {

// Returns the body's result, or neutral if the body throws anything; with noexcept, no exception
// leaves through an exported function. neutral is evaluated by the caller before the body runs.
template <typename Result, typename Body> Result guarded(Result neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return neutral;
    }
}

// The same for calls without a result: any exception is swallowed and the call just has no further
// effect.
template <typename Body> void guardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// Satellite slots run from 0 to kSlotCount - 1; callers check this before any library call, so an
// out-of-range index never reaches the library.
bool validSatelliteSlot(int slot) {
    return slot >= 0 && slot < skorval::kSlotCount;
}

} // namespace

extern "C" {

int SkorvalInitializeWindow(uint32_t displayFlags) {
    // The new window slot, or -1 when none is opened or anything throws.
    return guarded(-1, [=] { return TrackRenderer::instance().openWindow(displayFlags); });
}

int SkorvalCloseWindow(int windowSlot) {
    // A successful close returns the same slot number; -1 otherwise.
    return guarded(
        -1, [=] { return TrackRenderer::instance().closeWindow(windowSlot) ? windowSlot : -1; });
}

void SkorvalDrawTrackWindow(int windowSlot, uint32_t displayFlags, SkorvalSurface* target,
                            uint32_t time, const int satelliteSlots[6], const SkorvalRect* rect) {
    // Without the six satellite slots nothing is composed at all, so positions and tracks do not
    // advance on this call.
    if (satelliteSlots == nullptr)
        return;
    guardedVoid([=] {
        TrackRenderer& renderer = TrackRenderer::instance();
        // The host's rectangle is given by its edges and turned into a width and height; without
        // one the whole map size is used.
        const QRect area = rect != nullptr ? QRect(rect->left, rect->top, rect->right - rect->left,
                                                   rect->bottom - rect->top)
                                           : QRect(0, 0, skorval::kMapWidth, skorval::kMapHeight);
        // A host painter takes precedence over a pixel buffer; save and restore return its state
        // to the host unchanged.
        if (target != nullptr && target->painter != nullptr) {
            QPainter& painter = *static_cast<QPainter*>(target->painter);
            painter.save();
            renderer.draw(windowSlot, displayFlags, painter, time, satelliteSlots, area);
            painter.restore();
            return;
        }
        // A raw buffer is used only if each line holds at least 4 bytes per pixel, as Format_RGB32
        // needs: a width of 640 needs bytesPerLine of 2560 or more. The QImage draws straight into
        // the host's memory.
        if (target != nullptr && target->bits != nullptr && target->width > 0 &&
            target->height > 0 && target->bytesPerLine >= 4 * target->width) {
            QImage image(target->bits, target->width, target->height, target->bytesPerLine,
                         QImage::Format_RGB32);
            QPainter painter(&image);
            renderer.draw(windowSlot, displayFlags, painter, time, satelliteSlots, area);
            return;
        }
        // Nowhere to draw: the bodies still move and the tracks still grow.
        renderer.compose(windowSlot, displayFlags, time, satelliteSlots);
    });
}

void SkorvalReloadMap(int windowSlot, uint32_t displayFlags) {
    guardedVoid([=] { TrackRenderer::instance().reloadMap(windowSlot, displayFlags); });
}

int SkorvalGetWindowHeight(uint32_t displayFlags) {
    // Depends only on the flags, so no window needs to be open.
    return skorval::trackWindowHeight(displayFlags);
}

void SkorvalSetUserLocation(double latitudeDeg, double westLongitudeDeg) {
    guardedVoid([=] { OrbitLibrary::instance().setUserLocation(latitudeDeg, westLongitudeDeg); });
}

void SkorvalNewTime(void) {
    guardedVoid([] { OrbitLibrary::instance().recompute(); });
}

void SkorvalSetSlip(int slip) {
    // Any non-zero value turns slip on.
    guardedVoid([=] { OrbitLibrary::instance().setSlip(slip != 0); });
}

int SkorvalGetSatIndex(const char* name) {
    if (name == nullptr)
        return -1;
    // -1 for a null name or a failure; otherwise whatever index returns.
    return guarded(-1, [=] { return OrbitLibrary::instance().database().index(name); });
}

SatElements SkorvalGetSatData(const char* name) {
    return guarded(skorval::sunRecord(), [=] {
        // A null name falls back to "SUN", and any failure returns sunRecord(), so the caller
        // always gets a record.
        return OrbitLibrary::instance().database().data(name != nullptr ? name : "SUN");
    });
}

// Returns 1 after writing the chosen name into the buffer, or 0 for a null buffer, no choice or a
// failure, in which case the buffer is not written.
int SkorvalSelectSatellite(char* nameBuffer, int leaveOutSun) {
    if (nameBuffer == nullptr)
        return 0;
    return guarded(0, [=] {
        const std::vector<std::string> entries =
            OrbitLibrary::instance().database().selectionEntries(leaveOutSun != 0);
        const auto chosen = skorval::activeUserInterface().selectSatellite(entries);
        // Also rejects an index outside the list, so entries[*chosen] stays in range.
        if (!chosen || *chosen >= entries.size())
            return 0;
        // Names hold at most 9 characters, so callers' 10 bytes always suffice.
        const std::string& name = entries[*chosen];
        const std::size_t length = std::min<std::size_t>(name.size(), 9);
        std::memcpy(nameBuffer, name.data(), length);
        // length is at most 9, so the terminator is written at index 9 at most.
        nameBuffer[length] = '\0';
        return 1;
    });
}

int SkorvalUpdateElements(uint32_t updateFlags) {
    return guarded(0, [=] {
        return skorval::updateElementsAction(OrbitLibrary::instance(),
                                             skorval::activeUserInterface(), updateFlags);
    });
}

void SkorvalAddSatellite(void) {
    guardedVoid([] {
        skorval::addSatelliteAction(OrbitLibrary::instance(), skorval::activeUserInterface());
    });
}

int SkorvalDelSatellite(void) {
    // Whatever deleteSatelliteAction returns is passed on, or 0 if it throws.
    return guarded(0, [] {
        return skorval::deleteSatelliteAction(OrbitLibrary::instance(),
                                              skorval::activeUserInterface());
    });
}

void SkorvalExportElements(int amsat) {
    guardedVoid([=] {
        // Any non-zero amsat is passed on as true.
        skorval::exportElementsAction(OrbitLibrary::instance(), skorval::activeUserInterface(),
                                      amsat != 0);
    });
}

LookAngles SkorvalGetSatPosition(int satelliteSlot, uint32_t time) {
    if (!validSatelliteSlot(satelliteSlot))
        return LookAngles{};
    return guarded(LookAngles{}, [=] {
        OrbitLibrary& library = OrbitLibrary::instance();
        // The host's calendar time is turned into a day number, and the library's stored observer
        // is used.
        return library.position(satelliteSlot, skorval::dayNumberFromCalendarTime(time),
                                library.observer());
    });
}

LookAngles SkorvalGetSatPosSys(int satelliteSlot, SkorvalSystemTime utc) {
    if (!validSatelliteSlot(satelliteSlot))
        return LookAngles{};
    return guarded(LookAngles{}, [=] {
        OrbitLibrary& library = OrbitLibrary::instance();
        // As above, but the time comes from a system-time structure.
        return library.position(satelliteSlot, skorval::dayNumberFromSystemTime(utc),
                                library.observer());
    });
}

LookAngles SkorvalGetSatPosLoc(int satelliteSlot, double latitudeDeg, double westLongitudeDeg,
                               SkorvalSystemTime utc) {
    if (!validSatelliteSlot(satelliteSlot))
        return LookAngles{};
    return guarded(LookAngles{}, [=] {
        // A one-off observer built from the arguments is used instead of the stored one.
        return OrbitLibrary::instance().position(
            satelliteSlot, skorval::dayNumberFromSystemTime(utc),
            skorval::makeObserver(latitudeDeg, westLongitudeDeg));
    });
}

double SkorvalGetRangeRate(int satelliteSlot, uint32_t time) {
    if (!validSatelliteSlot(satelliteSlot))
        return 0.0;
    return guarded(0.0, [=] {
        OrbitLibrary& library = OrbitLibrary::instance();
        return library.rangeRate(satelliteSlot, skorval::dayNumberFromCalendarTime(time),
                                 library.observer());
    });
}

PassInfo SkorvalGetNextPass(int satelliteSlot, uint32_t time, double minElevationDeg,
                            int inProgress) {
    // A bad slot and a failure both give noPass(time).
    if (!validSatelliteSlot(satelliteSlot))
        return skorval::noPass(time);
    return guarded(skorval::noPass(time), [=] {
        return OrbitLibrary::instance().nextPass(satelliteSlot, time, minElevationDeg,
                                                 inProgress != 0);
    });
}

uint32_t SkorvalGetRiseTime(int satelliteSlot) {
    if (!validSatelliteSlot(satelliteSlot))
        return 0;
    return guarded(uint32_t{0}, [=] {
        const skorval::SatState s = OrbitLibrary::instance().state(satelliteSlot);
        // An unused slot or a negative event day number means there is no next event, reported as
        // 0; otherwise the day number is turned back into calendar time.
        if (!s.inUse || s.nextEventDayNumber < 0.0)
            return uint32_t{0};
        return skorval::calendarTimeFromDayNumber(s.nextEventDayNumber);
    });
}

} // extern "C"
