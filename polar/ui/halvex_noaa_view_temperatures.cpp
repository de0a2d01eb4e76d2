// Temperatures in a polar picture window: the calibration of the NOAA half in
// view and the temperature slice over its channel.

#include "halvex_noaa_view.h"

#include "imaging/image_commands.h"
#include "imaging/imaging_settings.h"
#include "imaging/temperature_slice.h"
#include "platform/halvex_commands.h"

#include <algorithm>

namespace {

namespace hc = halvex::cmd;
namespace ic = imaging::cmd;

} // namespace

void CHalvexNOAAView::calibrateShownHalf(bool always) {
    // Only a NOAA picture showing a single half, outside the composite, is calibrated; otherwise
    // even the title is left alone.
    if (m_geometry.satelliteType() != polar::kNoaa || !m_geometry.showsHalf() || m_multispectral)
        return;
    const int half = m_geometry.shownHalf();
    // Calibration is rerun only when forced or when calibrationResult for the half is 0.
    if (always || m_doc->calibrationResult(half) == 0)
        m_doc->calibrateHalf(half);
    retitle();
}

bool CHalvexNOAAView::temperatureSliceAvailable() const {
    // The slice needs a single NOAA half with temperatures, no composite, no reception in
    // progress, and neither the colours dialog nor the curves dialog open.
    return m_geometry.satelliteType() == polar::kNoaa && m_geometry.showsHalf() &&
           !m_multispectral && !m_receiving && m_doc->halfHasTemperatures(m_geometry.shownHalf()) &&
           !m_colours->setColoursOpen() && !m_colours->curvesDialogOpen();
}

bool CHalvexNOAAView::sliceActive() const {
    return m_slice && m_slice->isVisible();
}

void CHalvexNOAAView::temperatureSlice() {
    const bool fahrenheit = imaging::imagingSettings().tempsDegF;
    const int half = m_geometry.shownHalf();
    // The visible histogram is refreshed first, so the slice key counts the pixels now in view; a
    // missing histogram leaves all counts at zero.
    updateVisibleHistogram();
    std::array<std::uint32_t, 256> histogram{};
    if (const std::uint32_t* counts = m_halfOps.GetHistogram())
        std::copy_n(counts, 256, histogram.begin());
    const imaging::SliceKey key = imaging::buildSlicePalette(
        m_colours->table(),
        [this, half](int level, bool f) { return m_doc->halfTemperatureIn(half, level, f); },
        histogram, m_halfOps.GetPixelCount(), imaging::sliceSettings(), fahrenheit);
    m_colours->apply(true);
    // The slice window is created once and reused; its own request runs the availability check
    // again before rebuilding.
    if (!m_slice) {
        m_slice = new imaging::SliceWindow(this);
        connect(m_slice, &imaging::SliceWindow::sliceRequested, this, [this] {
            if (temperatureSliceAvailable())
                temperatureSlice();
        });
    }
    m_slice->setKey(key, m_colours->table(), fahrenheit);
    m_slice->show();
    m_slice->raise();
    viewport()->update();
}

void CHalvexNOAAView::endTemperatureSlice(bool resetColours) {
    // Ending a slice that is not showing does nothing, so the colours are never reset without a
    // slice.
    if (!sliceActive())
        return;
    // The window is hidden, not destroyed, and is reused by the next slice.
    m_slice->hide();
    if (resetColours)
        m_colours->resetToGrey();
}

bool CHalvexNOAAView::temperatureCommand(int id) {
    // Only the slice command counts as handled; for the others the slice is ended and false lets
    // the command go on to its usual handler.
    switch (id) {
    case ic::kTemperatureSlice:
        if (temperatureSliceAvailable())
            temperatureSlice();
        return true;
    case ic::kSetColours:
    case ic::kColourOn:
        // The slice's colours give way to the grey table these start from.
        endTemperatureSlice(true);
        return false;
    case ic::kAutoSet:
    case ic::kEqualize:
    case hc::kAutoLimits:
    case ic::kLoadDefaultPalette:
        // These commands replace the colours themselves, so the slice palette is not reset to grey
        // first.
        endTemperatureSlice(false);
        return false;
    default:
        return false;
    }
}

bool CHalvexNOAAView::temperatureUpdate(platform::CommandState& state) {
    // Claims only the slice command's state and leaves every other one to other handlers.
    if (state.id != ic::kTemperatureSlice)
        return false;
    state.enabled = temperatureSliceAvailable();
    return true;
}
