#pragma once
// The colour bar inside the Set Colours dialog: the 256 entries as a strip,
// a tick under every transition point, a pointer at the current level and a
// swatch of its colour. The pointer can be dragged, and runs of transition
// points can be dragged along the strip.

#include "imaging/colour_editing.h"

#include <QWidget>

#include <functional>
#include <optional>

class CColourTable;

// Owned by its dialog on the user-interface thread.
class CColourBar : public QWidget {
    Q_OBJECT
public:
    CColourBar(CColourTable& table, std::function<imaging::EditMode()> mode,
               QWidget* parent = nullptr);

    int level() const { return m_level; }
    void setLevel(int level);

    QSize sizeHint() const override { return {292, 48}; }

signals:
    // The current level changed through the mouse.
    void levelChosen(int level);
    // The table changed through a drag of transition points.
    void tableEdited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startMove(int level);

    CColourTable& m_table;
    std::function<imaging::EditMode()> m_mode;
    int m_level = 0;
    bool m_pointerDrag = false;
    std::optional<imaging::TransitionRunMove> m_move;
};
