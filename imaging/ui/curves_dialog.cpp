/*
 * Edits a transfer curve for each band of a picture. CurveWindow paints a band's histogram under
 * its curve and four handles, and emits curveChanged while a handle is dragged. CurvesDialog holds
 * one CurveParameters per band, one or three, and hands each one with its curveTable to the
 * target's applyCurve. That happens on Apply, OK or Auto Limits, or once edits pause while Preview
 * is on. Cancel reapplies the curves read when the bands were loaded, unless the band count has
 * changed since.
 */
#include "curves_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// "&Preview" and "All Bands" as OK last left them, for this run of the program.
bool g_preview = false;
bool g_allBands = false;

// The preview waits this long after the last edit, because every edit restarts the single-shot
// timer.
constexpr int kSettleMs = 300;

} // namespace

// --- the curve window ----------------------------------------------------------------

CurveWindow::CurveWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 150);
    // Each paint copies a full canvas over the widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CurveWindow::setCurve(const CurveParameters& curve) {
    m_curve = curve;
    update();
}

void CurveWindow::setHistogram(const Histogram& histogram) {
    m_histogram = histogram;
    update();
}

QPoint CurveWindow::screenPoint(int level, int output) const {
    const int wc = width();
    const int hc = height();
    // Levels and outputs 0 to 255 map into a frame with 10 pixels left, 8 right, 8 below and 7
    // above. On a 274-pixel-wide window, level 128 lands at x 10 + 128 * 256 / 256 = 138.
    return {10 + level * (wc - 18) / 256, hc - output * (hc - 15) / 256 - 8};
}

void CurveWindow::paintEvent(QPaintEvent*) {
    QImage canvas(size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // The histogram: per screen column the mean count of its levels, square
    // root, the tallest column 128 output units high.
    const int columns = std::max(1, width() - 18);
    std::vector<double> heights(static_cast<std::size_t>(columns), 0.0);
    double tallest = 0;
    for (int c = 0; c < columns; ++c) {
        const int from = c * 256 / columns;
        // Each column covers at least one level. With more columns than levels, neighbouring
        // columns share a level: with 512 columns, columns 0 and 1 both show level 0.
        const int to = std::max(from + 1, (c + 1) * 256 / columns);
        double sum = 0;
        for (int level = from; level < to && level < 256; ++level)
            sum += m_histogram[static_cast<std::size_t>(level)];
        // Taking the square root of the mean keeps tall peaks from flattening the rest.
        heights[static_cast<std::size_t>(c)] = std::sqrt(sum / (to - from));
        tallest = std::max(tallest, heights[static_cast<std::size_t>(c)]);
    }
    p.setPen(QColor(160, 160, 160));
    // An empty histogram has tallest 0 and draws no bars, which also avoids dividing by zero.
    for (int c = 0; c < columns && tallest > 0; ++c) {
        const int output = static_cast<int>(heights[static_cast<std::size_t>(c)] * 128 / tallest);
        const QPoint base = screenPoint(0, 0);
        const QPoint top = screenPoint(0, output);
        p.drawLine(10 + c, base.y(), 10 + c, top.y());
    }
    // The curve through every fourth level, and the handles.
    const TransferTable table = curveTable(m_curve);
    p.setPen(QPen(Qt::black, 1));
    QPolygon line;
    // The polyline passes through levels 1, 5, 9 and so on up to 253.
    for (int level = 1; level < 256; level += 4)
        line << screenPoint(level, table[static_cast<std::size_t>(level)]);
    p.drawPolyline(line);
    const QPoint handles[4] = {screenPoint(m_curve.lower, 0), screenPoint(m_curve.x1, m_curve.y1),
                               screenPoint(m_curve.x2, m_curve.y2),
                               screenPoint(m_curve.upper, 255)};
    for (const QPoint& h : handles)
        p.fillRect(QRect(h.x() - 2, h.y() - 2, 5, 5), Qt::red);
    p.end();
    QPainter(this).drawImage(0, 0, canvas);
}

void CurveWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint handles[4] = {screenPoint(m_curve.lower, 0), screenPoint(m_curve.x1, m_curve.y1),
                               screenPoint(m_curve.x2, m_curve.y2),
                               screenPoint(m_curve.upper, 255)};
    // Where hit boxes overlap, the later handle wins, since the loop keeps the last match.
    m_dragging = -1;
    for (int i = 0; i < 4; ++i)
        if (QRect(handles[i].x() - 2, handles[i].y() - 2, 6, 6).contains(at))
            m_dragging = i;
}

void CurveWindow::mouseMoveEvent(QMouseEvent* event) {
    // This guard keeps both divisors below positive.
    if (m_dragging < 0 || width() <= 18 || height() <= 15)
        return;
    const QPoint at = event->position().toPoint();
    // These two lines invert screenPoint, turning the mouse position back into a level and an
    // output.
    int x = ((at.x() - 10) * 256) / (width() - 18);
    int y = ((height() - at.y() - 8) * 256) / (height() - 15);
    CurveParameters c = m_curve;
    int* xs[4] = {&c.lower, &c.x1, &c.x2, &c.upper};
    const int low = m_dragging == 0 ? 0 : *xs[m_dragging - 1] + 1;
    // Each handle stays strictly between its neighbours, keeping lower < x1 < x2 < upper. If the
    // neighbours are adjacent, max(low, high) pins it to low.
    const int high = m_dragging == 3 ? 255 : *xs[m_dragging + 1] - 1;
    bool clamped = false;
    if (x < low || x > high) {
        x = std::clamp(x, low, std::max(low, high));
        clamped = true;
    }
    // Only the middle handles move in height; lower stays at output 0 and upper at 255.
    if (m_dragging == 1 || m_dragging == 2) {
        if (y < 0 || y > 255) {
            y = std::clamp(y, 0, 255);
            clamped = true;
        }
        (m_dragging == 1 ? c.y1 : c.y2) = y;
    }
    *xs[m_dragging] = x;
    // A move that would cross a neighbour or leave the square ends the drag there.
    if (clamped)
        m_dragging = -1;
    m_curve = c;
    update();
    emit curveChanged(m_curve);
}

void CurveWindow::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = -1;
}

// --- the dialog -----------------------------------------------------------------------

CurvesDialog::CurvesDialog(CurveTarget& target, const QString& documentTitle, QWidget* parent)
    : QDialog(parent), m_target(target) {
    setWindowTitle(QStringLiteral("Curves : ") + documentTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    m_window = new CurveWindow(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_window);

    auto* presets = new QHBoxLayout;
    for (int i = 0; i < kCurvePresets; ++i) {
        auto* b = new QPushButton(QStringLiteral("CURVE&%1").arg(i + 1), this);
        connect(b, &QPushButton::clicked, this, [this, i] { choosePreset(i); });
        presets->addWidget(b);
    }
    m_bandGroup = new QButtonGroup(this);
    auto* bandsRow = new QHBoxLayout;
    const QString names[3] = {QStringLiteral("&Red"), QStringLiteral("&Green"),
                              QStringLiteral("&Blue")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(names[i], this);
        // Button ids are the band indexes that idClicked passes to chooseBand.
        m_bandGroup->addButton(r, i);
        bandsRow->addWidget(r);
    }
    connect(m_bandGroup, &QButtonGroup::idClicked, this, &CurvesDialog::chooseBand);
    m_preview = new QCheckBox(QStringLiteral("&Preview"), this);
    m_allBands = new QCheckBox(QStringLiteral("All Bands"), this);
    m_preview->setChecked(g_preview);
    m_allBands->setChecked(g_allBands);
    bandsRow->addWidget(m_preview);
    bandsRow->addWidget(m_allBands);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* limits =
        buttons->addButton(QStringLiteral("Auto &Limits"), QDialogButtonBox::ActionRole);
    QPushButton* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
    connect(limits, &QPushButton::clicked, this, &CurvesDialog::autoLimits);
    connect(apply, &QPushButton::clicked, this, &CurvesDialog::applyAll);
    connect(buttons, &QDialogButtonBox::accepted, this, &CurvesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CurvesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(presets);
    layout->addLayout(bandsRow);
    layout->addWidget(buttons);

    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CurvesDialog::applyAll);
    connect(m_window, &CurveWindow::curveChanged, this, &CurvesDialog::curveEdited);
    loadBands();
}

void CurvesDialog::loadBands() {
    // Any band count other than three is edited as a single curve.
    const int n = m_target.curveBands() == 3 ? 3 : 1;
    m_curves.clear();
    for (int b = 0; b < n; ++b)
        m_curves.push_back(m_target.bandCurve(b));
    // This snapshot is what Cancel reapplies.
    m_original = m_curves;
    m_band = 0;
    const bool three = n == 3;
    // The band buttons and All Bands can be used only when there are three bands.
    for (QAbstractButton* b : m_bandGroup->buttons())
        b->setEnabled(three);
    m_allBands->setEnabled(three);
    if (three)
        m_bandGroup->button(0)->setChecked(true);
    showBand();
}

void CurvesDialog::showBand() {
    m_window->setCurve(m_curves[static_cast<std::size_t>(m_band)]);
    m_window->setHistogram(m_target.bandHistogram(m_band));
}

void CurvesDialog::refreshHistogram() {
    m_window->setHistogram(m_target.bandHistogram(m_band));
}

void CurvesDialog::bandsChanged() {
    const int n = m_target.curveBands() == 3 ? 3 : 1;
    if (n == bands())
        return;
    // The bands are reloaded only when the count changes; reloading drops any curve edits not yet
    // applied.
    loadBands();
    // Cancel can no longer restore a window of another shape.
    m_original.clear();
}

void CurvesDialog::curveEdited(const CurveParameters& curve) {
    // The edit goes to the shown band, and with Preview on it restarts the settle timer.
    m_curves[static_cast<std::size_t>(m_band)] = curve;
    if (m_preview->isChecked())
        m_settle.start();
}

void CurvesDialog::choosePreset(int preset) {
    for (int b = 0; b < bands(); ++b) {
        // Without All Bands, only the shown band takes the preset; presetCurve is given that
        // band's current curve.
        if (b != m_band && !m_allBands->isChecked())
            continue;
        CurveParameters& c = m_curves[static_cast<std::size_t>(b)];
        c = presetCurve(preset, c);
    }
    showBand();
    if (m_preview->isChecked())
        m_settle.start();
}

void CurvesDialog::chooseBand(int band) {
    if (band < 0 || band >= bands())
        return;
    m_band = band;
    // Picking a band unchecks All Bands, so a later preset changes that band alone.
    m_allBands->setChecked(false);
    showBand();
}

void CurvesDialog::autoLimits() {
    const std::vector<GreyLimits> limits = m_target.automaticBandLimits();
    // The limits may cover fewer bands than the dialog; any extra bands keep their curves.
    for (int b = 0; b < bands() && b < static_cast<int>(limits.size()); ++b)
        m_curves[static_cast<std::size_t>(b)] = defaultCurve(limits[static_cast<std::size_t>(b)]);
    // Auto Limits applies at once, whether or not Preview is on.
    applyAll();
    showBand();
}

void CurvesDialog::applyAll() {
    for (int b = 0; b < bands(); ++b) {
        const CurveParameters& c = m_curves[static_cast<std::size_t>(b)];
        m_target.applyCurve(b, c, curveTable(c));
    }
}

void CurvesDialog::accept() {
    applyAll();
    // The checkbox states are remembered only on OK.
    g_preview = m_preview->isChecked();
    g_allBands = m_allBands->isChecked();
    QDialog::accept();
}

void CurvesDialog::reject() {
    // Stopping the timer keeps a pending preview from applying the edited curves after the
    // restore.
    m_settle.stop();
    // The restore happens only while the snapshot matches the band count. After bandsChanged the
    // snapshot is empty, and Cancel leaves the applied curves in place.
    if (!m_original.empty() && static_cast<int>(m_original.size()) == bands()) {
        m_curves = m_original;
        applyAll();
    }
    QDialog::reject();
}

} // namespace imaging
