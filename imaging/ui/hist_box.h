#pragma once
// The histogram inside the Set Colours dialog: one vertical line per level, a
// level holding 1/80 of the pixels reaching full height. A click picks the
// level under it.

#include <QWidget>

#include <array>
#include <cstdint>

// Owned by its dialog on the user-interface thread.
class CHistBox : public QWidget {
    Q_OBJECT
public:
    explicit CHistBox(QWidget* parent = nullptr);

    void setHistogram(const std::uint32_t* counts, std::uint32_t total);
    // Height of the line of one level (0 for an empty level).
    static int barHeight(std::uint32_t count, std::uint32_t total);

    QSize sizeHint() const override { return {266, 90}; }

signals:
    void levelClicked(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<std::uint32_t, 256> m_counts{};
    std::uint32_t m_total = 0;
};
