#pragma once
// The "Transect" window: the pixel values along a line drawn on the picture,
// as one polyline over light grey.

#include "imaging/view_geometry.h"

#include <QDialog>

#include <array>

class QFrame;

// Owned by its view on the user-interface thread.
class CTransectBox : public QDialog {
    Q_OBJECT
public:
    explicit CTransectBox(QWidget* parent = nullptr);

    void setSamples(const std::array<int, imaging::kTransectSamples>& samples);
    const std::array<int, imaging::kTransectSamples>& samples() const { return m_samples; }

    // The polyline's point for sample i in a plot box of the given size.
    static QPoint plotPoint(int i, int value, QSize box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* m_plot;
    std::array<int, imaging::kTransectSamples> m_samples{};
};
