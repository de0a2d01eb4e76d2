#pragma once
// The progress display drawn over the left of the status bar during long
// operations: a 300 × 20 bar 5 pixels from the left, the first 3 × p pixels dark
// red and the rest black, with the caption and "p%" centred on it in white.

#include <QString>
#include <QWidget>

class QPainter;

namespace app {

void paintProgress(QPainter& painter, const QString& caption, int percent);

// Owned by the user-interface thread; a child of the status bar.
class ProgressDisplay : public QWidget {
    Q_OBJECT
public:
    explicit ProgressDisplay(QWidget* statusBar);
    // Redraws only when the caption or the whole percentage changes.
    void show(const QString& caption, double fraction);
    void end(const QString& caption);
    int percent() const { return m_percent; }
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    int m_percent = -1;
};

} // namespace app
