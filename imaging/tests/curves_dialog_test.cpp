// The Curves dialog over a window with one or three bands: presets within each
// band's limits, "All Bands", automatic limits, Apply, and Cancel giving the
// window back its curves.

#include "imaging/ui/curves_dialog.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace imaging;

namespace {

class FakeWindow : public CurveTarget {
public:
    explicit FakeWindow(int bands) : m_bands(bands) {
        for (CurveParameters& c : curves)
            c = defaultCurve({20, 230});
    }
    int curveBands() const override { return m_bands; }
    CurveParameters bandCurve(int band) const override {
        return curves[static_cast<std::size_t>(band)];
    }
    void applyCurve(int band, const CurveParameters& curve, const TransferTable& table) override {
        curves[static_cast<std::size_t>(band)] = curve;
        tables[static_cast<std::size_t>(band)] = table;
        ++applied;
    }
    std::vector<GreyLimits> automaticBandLimits() override {
        return {{10, 100}, {20, 200}, {30, 250}};
    }
    Histogram bandHistogram(int) const override { return {}; }

    int m_bands;
    std::array<CurveParameters, 3> curves;
    std::array<TransferTable, 3> tables{};
    int applied = 0;
};

} // namespace

TEST(CurvesDialog, OneBandPresetApplyAndCancel) {
    FakeWindow window(1);
    auto* dialog = new CurvesDialog(window, QStringLiteral("D2"));
    EXPECT_EQ(dialog->windowTitle(), "Curves : D2");
    EXPECT_EQ(dialog->bands(), 1);
    EXPECT_FALSE(dialog->allBandsBox()->isEnabled());
    dialog->choosePreset(1);
    // Within the band's own limits 20..230.
    EXPECT_EQ(dialog->bandCurve(0).x1, 20 + 210 * 30 / 256);
    EXPECT_EQ(window.applied, 0); // nothing reaches the window before Apply
    dialog->applyAll();
    EXPECT_EQ(window.curves[0].y1, 10);
    EXPECT_EQ(window.tables[0][10], 0);
    EXPECT_EQ(window.tables[0][240], 255);
    dialog->reject(); // Cancel restores what the window had when the dialog opened
    EXPECT_EQ(window.curves[0], defaultCurve({20, 230}));
}

TEST(CurvesDialog, ThreeBandsLimitsAndAllBands) {
    FakeWindow window(3);
    auto* dialog = new CurvesDialog(window, QStringLiteral("NOAA 19"));
    EXPECT_EQ(dialog->bands(), 3);
    dialog->autoLimits();
    EXPECT_EQ(window.curves[0], defaultCurve({10, 100}));
    EXPECT_EQ(window.curves[2], defaultCurve({30, 250}));
    dialog->chooseBand(1);
    dialog->allBandsBox()->setChecked(true);
    dialog->choosePreset(4);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(dialog->bandCurve(b).y1, 60) << b;
    dialog->chooseBand(2); // choosing a band ends "All Bands"
    EXPECT_FALSE(dialog->allBandsBox()->isChecked());
    dialog->choosePreset(0);
    EXPECT_EQ(dialog->bandCurve(2).y1, 85);
    EXPECT_EQ(dialog->bandCurve(1).y1, 60);
    dialog->accept();
    EXPECT_EQ(window.curves[1].y1, 60);
    EXPECT_EQ(window.curves[2].y1, 85);
}
