#pragma once
// The windows of temperature work: the "Slice" key window with its twelve key
// boxes, the "Temperature Slice Options" dialog, the "Meteosat Temperature
// Calibration" dialog opened by a double click on an infrared picture, and the
// animation view's stepped key dialog with its own options.
//
// Thread: user-interface thread.

#include "imaging/colour_table.h"
#include "imaging/temperature_slice.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// One 24 x 24 key box: a slice's colour, cross-hatched when no level falls in it.
class CSliceKeyBox : public QWidget {
    Q_OBJECT
public:
    explicit CSliceKeyBox(QWidget* parent = nullptr);
    void setColour(QColor colour, bool empty);
    bool isEmpty() const { return m_empty; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour = Qt::black;
    bool m_empty = true;
};

// The stepped slice's colour box.
using SliceColBox = CSliceKeyBox;

namespace imaging {

// Reads an integer edit within a range; a number outside it (or none) is
// refused with the range message and the edit gets the focus.
bool takeRangedInt(QWidget* dialog, QLineEdit* edit, int low, int high, int& value);

// Modeless "Slice" window of a picture view.
class SliceWindow : public QDialog {
    Q_OBJECT
public:
    explicit SliceWindow(QWidget* parent = nullptr);
    // The key of a slice palette built into table; labels in the unit given.
    void setKey(const SliceKey& key, const CColourTable& table, bool fahrenheit);
    CSliceKeyBox* keyBox(int slice) const { return m_boxes[static_cast<std::size_t>(slice)]; }
    QString label(int slice) const;

signals:
    // "Slice" was chosen in the options: rebuild the palette now.
    void sliceRequested();

private:
    void setup();

    std::array<CSliceKeyBox*, kSlices> m_boxes{};
    std::array<QLabel*, kSlices> m_labels{};
    // The unit of the boundaries beside the boxes.
    QLabel* m_unit = nullptr;
    bool m_fahrenheit = false;
};

// Modal "Temperature Slice Options"; works on sliceSettings().
class SliceOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SliceOptionsDialog(bool fahrenheit, QWidget* parent = nullptr);
    bool sliceChosen() const { return m_slice; }
    void accept() override;

private:
    bool store();
    void updateEnabled();

    bool m_fahrenheit;
    bool m_slice = false;
    QRadioButton* m_standard;
    QRadioButton* m_user;
    QLineEdit* m_min;
    QLineEdit* m_max;
    QCheckBox* m_auto;
};

// Modal "Meteosat Temperature Calibration" for the pixel value under the cursor.
class MeteosatCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    struct Points {
        int lowTemp;
        int lowValue;
        int highTemp;
        int highValue;
    };
    MeteosatCalibrationDialog(const Points& points, int value, bool fahrenheit,
                              QWidget* parent = nullptr);
    // The points in degrees C, once accepted.
    Points points() const { return m_points; }
    void accept() override;
    bool highSelected() const;

private:
    void select(bool high);

    Points m_points;
    int m_value;
    bool m_fahrenheit;
    QRadioButton* m_lowRadio;
    QRadioButton* m_highRadio;
    QLineEdit* m_lowTemp;
    QLineEdit* m_lowValue;
    QLineEdit* m_highTemp;
    QLineEdit* m_highValue;
};

// The animation view's key: one box and one "%d - %d" label per step.
class SteppedSliceDialog : public QDialog {
    Q_OBJECT
public:
    SteppedSliceDialog(int minC, int maxC, int steps, bool fahrenheit, QWidget* parent = nullptr);
    int steps() const { return m_steps; }
    QString label(int step) const;

signals:
    void setupRequested();
    // "Cancel": the steps are switched off.
    void sliceOff();

private:
    int m_steps;
    std::array<QLabel*, kMaxSliceSteps> m_labels{};
};

// The animation's "Temperature Slice Options": range and steps.
class SteppedSliceOptionsDialog : public QDialog {
    Q_OBJECT
public:
    SteppedSliceOptionsDialog(int minC, int maxC, int steps, bool fahrenheit,
                              QWidget* parent = nullptr);
    void accept() override;
    int minC() const { return m_minC; }
    int maxC() const { return m_maxC; }
    int steps() const { return m_stepsValue; }

private:
    bool m_fahrenheit;
    QLineEdit* m_min;
    QLineEdit* m_max;
    QLineEdit* m_steps;
    int m_minC = 0;
    int m_maxC = 0;
    int m_stepsValue = 1;
};

} // namespace imaging
