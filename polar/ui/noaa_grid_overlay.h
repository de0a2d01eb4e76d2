#pragma once
// The geographic side of a polar picture window: the grid, outlines and marker
// drawn over the picture, their commands ("Grid On", "Draw Outlines", "Marker
// On", "Adjust Grid", "Options..." and the three colours), the modeless "Adjust
// Grid" dialog with its drag on the picture, and the position readout under
// the pointer. Also the grid settings the application hands over.
//
// Owned by its view on the user-interface thread.

#include "polar/grid_painter.h"

#include "platform/ui/command_target.h"

#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class CHalvexNOAADoc;
class QAbstractScrollArea;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPainter;

namespace platform {
class MdiFrame;
}

namespace polar::cmd {
inline constexpr int kGridOn = 32831;
inline constexpr int kMarkerOn = 32834;
inline constexpr int kDrawOutlines = 32836;
inline constexpr int kAdjustGrid = 32838;
inline constexpr int kGridOptions = 32849;
inline constexpr int kGridColour = 32909;
inline constexpr int kOutlineColour = 32910;
inline constexpr int kMarkerColour = 32911;
} // namespace polar::cmd

namespace polar {

// The GridOptions settings and the user's location, as the application holds
// them. Changes made by the options dialog are reported to the listener.
struct GridSettings {
    int detailLevel = 0; // 0 Low, 1 Medium, 2 High
    bool drawBoundaries = true;
    bool redrawOutlines = false;
    bool gridOneDegree = false;
    QColor gridLineColour{255, 85, 85};
    QColor gridOutlineColour{255, 85, 85};
    QColor gridMarkerColour{255, 85, 85};
    std::optional<GroundPoint> userLocation; // west longitude
};
GridSettings& gridSettings();
void setGridSettingsListener(std::function<void(const GridSettings&)> listener);
// The outline map of the station directory, read on first use; empty when the
// file is missing.
const QByteArray& outlineMap();

// The colour references of the settings (red in the low byte) and back.
QColor colourOfReference(int reference);
int referenceOfColour(const QColor& colour);

class AdjustGridDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdjustGridDialog(QWidget* parent);
    void setOld(const QString& text);
    void setNew(const QString& text);
    QString oldText() const;
    QString newText() const;

private:
    QLabel* m_old;
    QLabel* m_new;
};

class GridOptionsDialog : public QDialog {
    Q_OBJECT
public:
    GridOptionsDialog(const GridSettings& settings, QWidget* parent);
    GridSettings values() const;

private:
    GridSettings m_settings;
    QButtonGroup* m_detail;
    QCheckBox* m_boundaries;
    QCheckBox* m_redraw;
    QCheckBox* m_oneDegree;
};

class NoaaGridOverlay : public QObject {
    Q_OBJECT
public:
    // pictureToWindow gives the current transform from picture coordinates to
    // the view's viewport; halves the columns shown (0 and 1040 for a whole NOAA
    // line, else the shown half or 0).
    NoaaGridOverlay(CHalvexNOAADoc* document, QAbstractScrollArea* view);
    ~NoaaGridOverlay() override;

    bool gridShown() const { return m_gridOn; }
    bool outlinesShown() const { return m_outlines; }
    bool markerShown() const { return m_marker; }
    bool adjusting() const { return m_adjust != nullptr; }
    void setGridShown(bool on);
    void setOutlinesShown(bool on);
    void setMarkerShown(bool on);

    // scale: device units per screen pixel (above 1 on a printer).
    void paint(QPainter& painter, const QTransform& pictureToWindow, const std::vector<int>& halves,
               bool zoomed, double scale = 1.0);

    // The position under a picture point, "" when there is none.
    QString readout(int pictureX, int row) const;

    // While "Adjust Grid" is open a press and drag on the picture take the old
    // and new points; true when the event was taken.
    bool press(int pictureX, int row);
    bool drag(int pictureX, int row);

    bool onCommand(int id);
    bool onUpdateCommand(platform::CommandState& state);
    // The "&Grid" menu of the polar picture window.
    static QMenu* createMenu(platform::MdiFrame& frame, QWidget* menuParent);

    AdjustGridDialog* adjustDialog() const { return m_adjust; }

private:
    void openAdjust();
    void finishAdjust(bool accepted);
    void chooseColour(int id);
    void refresh();

    QPointer<CHalvexNOAADoc> m_doc;
    QAbstractScrollArea* m_view;
    GridOverlay m_painter;
    bool m_gridOn = false;
    bool m_outlines = false;
    bool m_marker = false;
    QPointer<AdjustGridDialog> m_adjust;
    std::optional<GridPoint> m_oldPoint;
    std::optional<GridPoint> m_newPoint;
};

} // namespace polar
