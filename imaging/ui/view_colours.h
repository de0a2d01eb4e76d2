#pragma once
// The colour table of one picture window and the "&Colour" menu that works on
// it: palettes, colour on/off, Set Colours, Auto Set, Equalize and Auto Limits.
// Every picture window (geostationary, polar, section) keeps one; every
// operation ends by applying the table and telling the window to repaint.

#include "imaging/colour_algorithms.h"
#include "imaging/colour_table.h"
#include "imaging/contrast_curve.h"
#include "set_colours_dialog.h"

#include "platform/ui/command_target.h"

#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QVector>

#include <array>

class QWidget;

namespace platform {
class Document;
}

namespace imaging {

class ImageDocumentOps;

// Owned by its view on the user-interface thread.
class ViewColours : public QObject {
    Q_OBJECT
public:
    ViewColours(QWidget* view, platform::Document* document, ImageDocumentOps* ops);
    ~ViewColours() override;

    CColourTable& table() { return m_table; }
    const CColourTable& table() const { return m_table; }
    // What the picture is drawn with.
    QVector<QRgb> displayColours() const;

    // Applies the table to the display with colour on or off, refreshes an open
    // Set Colours dialog and asks for a repaint.
    void apply(bool colourOn = true);

    // --- operations other parts of the program call ---------------------------
    // The name as given, else in the station directory; a palette that does not
    // open changes nothing and says nothing.
    bool loadPalette(const QString& name, bool repaint = true);
    void colourOff();
    // Back to the plain grey table with colour off, as a new window starts.
    void resetToGrey();
    void copyTable(const CColourTable& other);
    // Entry i becomes grey output[i] (low 8 bits), flags kept; the curve is
    // remembered for the next Contrast dialog.
    void applyGreyCurve(const std::array<int, 256>& output, const CurveParameters& curve);
    GreyLimits automaticLimits();
    const CurveParameters& curve() const { return m_curve; }
    bool contrastSet() const { return m_contrastSet; }

    // The live view of a picture still being received offers less.
    void setLive(bool live) { m_live = live; }
    // The Curves dialog of the contrast commands counts as open here as well.
    void setCurvesDialogOpen(bool open) { m_curvesOpen = open; }
    bool curvesDialogOpen() const { return m_curvesOpen; }
    bool setColoursOpen() const;
    SetColoursDialog* setColoursDialog() const { return m_dialog; }

    // The document's histogram changed (an area was chosen, a mask burnt in).
    void histogramChanged();

    // --- the Colour menu --------------------------------------------------------
    void loadPaletteCommand();
    void loadDefaultCommand();
    void savePaletteCommand();
    void toggleColour();
    void openSetColours();
    void autoSet();
    void equalizeCommand();
    void autoLimitsCommand();

    bool handleCommand(int id);
    bool updateCommand(platform::CommandState& state);

signals:
    // The display colours changed: repaint.
    void changed();
    // Automatic limits were found (an open Contrast dialog shows them).
    void limitsFound(const imaging::CurveParameters& curve);

private:
    QWidget* m_view;
    platform::Document* m_document;
    ImageDocumentOps* m_ops;
    CColourTable m_table;
    CurveParameters m_curve;
    bool m_contrastSet = false;
    bool m_live = false;
    bool m_curvesOpen = false;
    QPointer<SetColoursDialog> m_dialog;
};

// The message of "Load Default" when the picture has no palette of its own.
inline constexpr int kNoDefaultPaletteMessage = 1;

} // namespace imaging
