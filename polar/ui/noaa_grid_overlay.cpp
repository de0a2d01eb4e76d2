/*
 * Paints and edits the geographic overlay of a polar picture. Grid settings are one process-wide
 * object; the colour and options commands change it and tell the single registered listener. The
 * outline map is read once from the station directory and shared by every painter. Each
 * NoaaGridOverlay draws the document's grid, outlines and marker through its painter with the
 * current settings, answers the Grid menu's commands and their states, and runs Adjust Grid:
 * openAdjust opens a modeless dialog, press and drag record the old and new picture points, and
 * closing with OK shifts the document's grid by their difference.
 */
#include "noaa_grid_overlay.h"

#include "halvex_noaa_doc.h"

#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace polar {

namespace {

// A function-local static holds one listener for the whole program; setting another replaces it.
std::function<void(const GridSettings&)>& listener() {
    static std::function<void(const GridSettings&)> l;
    return l;
}

void settingsChanged() {
    // With no listener set, a change is just not reported.
    if (listener())
        listener()(gridSettings());
}

} // namespace

GridSettings& gridSettings() {
    // Default-constructed on first use and shared by every view.
    static GridSettings s;
    return s;
}

void setGridSettingsListener(std::function<void(const GridSettings&)> l) {
    listener() = std::move(l);
}

const QByteArray& outlineMap() {
    static std::optional<QByteArray> map;
    // Read at most once: a missing or unreadable file is kept as an empty array and never read
    // again.
    if (!map) {
        QFile f(platform::StationDir::filePath(QStringLiteral("MAPDATA.MAP")));
        map = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return *map;
}

QColor colourOfReference(int reference) {
    // Red sits in the low byte, green in the next and blue in the third, so red 10, green 20, blue
    // 30 packs as 10 + 20*256 + 30*65536 = 1971210.
    return QColor(reference & 0xff, (reference >> 8) & 0xff, (reference >> 16) & 0xff);
}

int referenceOfColour(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// --- dialogs ---------------------------------------------------------------------------

AdjustGridDialog::AdjustGridDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Adjust Grid"));
    // Modeless, so presses and drags on the picture reach the overlay while it is open.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(QStringLiteral(
        "Click on the grid or outlines and drag to the required position (Grid will not move). "
        "Click on OK to redraw in the new position."));
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* fields = new QGridLayout;
    // These two labels are filled in by press and drag.
    m_old = new QLabel;
    m_new = new QLabel;
    fields->addWidget(new QLabel(QStringLiteral("Old Position :")), 0, 0);
    fields->addWidget(m_old, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("New Position :")), 1, 0);
    fields->addWidget(m_new, 1, 1);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(300);
}

void AdjustGridDialog::setOld(const QString& text) {
    m_old->setText(text);
}
void AdjustGridDialog::setNew(const QString& text) {
    m_new->setText(text);
}
QString AdjustGridDialog::oldText() const {
    return m_old->text();
}
QString AdjustGridDialog::newText() const {
    return m_new->text();
}

GridOptionsDialog::GridOptionsDialog(const GridSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Grid and Outline Options"));
    auto* layout = new QVBoxLayout(this);
    auto* detailBox = new QGroupBox(QStringLiteral("Outline Detail"));
    auto* detailLayout = new QVBoxLayout(detailBox);
    m_detail = new QButtonGroup(this);
    const char* names[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(names[i]));
        // Button ids 0, 1 and 2 are the detail levels stored in the settings.
        m_detail->addButton(b, i);
        detailLayout->addWidget(b);
    }
    // A stored level out of range is clamped, so 7 selects High and -1 selects Low.
    if (QAbstractButton* b = m_detail->button(std::clamp(settings.detailLevel, 0, 2)))
        b->setChecked(true);
    layout->addWidget(detailBox);
    m_boundaries = new QCheckBox(QStringLiteral("Draw Country Boundaries"));
    m_boundaries->setChecked(settings.drawBoundaries);
    m_redraw = new QCheckBox(QStringLiteral("Redraw outlines when image is redrawn"));
    m_redraw->setChecked(settings.redrawOutlines);
    m_oneDegree =
        new QCheckBox(QStringLiteral("1%1 Grid Lines (zoomed sections only)").arg(QChar(0xB0)));
    m_oneDegree->setChecked(settings.gridOneDegree);
    layout->addWidget(m_boundaries);
    layout->addWidget(m_redraw);
    layout->addWidget(m_oneDegree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GridSettings GridOptionsDialog::values() const {
    GridSettings s = m_settings;
    // With no button checked, checkedId is -1 and the level becomes 0.
    s.detailLevel = std::max(0, m_detail->checkedId());
    s.drawBoundaries = m_boundaries->isChecked();
    s.redrawOutlines = m_redraw->isChecked();
    s.gridOneDegree = m_oneDegree->isChecked();
    return s;
}

// --- the overlay -------------------------------------------------------------------------

NoaaGridOverlay::NoaaGridOverlay(CHalvexNOAADoc* document, QAbstractScrollArea* view)
    : QObject(view), m_doc(document), m_view(view) {
    // The map is a static, so the pointer stays valid for as long as the program runs.
    m_painter.setOutlineMap(&outlineMap());
    if (m_doc)
        connect(m_doc, &CHalvexNOAADoc::gridChanged, this, [this] {
            // A fresh grid is shown at once.
            if (m_doc && m_doc->gridCalculated())
                m_gridOn = true;
            refresh();
        });
}

NoaaGridOverlay::~NoaaGridOverlay() {
    // The dialog's parent is the view's window, not the overlay, so it is deleted here.
    if (m_adjust)
        m_adjust->deleteLater();
}

void NoaaGridOverlay::refresh() {
    if (m_view)
        m_view->viewport()->update();
}

void NoaaGridOverlay::setGridShown(bool on) {
    m_gridOn = on;
    refresh();
}
void NoaaGridOverlay::setOutlinesShown(bool on) {
    m_outlines = on;
    refresh();
}
void NoaaGridOverlay::setMarkerShown(bool on) {
    m_marker = on;
    refresh();
}

void NoaaGridOverlay::paint(QPainter& painter, const QTransform& t, const std::vector<int>& halves,
                            bool zoomed, double scale) {
    // Nothing is drawn until a grid is calculated, or when grid, outlines and marker are all off.
    if (!m_doc || !m_doc->gridCalculated() || !(m_gridOn || m_outlines || m_marker))
        return;
    const PolarPicture& pic = m_doc->picture();
    // Labels go on the last row held: first stored row 100 with 500 lines gives row 599; with no
    // lines held, the picture's last row is used.
    const int labelRow =
        pic.lineCount() > 0 ? pic.firstStoredRow() + pic.lineCount() - 1 : pic.height() - 1;
    m_painter.setGrid(m_doc->grid().frame, m_doc->grid().table, pic.satelliteType(),
                      pic.ascending(), pic.gridX(), pic.gridY(), labelRow);
    if (pic.lineCount() > 0)
        m_painter.setHeldRows(pic.firstStoredRow(), labelRow);
    else
        m_painter.setHeldRows(0, -1);
    // Settings are read on each paint, so a change shows at the next repaint.
    const GridSettings& s = gridSettings();
    GridOverlayOptions o;
    o.grid = m_gridOn;
    // One-degree lines need both a zoomed view and the setting.
    o.oneDegree = zoomed && s.gridOneDegree;
    o.outlines = m_outlines;
    o.detailLevel = s.detailLevel;
    o.boundaries = s.drawBoundaries;
    // With the marker off, o.marker is left at its default and no location is passed.
    if (m_marker)
        o.marker = s.userLocation;
    o.gridColour = s.gridLineColour;
    o.outlineColour = s.gridOutlineColour;
    o.markerColour = s.gridMarkerColour;
    o.scale = scale;
    m_painter.paint(painter, t, o, halves);
}

QString NoaaGridOverlay::readout(int pictureX, int row) const {
    if (!m_doc || !m_doc->gridCalculated())
        return {};
    const PolarPicture& pic = m_doc->picture();
    const ScanGeometry* scan = scanGeometryOf(pic.satelliteType());
    // Points outside the picture, or a satellite without a scan geometry, give an empty string,
    // and the caller hides the readout for it.
    if (!scan || pictureX < 0 || pictureX >= pic.width() || row < 0 || row >= pic.height())
        return {};
    const GridPoint p = fromPicture(*scan, pic.ascending(), pictureX, row);
    const auto g = unprojectPoint(m_doc->grid().frame, p.x, p.line, pic.gridX(), pic.gridY());
    if (!g)
        return {};
    QString text = positionText(*g);
    if (const auto& home = gridSettings().userLocation) {
        const DistanceBearing d = distanceAndBearing(*home, *g);
        // Three spaces separate position from distance and bearing; press and drag cut at that
        // separator to keep only the position.
        text += QStringLiteral("   %1 km  %2%3")
                    .arg(qRound(d.distanceKm))
                    .arg(qRound(d.bearingDeg))
                    .arg(QChar(0xB0));
    }
    return text;
}

bool NoaaGridOverlay::press(int pictureX, int row) {
    // Presses count only while the Adjust Grid dialog is open.
    if (!m_adjust || !m_doc)
        return false;
    const PolarPicture& pic = m_doc->picture();
    const ScanGeometry* scan = scanGeometryOf(pic.satelliteType());
    if (!scan)
        return false;
    // Old and new start at the pressed point, so OK without a drag shifts by zero.
    m_oldPoint = m_newPoint = fromPicture(*scan, pic.ascending(), pictureX, row);
    const QString text = readout(pictureX, row).section(QStringLiteral("   "), 0, 0);
    m_adjust->setOld(text);
    m_adjust->setNew(text);
    return true;
}

bool NoaaGridOverlay::drag(int pictureX, int row) {
    // A drag without an earlier press is ignored.
    if (!m_adjust || !m_doc || !m_oldPoint)
        return false;
    const PolarPicture& pic = m_doc->picture();
    m_newPoint = fromPicture(*scanGeometryOf(pic.satelliteType()), pic.ascending(), pictureX, row);
    m_adjust->setNew(readout(pictureX, row).section(QStringLiteral("   "), 0, 0));
    return true;
}

void NoaaGridOverlay::openAdjust() {
    // One adjust dialog per overlay: a second request only raises it.
    if (m_adjust) {
        m_adjust->raise();
        return;
    }
    m_adjust = new AdjustGridDialog(m_view->window());
    // The dialog deletes itself when closed, so finishAdjust only drops the pointer.
    m_adjust->setAttribute(Qt::WA_DeleteOnClose);
    // Points from an earlier session are cleared so they cannot carry into this one.
    m_oldPoint.reset();
    m_newPoint.reset();
    connect(m_adjust, &QDialog::finished, this,
            [this](int result) { finishAdjust(result == QDialog::Accepted); });
    m_adjust->show();
}

void NoaaGridOverlay::finishAdjust(bool accepted) {
    if (accepted && m_doc && m_oldPoint && m_newPoint)
        m_doc->shiftGrid(m_newPoint->x - m_oldPoint->x, m_newPoint->line - m_oldPoint->line);
    m_oldPoint.reset();
    m_newPoint.reset();
    m_adjust = nullptr;
}

void NoaaGridOverlay::chooseColour(int id) {
    GridSettings& s = gridSettings();
    // Any id other than the grid or outline colour picks the marker colour.
    QColor& c = id == cmd::kGridColour      ? s.gridLineColour
                : id == cmd::kOutlineColour ? s.gridOutlineColour
                                            : s.gridMarkerColour;
    const QColor chosen = QColorDialog::getColor(c, m_view);
    // Cancelling the colour dialog changes nothing and notifies no one.
    if (!chosen.isValid())
        return;
    c = chosen;
    settingsChanged();
    refresh();
}

bool NoaaGridOverlay::onCommand(int id) {
    switch (id) {
    case cmd::kGridOn:
        setGridShown(!m_gridOn);
        return true;
    case cmd::kDrawOutlines:
        setOutlinesShown(!m_outlines);
        return true;
    case cmd::kMarkerOn:
        setMarkerShown(!m_marker);
        return true;
    case cmd::kAdjustGrid:
        openAdjust();
        return true;
    case cmd::kGridOptions: {
        GridOptionsDialog dialog(gridSettings(), m_view);
        // A cancelled dialog still counts as handled.
        if (dialog.exec() != QDialog::Accepted)
            return true;
        gridSettings() = dialog.values();
        // The listener is told before outlines are turned off, and hears the full new settings.
        settingsChanged();
        // Without redrawing, outlines are asked for again after a change.
        if (!gridSettings().redrawOutlines)
            m_outlines = false;
        refresh();
        return true;
    }
    case cmd::kGridColour:
    case cmd::kOutlineColour:
    case cmd::kMarkerColour:
        chooseColour(id);
        return true;
    default:
        // Unknown ids return false so other handlers can take them.
        return false;
    }
}

bool NoaaGridOverlay::onUpdateCommand(platform::CommandState& state) {
    // The three toggles and Adjust Grid are enabled only once a grid is calculated.
    const bool calculated = m_doc && m_doc->gridCalculated();
    switch (state.id) {
    case cmd::kGridOn:
        state.enabled = calculated;
        state.checkable = true;
        state.checked = m_gridOn;
        return true;
    case cmd::kDrawOutlines:
        state.enabled = calculated;
        state.checkable = true;
        state.checked = m_outlines;
        return true;
    case cmd::kMarkerOn:
        // The marker also needs a user location to mark.
        state.enabled = calculated && gridSettings().userLocation.has_value();
        state.checkable = true;
        state.checked = m_marker;
        return true;
    case cmd::kAdjustGrid:
        state.enabled = calculated;
        return true;
    case cmd::kGridOptions:
    case cmd::kGridColour:
    case cmd::kOutlineColour:
    case cmd::kMarkerColour:
        // Options and colours stay enabled without a grid, since they edit the shared settings.
        state.enabled = true;
        return true;
    default:
        return false;
    }
}

QMenu* NoaaGridOverlay::createMenu(platform::MdiFrame& frame, QWidget* menuParent) {
    auto action = [&frame](int id, const QString& text, const QString& tip) {
        // Each action comes from the frame by command id, so onCommand and onUpdateCommand serve
        // it through the frame.
        return frame.commandAction(id, text, {}, tip);
    };
    auto checkable = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };
    auto* menu = new QMenu(QStringLiteral("&Grid"), menuParent);
    // Only the three toggles are checkable; their checked state comes from onUpdateCommand.
    menu->addAction(checkable(action(cmd::kGridOn, QStringLiteral("Grid &On"),
                                     QStringLiteral("Show or hide the latitude/longitude grid"))));
    menu->addAction(checkable(action(cmd::kDrawOutlines, QStringLiteral("&Draw Outlines"),
                                     QStringLiteral("Draw coastlines and boundaries"))));
    menu->addAction(checkable(action(cmd::kMarkerOn, QStringLiteral("&Marker On"),
                                     QStringLiteral("Mark the user location on the image"))));
    menu->addSeparator();
    menu->addAction(action(cmd::kAdjustGrid, QStringLiteral("&Adjust Grid"),
                           QStringLiteral("Move the grid to correct timing errors")));
    menu->addAction(action(cmd::kGridOptions, QStringLiteral("Opt&ions..."),
                           QStringLiteral("Set grid and outline options")));
    auto* colours = menu->addMenu(QStringLiteral("&Colours"));
    colours->addAction(action(cmd::kGridColour, QStringLiteral("&Grid..."),
                              QStringLiteral("Choose the colour of the grid lines")));
    colours->addAction(action(cmd::kOutlineColour, QStringLiteral("&Outlines..."),
                              QStringLiteral("Choose the colour of the outlines")));
    colours->addAction(action(cmd::kMarkerColour, QStringLiteral("&Marker..."),
                              QStringLiteral("Choose the colour of the location marker")));
    return menu;
}

} // namespace polar
