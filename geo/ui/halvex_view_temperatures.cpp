// Temperatures in a geostationary picture window: the temperature slice and the
// two-point calibration opened by a double click.

#include "halvex_view.h"

#include "imaging/imaging_settings.h"
#include "imaging/temperature_slice.h"

#include "halvex_doc.h"

// The slice is offered only while the document has a temperature calibration, no reception is
// running, and neither the colour-setting nor the curves dialog is open.
bool CHalvexView::temperatureSliceAvailable() const {
    return m_doc->HasTemperatureCalibration() && !isReceiving() && !m_colours->setColoursOpen() &&
           !m_colours->curvesDialogOpen();
}

void CHalvexView::temperatureSlice() {
    const bool fahrenheit = imaging::imagingSettings().tempsDegF;
    // When the document gives no histogram, all 256 counts stay zero and the palette is built
    // without pixel counts.
    std::array<std::uint32_t, 256> histogram{};
    if (const std::uint32_t* counts = m_doc->GetHistogram())
        std::copy_n(counts, 256, histogram.begin());
    const imaging::SliceKey key = imaging::buildSlicePalette(
        m_colours->table(), [this](int level, bool f) { return m_doc->temperatureIn(level, f); },
        histogram, m_doc->GetPixelCount(), imaging::sliceSettings(), fahrenheit);
    m_colours->apply(true);
    // The slice window is made once and kept. Its request to slice again is checked against
    // temperatureSliceAvailable, because a reception or a colour dialog may have started since the
    // window opened.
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
    // The picture is repainted so that it shows the palette just applied.
    viewport()->update();
}

// Returns false when there is no calibration or the dialog is not accepted. Only on acceptance are
// the four points written into the shared imaging settings.
bool CHalvexView::openCalibration(int value) {
    if (!m_doc->HasTemperatureCalibration())
        return false;
    imaging::ImagingSettings& s = imaging::imagingSettings();
    imaging::MeteosatCalibrationDialog dialog({s.lowTemp, s.lowValue, s.highTemp, s.highValue},
                                              value, s.tempsDegF, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const imaging::MeteosatCalibrationDialog::Points p = dialog.points();
    s.lowTemp = p.lowTemp;
    s.lowValue = p.lowValue;
    s.highTemp = p.highTemp;
    s.highValue = p.highValue;
    return true;
}
