#pragma once
// CHalvexNOAADoc, the document of a polar picture window ("NOAA/Polar Image",
// .noa): a picture being received or opened from a .NOA file (either form),
// saved as .NOA or exported as a bitmap, turned by 180 degrees, and given an
// element set from the element database. The picture logic itself is
// polar::PolarPicture; this class adds the framework's file commands, the
// questions and the progress display.
//
// Owned by the user-interface thread.

#include "polar/noaa_calibration.h"
#include "polar/polar_grid.h"
#include "polar/polar_picture.h"

#include "imaging/image_document_ops.h"
#include "platform/bmp_writer.h"
#include "platform/ui/document.h"

#include <functional>

namespace polar::cmd {
// The polar picture window's own document commands.
inline constexpr int kLoadElements = 32832;
inline constexpr int kSaveElements = 32833;
} // namespace polar::cmd

class CHalvexNOAADoc : public platform::Document, public imaging::ImageDocumentOps {
    Q_OBJECT
public:
    explicit CHalvexNOAADoc(QObject* parent = nullptr);
    ~CHalvexNOAADoc() override;

    // A document for a reception, named "New Image"; its view starts the
    // reception when first shown.
    bool newDocument() override;
    bool openFile(const QString& path, QString* error) override;
    // Writes the .NOA file, or the bitmap when an export is pending.
    bool saveFile(const QString& path, QString* error) override;
    // Asks before overwriting a file of the older form with the new one.
    bool save(QWidget* dialogParent) override;
    // Offers the .NOA form and the bitmap form, told apart by the name's ending.
    bool saveAs(QWidget* dialogParent) override;

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // --- the picture ----------------------------------------------------------
    polar::PolarPicture& picture() { return m_picture; }
    const polar::PolarPicture& picture() const { return m_picture; }
    void setFirstLineTime(long long utcSeconds, bool retitle);
    void setNamePrefix(const QString& prefix);
    // The title from the name prefix and first-line time.
    void retitle();
    // Titles show local time when set (the clock display setting), else UTC.
    static void setDisplayLocalTime(bool local);

    // Attaches the element set of a satellite from the element database by
    // name; false when it has none.
    bool attachElements(const QString& satelliteName);
    // "Load Elements": the database's satellite chooser, then attach.
    bool loadElements();
    // "Save Elements": the header, with the elements, over the first 160 bytes of
    // the picture's file. False (and nothing said) when it cannot be opened.
    bool saveElements();
    // "Invert Image" with its progress display.
    void invert();
    // "Edit Elements": the picture's own element dialog; OK or "&Calculate"
    // attach the values typed (the grid offsets stay as they are).
    bool editElements();

    // --- geolocation ----------------------------------------------------------------
    // "Calculate Grid": the frame and 5-degree table from the attached elements
    // and the first-line time, with its progress display; the views redraw. When
    // the picture cannot be gridded the user is told why and false returned.
    bool calculateGrid();
    // Why "Calculate Grid" is not offered, or empty when it is.
    QString gridRefusal() const { return polar::gridRefusal(m_picture); }
    bool gridCalculated() const { return m_grid.frame.calculated; }
    const polar::GridCalculation& grid() const { return m_grid; }
    // "Adjust Grid": moves the grid by projection columns and lines.
    void shiftGrid(int dx, int dLines);

    // --- channels and temperatures ----------------------------------------------
    // Halves are given by their first column (0 or 1040) or as 0 and 1.
    // Reads the telemetry wedges of a NOAA half: its channel and, for an
    // infrared channel, its temperature table (calibration files from the
    // station directory). 1 built, -1 equal reference levels, 0 not calibrated
    // (tried again when asked again). Other satellites give 0.
    int calibrateHalf(int half);
    int calibrationResult(int half) const;
    // Why the half has or has no temperatures, for the user.
    QString calibrationStatusText(int half) const;
    const polar::NoaaCalibration& calibration() const { return m_calibration; }
    // The channel a NOAA half carries as the title shows it (" [VIS2]", " [IR4]"),
    // or nothing while the half's channel is not known.
    QString halfChannelSuffix(int half) const;
    // The temperature of a pixel value at picture column x (its half's
    // calibration), in the display unit; 1000 without one.
    int temperatureAt(int x, int value) const;
    // The temperature of a grey value in a half, in the display unit or in
    // degrees C when asked; 1000 without one.
    int halfTemperature(int half, int value) const;
    int halfTemperatureIn(int half, int value, bool fahrenheit) const;
    bool halfHasTemperatures(int half) const;
    // The APT channel number (1..5) of the half; 0 when not known.
    int halfChannel(int half) const;

    // The live document of a reception: commands that change the picture wait.
    void setReceiving(bool on) { m_receiving = on; }
    bool isReceiving() const { return m_receiving; }

    bool isNewForReception() const { return m_newForReception; }
    void setNewForReception(bool on) { m_newForReception = on; }

    // The bitmap export uses the colours the view shows; the view supplies them.
    using ColourSource = std::function<platform::BmpColourTable()>;
    void setExportColours(ColourSource source) { m_exportColours = std::move(source); }
    void setBitmapExport(bool on) { m_bitmapExport = on; }

    void updateAllViews();

    // --- the operations every picture document offers ---------------------------
    // The first block: polar views reach the picture block by block.
    std::uint8_t* GetBits() override;
    std::uint32_t GetPixelCount() const override;
    const std::uint32_t* GetHistogram() const override;
    void MakeAreaHistogram(int x0, int y0, int x1, int y1) override;
    void SetAreaFlag(bool flag) override;
    void MakeHistogram() override;
    int GetPixel(int x, int y) const override;
    // The temperatures of the half holding channel A; the polar view reads those
    // of the half it shows through halfTemperature().
    int GetTemperature(int level) const override;
    bool HasTemperatureCalibration() const override;
    int GetOverlayFlag() const override;
    int pictureWidth() const override { return m_picture.width(); }
    int pictureHeight() const override { return m_picture.height(); }
    std::string pictureName() const override { return m_picture.namePrefix().toStdString(); }
    int satelliteType() const override { return m_picture.satelliteType(); }

signals:
    void histogramChanged();
    // The grid was calculated or the grid offsets changed.
    void gridChanged();

private:
    void reportAllocationFailure();

    polar::PolarPicture m_picture;
    ColourSource m_exportColours;
    bool m_newForReception = false;
    bool m_bitmapExport = false;
    bool m_receiving = false;
    polar::GridCalculation m_grid;
    polar::NoaaCalibration m_calibration;
};
