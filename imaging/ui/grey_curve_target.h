#pragma once
// The one-band curve of a picture window: the curve's table becomes the grey of
// the window's colour table, its automatic limits those of the Colour menu.

#include "curves_dialog.h"
#include "imaging/image_document_ops.h"
#include "view_colours.h"

namespace imaging {

// Owned by its view on the user-interface thread.
class GreyCurveTarget : public CurveTarget {
public:
    GreyCurveTarget(ViewColours& colours, ImageDocumentOps& ops) : m_colours(colours), m_ops(ops) {}

    int curveBands() const override { return 1; }
    CurveParameters bandCurve(int) const override {
        return m_colours.contrastSet() ? m_colours.curve() : defaultCurve({0, 255});
    }
    void applyCurve(int, const CurveParameters& curve, const TransferTable& table) override {
        std::array<int, 256> output{};
        std::copy(table.begin(), table.end(), output.begin());
        m_colours.applyGreyCurve(output, curve);
    }
    std::vector<GreyLimits> automaticBandLimits() override { return {m_colours.automaticLimits()}; }
    Histogram bandHistogram(int) const override {
        Histogram h{};
        if (const std::uint32_t* counts = m_ops.GetHistogram())
            std::copy_n(counts, h.size(), h.begin());
        return h;
    }

private:
    ViewColours& m_colours;
    ImageDocumentOps& m_ops;
};

} // namespace imaging
