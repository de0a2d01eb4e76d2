// The animation view's stepped temperature slice: one to eight bands of a
// temperature range painted over the sequence palette, with its key dialog.

#include "halvex_anim_view.h"

#include "halvex_anim_doc.h"
#include "imaging/imaging_settings.h"
#include "imaging/temperature_slice.h"

void CHalvexAnimView::applyTemperatureSteps() {
    // The key may be the sender of the request that reloads the palette.
    if (m_sliceKey) {
        m_sliceKey->hide();
        m_sliceKey->deleteLater();
        m_sliceKey = nullptr;
    }
    if (!m_document)
        return;
    const anim::AnimSettings& s = m_document->settings();
    if (!s.tempSlice || !m_document->hasTemperatureCalibration())
        return;
    imaging::applySteppedSlice(
        m_colours, [this](int level) { return m_document->temperatureKelvin(level); }, s.tempMin,
        s.tempMax, s.tempSteps);
    m_sliceKey = new imaging::SteppedSliceDialog(s.tempMin, s.tempMax, s.tempSteps,
                                                 imaging::imagingSettings().tempsDegF, this);
    connect(m_sliceKey, &imaging::SteppedSliceDialog::setupRequested, this,
            &CHalvexAnimView::sliceSetup);
    connect(m_sliceKey, &imaging::SteppedSliceDialog::sliceOff, this, &CHalvexAnimView::sliceOff);
    m_sliceKey->show();
}

void CHalvexAnimView::toggleTemperatureSlice() {
    if (!m_document || !m_document->hasTemperatureCalibration())
        return;
    anim::AnimSettings& s = m_document->settings();
    s.tempSlice = !s.tempSlice;
    m_document->setModified(true);
    loadPalette();
    refresh();
}

void CHalvexAnimView::sliceSetup() {
    if (!m_document)
        return;
    anim::AnimSettings& s = m_document->settings();
    imaging::SteppedSliceOptionsDialog dialog(s.tempMin, s.tempMax, s.tempSteps,
                                              imaging::imagingSettings().tempsDegF, this);
    if (dialog.exec() != QDialog::Accepted || !m_document)
        return;
    s.tempMin = dialog.minC();
    s.tempMax = dialog.maxC();
    s.tempSteps = dialog.steps();
    s.tempSlice = true;
    m_document->setModified(true);
    // Reloading the palette shows a key laid out for the new number of steps.
    loadPalette();
    refresh();
}

void CHalvexAnimView::sliceOff() {
    if (!m_document)
        return;
    m_document->settings().tempSlice = false;
    m_document->setModified(true);
    loadPalette();
    refresh();
}
