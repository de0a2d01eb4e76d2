#pragma once
// The document of one geostationary picture window: a picture received live or
// opened from a .DAT file, saved as .DAT or exported as a bitmap, and given or
// relieved of a land mask.

#include "geo/dat_file.h"
#include "geo/geo_picture.h"

#include "imaging/image_document_ops.h"
#include "imaging/image_filters.h"
#include "imaging/meteosat_calibration.h"
#include "platform/bmp_writer.h"
#include "platform/ui/document.h"

#include <functional>
#include <memory>

namespace imaging {
class OverlayMask;
}

// Owned by the user-interface thread (its main window).
class CHalvexDoc : public platform::Document, public imaging::ImageDocumentOps {
    Q_OBJECT
public:
    explicit CHalvexDoc(QObject* parent = nullptr);
    // A picture of another width: the polar section is 1040 pixels wide.
    CHalvexDoc(int pictureWidth, QObject* parent);
    // A picture of any size: radiofax charts are as high as the broadcast ran.
    CHalvexDoc(int pictureWidth, int pictureHeight, QObject* parent);
    ~CHalvexDoc() override;

    // A document for a reception, titled "New Image".
    bool newDocument() override;
    bool openFile(const QString& path, QString* error) override;
    // Writes the current .DAT form, or the bitmap when an export is pending.
    bool saveFile(const QString& path, QString* error) override;
    // Asks before overwriting a file of the oldest form.
    bool save(QWidget* dialogParent) override;
    // Offers the .DAT form and the bitmap form.
    bool saveAs(QWidget* dialogParent) override;

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // --- the picture ----------------------------------------------------------
    geodoc::GeoPicture& picture() { return *m_picture; }
    const geodoc::GeoPicture& picture() const { return *m_picture; }
    // What the reception window learned from the picture's header.
    void SetPictureInfo(const std::string& name, int overlayFlag, int satelliteType,
                        const std::string& title);
    // Tells the views that pixels or the histogram changed.
    void updateAllViews();
    // The Process menu: a filter over the whole picture, with its progress, and
    // the turn by 180 degrees.
    void filter(imaging::PictureFilter filter, const QString& progressCaption);
    void invert();

    // Created for a reception rather than opened from a file.
    bool isReceptionDocument() const { return m_receptionDocument; }
    // Its view is the live view of a picture still being received; picture
    // commands wait until it is not.
    bool isLive() const { return m_live; }
    void setLive(bool live);
    // Read from a 512000-byte file of the oldest form.
    bool isOldForm() const { return m_oldForm; }

    // The bitmap export uses the colours the view shows; the view supplies them.
    using ColourSource = std::function<platform::BmpColourTable()>;
    void setExportColours(ColourSource source) { m_exportColours = std::move(source); }
    // The next save writes a bitmap instead of the .DAT form.
    void setBitmapExport(bool on) { m_bitmapExport = on; }
    bool bitmapExport() const { return m_bitmapExport; }

    // "Add Overlay..." without its dialog: burns the mask into all 800 lines
    // with progress. A mask that did not load changes no pixel and clears the
    // flag. Returns the new overlay flag.
    int addOverlay(const imaging::OverlayMask& mask);
    // "Remove Overlay": every pixel p becomes (p & 0x7F) << 1.
    void removeOverlay();

    // --- the operations every picture document offers ---------------------------
    std::uint8_t* GetBits() override;
    std::uint32_t GetPixelCount() const override;
    const std::uint32_t* GetHistogram() const override;
    void MakeAreaHistogram(int x0, int y0, int x1, int y1) override;
    void SetAreaFlag(bool flag) override;
    void MakeHistogram() override;
    int GetPixel(int x, int y) const override;
    int GetTemperature(int level) const override;
    // The same in degrees F or C whatever the display unit (slices work in C).
    int temperatureIn(int level, bool fahrenheit) const;
    bool HasTemperatureCalibration() const override;
    int GetOverlayFlag() const override;
    int pictureWidth() const override { return m_width; }
    int pictureHeight() const override { return m_picture->height(); }
    std::string pictureName() const override { return m_picture->name(); }
    int satelliteType() const override { return m_picture->satelliteType(); }

signals:
    // The whole-image or area histogram changed (dialogs showing it redraw).
    void histogramChanged();
    void liveChanged(bool live);

protected:
    // A new black picture of another size in place of the present one (for a
    // file that fixes its own size, before any view is made); false, with the
    // old picture kept, when memory for it could not be found.
    bool resizePicture(int width, int height);

private:
    // The picture buffer is had when the document is made; false when memory
    // for it could not be found (newDocument and openFile then report it).
    bool allocatePicture();
    void addOverlayCommand(QWidget* dialogParent);

    std::unique_ptr<geodoc::GeoPicture> m_picture;
    imaging::MeteosatCalibration m_calibration;
    ColourSource m_exportColours;
    bool m_receptionDocument = false;
    bool m_live = false;
    int m_width = geodoc::kPictureWidth;
    int m_height = geodoc::kPictureHeight;
    bool m_oldForm = false;
    bool m_bitmapExport = false;
};
