#pragma once
// The modeless "Set Colours" dialog of a picture window: pick a level with the
// intensity bar, the histogram or the colour bar, and set its colour with the
// red, green and blue bars, either as a new transition point or for the whole
// block between transition points. Every change shows at once; Cancel puts
// back the table the dialog opened with.

#include "imaging/colour_editing.h"
#include "imaging/colour_table.h"

#include <QDialog>

#include <array>

class CColourBar;
class CHistBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace imaging {

class ImageDocumentOps;
class ViewColours;

// Owned by its view on the user-interface thread.
class SetColoursDialog : public QDialog {
    Q_OBJECT
public:
    SetColoursDialog(ViewColours& colours, ImageDocumentOps& ops, const QString& documentTitle,
                     QWidget* parent = nullptr);

    int level() const { return m_level; }
    void setLevel(int level);
    EditMode mode() const;
    void setMode(EditMode mode);
    // Sets the colour of the current level from the three bars' values.
    void setColour(int red, int green, int blue);

    // The table changed from outside: show it.
    void refresh();
    void refreshHistogram();

    // The mode last confirmed with OK in this run of the program.
    static EditMode lastMode();

    QString levelText() const;
    QString temperatureText() const;
    bool clearEnabled() const;
    CColourBar* colourBar() const { return m_bar; }
    CHistBox* histBox() const { return m_hist; }

public slots:
    void accept() override;
    void reject() override;
    void clearTransition();
    void setGrey();

private:
    void colourBarMoved();
    void showLevel();

    ViewColours& m_colours;
    ImageDocumentOps& m_ops;
    CColourTable m_saved;
    std::array<int, 256> m_temperatures{};
    bool m_calibrated = false;
    int m_level = 0;

    QScrollBar* m_intensity = nullptr;
    QScrollBar* m_red = nullptr;
    QScrollBar* m_green = nullptr;
    QScrollBar* m_blue = nullptr;
    QLabel* m_intensityText = nullptr;
    QLabel* m_redText = nullptr;
    QLabel* m_greenText = nullptr;
    QLabel* m_blueText = nullptr;
    QLabel* m_temperatureText = nullptr;
    CHistBox* m_hist = nullptr;
    CColourBar* m_bar = nullptr;
    QRadioButton* m_transitionMode = nullptr;
    QRadioButton* m_blockMode = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace imaging
