#pragma once
// The "Curves" dialog: the contrast curve of a picture window shaped with four
// handles over the picture's histogram, five preset shapes, one band (grey) or
// three (the red, green and blue of the NOAA composite), automatic limits, and
// Apply, OK and Cancel. The window it serves is reached through CurveTarget.

#include "imaging/contrast_curve.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace imaging {

// What the dialog asks of its picture window.
class CurveTarget {
public:
    virtual ~CurveTarget() = default;
    // 1 (grey) or 3 (red, green, blue).
    virtual int curveBands() const = 0;
    // The band's stored curve, or the straight ramp over 0..255 when none is set.
    virtual CurveParameters bandCurve(int band) const = 0;
    virtual void applyCurve(int band, const CurveParameters& curve, const TransferTable& table) = 0;
    // Automatic limits, one pair per band (the grey window also rewrites its
    // colour table with them).
    virtual std::vector<GreyLimits> automaticBandLimits() = 0;
    // The histogram shown behind the band's curve.
    virtual Histogram bandHistogram(int band) const = 0;
};

// The curve window: histogram, curve and handles; the handles follow the mouse.
class CurveWindow : public QWidget {
    Q_OBJECT
public:
    explicit CurveWindow(QWidget* parent = nullptr);
    void setCurve(const CurveParameters& curve);
    const CurveParameters& curve() const { return m_curve; }
    void setHistogram(const Histogram& histogram);

    // Screen point of a level and output, and back.
    QPoint screenPoint(int level, int output) const;
    QSize sizeHint() const override { return {300, 220}; }

signals:
    void curveChanged(const imaging::CurveParameters& curve);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CurveParameters m_curve;
    Histogram m_histogram{};
    int m_dragging = -1;
};

// Modeless; owned by its window, one at a time.
class CurvesDialog : public QDialog {
    Q_OBJECT
public:
    CurvesDialog(CurveTarget& target, const QString& documentTitle, QWidget* parent = nullptr);

    int bands() const { return static_cast<int>(m_curves.size()); }
    int currentBand() const { return m_band; }
    const CurveParameters& bandCurve(int band) const {
        return m_curves[static_cast<std::size_t>(band)];
    }
    CurveWindow* curveWindow() const { return m_window; }
    QCheckBox* previewBox() const { return m_preview; }
    QCheckBox* allBandsBox() const { return m_allBands; }

    void choosePreset(int preset);
    void chooseBand(int band);
    void autoLimits();
    // Applies every band's curve to the window.
    void applyAll();
    // The window's histogram changed (an area was chosen).
    void refreshHistogram();
    // The window changed its number of bands (the composite was switched).
    void bandsChanged();

    void accept() override;
    void reject() override;

private:
    void loadBands();
    void showBand();
    void curveEdited(const CurveParameters& curve);

    CurveTarget& m_target;
    std::vector<CurveParameters> m_curves;
    std::vector<CurveParameters> m_original;
    int m_band = 0;
    CurveWindow* m_window;
    QButtonGroup* m_bandGroup;
    QCheckBox* m_preview;
    QCheckBox* m_allBands;
    // Preview repaints the picture once the curve has stopped changing.
    QTimer m_settle;
};

} // namespace imaging
