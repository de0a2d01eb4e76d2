#pragma once
// The "Info" box of a picture window: the picture point and pixel value under
// the mouse, the temperature on calibrated pictures, and the size of an area
// while one is dragged.

#include <QDialog>

class QLabel;

namespace imaging {

// Owned by its view on the user-interface thread.
class InfoBox : public QDialog {
    Q_OBJECT
public:
    explicit InfoBox(QWidget* parent = nullptr);

    void setLines(const QString& first, const QString& second, const QString& third);
    QString line(int i) const;

    // The lines for a point, and while an area is dragged from anchor.
    static QStringList pointLines(int x, int y, int value, int temperature, bool calibrated,
                                  bool fahrenheit);
    static QStringList areaLines(int x, int y, int width, int height, int value);

private:
    // Follows its picture's window: away while another window is in front,
    // back when its picture is.
    void followPicture();

    QLabel* m_lines[3];
    bool m_awayWithPicture = false;
};

} // namespace imaging
