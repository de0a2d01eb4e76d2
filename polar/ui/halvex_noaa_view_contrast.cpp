// The polar view's two-channel composite and its contrast: band tables, the
// curves of each band, automatic limits, equalisation and the contrast files.
#include "halvex_noaa_view.h"

#include "imaging/colour_algorithms.h"
#include "imaging/imaging_settings.h"
#include "imaging/palette_file.h"
#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QMessageBox>

namespace {

// Filter text shared by the load and save dialogs, so both offer only .PCF files.
const QString kContrastFilter = QStringLiteral("Halvex Contrast File (*.PCF)|*.PCF||");

// Only each entry's red component is copied, taken as the band's output level for input i, for all
// 256 inputs.
void tableInto(std::array<std::uint8_t, 256>& band, const CColourTable& table) {
    for (int i = 0; i < 256; ++i)
        band[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(table[i].red);
}

} // namespace

// --- the two-channel composite ----------------------------------------------------------

void CHalvexNOAAView::setMultispectral(bool on, bool automaticContrast) {
    // A repeat call with the current state returns at once, so the saved half and table are never
    // overwritten by a second switch-on.
    if (on == m_multispectral)
        return;
    if (on) {
        // The composite needs a single half in view; with both halves shown, switching on is
        // refused silently and the curves dialog is not told.
        if (!m_geometry.showsHalf())
            return;
        // The slice ends with a reset to grey before the table is saved, so switching off restores
        // grey colours rather than the slice palette.
        endTemperatureSlice(true);
        m_savedHalf = m_geometry.shownHalf();
        m_savedTable = m_colours->table();
        // Set before bandAutoLimits runs, because applyCurve writes the band tables only in
        // composite mode and would otherwise change the grey curve.
        m_multispectral = true;
        // The composite is drawn over the columns of channel A's half.
        m_geometry.setShownHalf(0);
        if (automaticContrast && imaging::imagingSettings().msAutoContrast)
            bandAutoLimits();
    } else {
        m_multispectral = false;
        m_geometry.setShownHalf(m_savedHalf);
        // The restored table is a copy with colour forced on, whatever state it was saved in.
        CColourTable table = m_savedTable;
        table.setColourOn(true);
        m_colours->copyTable(table);
    }
    // The curves dialog re-reads curveBands, which changes between 1 and 3 here.
    if (m_curves)
        m_curves->bandsChanged();
    retitle();
    viewport()->update();
}

void CHalvexNOAAView::setBandTables(const polar::BandTables& tables) {
    // Only the tables change: m_bandCurves and m_bandContrastSet stay as they were, so bandCurve
    // still reports the earlier curves.
    m_bands = tables;
    viewport()->update();
}

// Red and green follow channel A's half, blue the other half: each band gets
// the straight ramp between its own limits.
void CHalvexNOAAView::bandAutoLimits() {
    const std::vector<imaging::GreyLimits> limits = automaticBandLimits();
    // The bound on limits.size() matters outside composite mode, where automaticBandLimits returns
    // one limit and only band 0 is applied, through the grey curve.
    for (int b = 0; b < 3 && b < static_cast<int>(limits.size()); ++b) {
        const imaging::CurveParameters curve =
            imaging::defaultCurve(limits[static_cast<std::size_t>(b)]);
        // applyCurve also marks the band contrast as set.
        applyCurve(b, curve, imaging::curveTable(curve));
    }
}

void CHalvexNOAAView::bandEqualize() {
    const int aHalf = polar::channelAHalf(m_doc->picture().ascending());
    const auto [aCounts, aTotal] = halfHistogram(aHalf);
    // With half offsets 0 and kNoaaHalfWidth, subtracting channel A's offset from kNoaaHalfWidth
    // gives the other half: 0 gives kNoaaHalfWidth, and kNoaaHalfWidth gives 0.
    const auto [bCounts, bTotal] = halfHistogram(polar::kNoaaHalfWidth - aHalf);
    CColourTable a;
    CColourTable b;
    imaging::equalize(a, aCounts, aTotal);
    imaging::equalize(b, bCounts, bTotal);
    // Only the tables are replaced; m_bandCurves and m_bandContrastSet are left as they were, so a
    // saved contrast file pairs these tables with the older curves.
    tableInto(m_bands.red, a);
    tableInto(m_bands.green, a);
    tableInto(m_bands.blue, b);
    viewport()->update();
}

// --- contrast curves --------------------------------------------------------------------------

void CHalvexNOAAView::openCurves() {
    // One curves dialog per view: a second request only raises it.
    if (m_curves) {
        m_curves->raise();
        return;
    }
    m_curves = new imaging::CurvesDialog(*this, m_doc->title(), this);
    // The open flag is read by temperatureSliceAvailable, so the slice stays disabled until the
    // dialog is destroyed and the flag is cleared.
    m_colours->setCurvesDialogOpen(true);
    connect(m_curves, &QObject::destroyed, this, [this] { m_colours->setCurvesDialogOpen(false); });
    // The dialog is the receiver, so this connection ends when the dialog is destroyed.
    connect(m_doc, &CHalvexNOAADoc::histogramChanged, m_curves,
            &imaging::CurvesDialog::refreshHistogram);
    m_curves->show();
}

int CHalvexNOAAView::curveBands() const {
    return m_multispectral ? 3 : 1;
}

imaging::CurveParameters CHalvexNOAAView::bandCurve(int band) const {
    if (!m_multispectral) {
        // Until a contrast is set, the identity ramp over 0 to 255 is reported.
        return m_colours->contrastSet() ? m_colours->curve() : imaging::defaultCurve({0, 255});
    }
    // The band is clamped, so band 5 reads blue's curve and band -1 reads red's.
    return m_bandContrastSet ? m_bandCurves[static_cast<std::size_t>(std::clamp(band, 0, 2))]
                             : imaging::defaultCurve({0, 255});
}

void CHalvexNOAAView::applyCurve(int band, const imaging::CurveParameters& curve,
                                 const imaging::TransferTable& table) {
    if (!m_multispectral) {
        // The grey target is built on first use and then reused for every later grey curve.
        if (!m_greyCurve)
            m_greyCurve = std::make_unique<imaging::GreyCurveTarget>(*m_colours, *m_doc);
        m_greyCurve->applyCurve(band, curve, table);
        return;
    }
    const auto b = static_cast<std::size_t>(std::clamp(band, 0, 2));
    m_bandCurves[b] = curve;
    // Band index to table: 0 red, 1 green, 2 blue.
    std::array<std::uint8_t, 256>* tables[3] = {&m_bands.red, &m_bands.green, &m_bands.blue};
    *tables[b] = table;
    m_bandContrastSet = true;
    viewport()->update();
}

std::vector<imaging::GreyLimits> CHalvexNOAAView::automaticBandLimits() {
    if (!m_multispectral)
        return {m_colours->automaticLimits()};
    const int aHalf = polar::channelAHalf(m_doc->picture().ascending());
    // One scratch table serves both calls; only the returned limits are kept.
    CColourTable scratch;
    const auto [aCounts, aTotal] = halfHistogram(aHalf);
    const auto [bCounts, bTotal] = halfHistogram(polar::kNoaaHalfWidth - aHalf);
    const imaging::GreyLimits a = imaging::autoLimits(scratch, aCounts, aTotal);
    const imaging::GreyLimits b = imaging::autoLimits(scratch, bCounts, bTotal);
    // The order matches the bands: red and green from channel A's half, blue from the other.
    return {a, a, b};
}

imaging::Histogram CHalvexNOAAView::bandHistogram(int band) const {
    if (!m_multispectral) {
        imaging::Histogram h{};
        // Without a document histogram the result stays all zeros.
        if (const std::uint32_t* counts = m_doc->GetHistogram())
            std::copy_n(counts, h.size(), h.begin());
        return h;
    }
    const int aHalf = polar::channelAHalf(m_doc->picture().ascending());
    // Only band 2 reads the other half; every other value, including an out-of-range band such as
    // 3, reads channel A's half.
    return halfHistogram(band == 2 ? polar::kNoaaHalfWidth - aHalf : aHalf).first;
}

imaging::ContrastSettings CHalvexNOAAView::contrastSettings() const {
    imaging::ContrastSettings s;
    s.contrastSet = m_bandContrastSet;
    s.red = m_bands.red;
    s.green = m_bands.green;
    s.blue = m_bands.blue;
    // The single curve is saved from the colour table in every mode, next to the band state.
    s.single = m_colours->curve();
    s.redCurve = m_bandCurves[0];
    s.greenCurve = m_bandCurves[1];
    s.blueCurve = m_bandCurves[2];
    return s;
}

void CHalvexNOAAView::setContrastSettings(const imaging::ContrastSettings& s) {
    // Only the composite's tables and curves are restored; s.single is not applied here.
    m_bandContrastSet = s.contrastSet;
    m_bands.red = s.red;
    m_bands.green = s.green;
    m_bands.blue = s.blue;
    m_bandCurves = {s.redCurve, s.greenCurve, s.blueCurve};
    viewport()->update();
}

QString CHalvexNOAAView::defaultContrastPath() const {
    QString path = imaging::defaultPalettePath(m_doc->path(), m_doc->title());
    // The last four characters are replaced, so a path ending "pic.XYZ" becomes "pic.PCF".
    path.chop(4);
    return path + QStringLiteral(".PCF");
}

void CHalvexNOAAView::loadContrastCommand() {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Open,
                                      QStringLiteral("Load Contrast Settings"),
                                      QStringLiteral("PCF"), kContrastFilter);
    dialog.setFileName(defaultContrastPath());
    // A cancelled dialog changes nothing.
    if (!dialog.exec(this))
        return;
    QString error;
    // A file that cannot be read leaves the current contrast as it is and shows the path and the
    // reader's error.
    if (const auto settings = imaging::readContrastFile(dialog.path(), &error))
        setContrastSettings(*settings);
    else
        platform::showMessage(
            this, platform::frameworkMessages(), platform::fwmsg::kFailedToOpen,
            {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {dialog.path(), error}});
}

void CHalvexNOAAView::saveContrastCommand() {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Save,
                                      QStringLiteral("Save Contrast Settings"),
                                      QStringLiteral("PCF"), kContrastFilter);
    dialog.setFileName(defaultContrastPath());
    // Overwriting an existing file must be confirmed.
    dialog.setConfirmOverwrite(true);
    if (!dialog.exec(this))
        return;
    QString error;
    if (!imaging::writeContrastFile(dialog.path(), contrastSettings(), &error))
        platform::showMessage(
            this, platform::frameworkMessages(), platform::fwmsg::kFailedToSave,
            {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {dialog.path(), error}});
}
