#pragma once
// What a picture window asks of its document: the pixels, histograms and
// temperatures, in the same order for every kind of picture document
// (geostationary, polar, section), so the colour, filter and temperature code
// works on any of them. Implemented by the documents; called on the
// user-interface thread.

#include <cstdint>
#include <string>

namespace imaging {

class ImageDocumentOps {
public:
    virtual ~ImageDocumentOps() = default;

    virtual std::uint8_t* GetBits() = 0;
    // The selected area's pixel count while an area histogram is current, else
    // the whole picture's.
    virtual std::uint32_t GetPixelCount() const = 0;
    // 256 counts: the area's while the area flag is set, else the whole picture's.
    virtual const std::uint32_t* GetHistogram() const = 0;
    // Picture points, rows counted from the top, in either order.
    virtual void MakeAreaHistogram(int x0, int y0, int x1, int y1) = 0;
    virtual void SetAreaFlag(bool flag) = 0;
    virtual void MakeHistogram() = 0;
    // Rows counted from the top; 0 outside the picture.
    virtual int GetPixel(int x, int y) const = 0;
    // In the display unit; 1000 when the picture has no calibration.
    virtual int GetTemperature(int level) const = 0;
    virtual bool HasTemperatureCalibration() const = 0;
    virtual int GetOverlayFlag() const = 0;

    virtual int pictureWidth() const = 0;
    virtual int pictureHeight() const = 0;
    virtual std::string pictureName() const = 0;
    virtual int satelliteType() const = 0;
};

} // namespace imaging
