#pragma once
// The picture operations of a polar document as one of its windows sees them:
// everything is the document's, except that temperatures are those of the NOAA
// half the window shows, so the colour dialogs and slices read the channel in
// view.
//
// Owned by its view on the user-interface thread.

#include "halvex_noaa_doc.h"

#include <functional>

class HalfTemperatureOps : public imaging::ImageDocumentOps {
public:
    // shownHalf gives the first column of the half in view (0 or 1040).
    HalfTemperatureOps(CHalvexNOAADoc& doc, std::function<int()> shownHalf)
        : m_doc(doc), m_shownHalf(std::move(shownHalf)) {}

    std::uint8_t* GetBits() override { return m_doc.GetBits(); }
    std::uint32_t GetPixelCount() const override { return m_doc.GetPixelCount(); }
    const std::uint32_t* GetHistogram() const override { return m_doc.GetHistogram(); }
    void MakeAreaHistogram(int x0, int y0, int x1, int y1) override {
        m_doc.MakeAreaHistogram(x0, y0, x1, y1);
    }
    void SetAreaFlag(bool flag) override { m_doc.SetAreaFlag(flag); }
    void MakeHistogram() override { m_doc.MakeHistogram(); }
    int GetPixel(int x, int y) const override { return m_doc.GetPixel(x, y); }
    int GetTemperature(int level) const override { return m_doc.halfTemperature(half(), level); }
    bool HasTemperatureCalibration() const override { return m_doc.halfHasTemperatures(half()); }
    int GetOverlayFlag() const override { return m_doc.GetOverlayFlag(); }
    int pictureWidth() const override { return m_doc.pictureWidth(); }
    int pictureHeight() const override { return m_doc.pictureHeight(); }
    std::string pictureName() const override { return m_doc.pictureName(); }
    int satelliteType() const override { return m_doc.satelliteType(); }

private:
    int half() const { return m_shownHalf() >= polar::kNoaaHalfWidth ? 1 : 0; }

    CHalvexNOAADoc& m_doc;
    std::function<int()> m_shownHalf;
};
