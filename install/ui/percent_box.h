#pragma once
// The progress bar of the installer's progress box: the done part in blue, the
// rest in black, and the percentage in white across the middle.

#include <QWidget>

namespace installer {

// Owned by the user-interface thread.
class CPercentBox : public QWidget {
    Q_OBJECT
public:
    explicit CPercentBox(QWidget* parent = nullptr);

    // Clamped to 0..100.
    void setPercent(int percent);
    int percent() const { return m_percent; }

    QSize sizeHint() const override { return {240, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
};

} // namespace installer
