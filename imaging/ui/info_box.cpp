/*
 * Shows three fixed-width text lines about the picture under the mouse, and provides static
 * helpers that build those lines for a point or for a dragged area. The box watches its MDI area:
 * it hides when another sub-window becomes active, and comes back with its own picture only if it
 * was visible when it left.
 */
#include "info_box.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace imaging {

InfoBox::InfoBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLabel*& l : m_lines) {
        l = new QLabel(this);
        l->setFont(fixed);
        // Sized to a sample wide line so that changing values do not make the box change width.
        l->setMinimumWidth(
            QFontMetrics(fixed).horizontalAdvance(QStringLiteral("I=255  T=-888xF")));
        layout->addWidget(l);
    }
    followPicture();
}

void InfoBox::followPicture() {
    QWidget* w = parentWidget();
    // Walks up the parents to the enclosing sub-window; without one, or outside an MDI area, the
    // box does not follow any picture.
    while (w && !qobject_cast<QMdiSubWindow*>(w))
        w = w->parentWidget();
    auto* picture = qobject_cast<QMdiSubWindow*>(w);
    if (!picture || !picture->mdiArea())
        return;
    connect(picture->mdiArea(), &QMdiArea::subWindowActivated, this,
            [this, picture](QMdiSubWindow* active) {
                if (active == picture) {
                    if (m_awayWithPicture)
                        show();
                    m_awayWithPicture = false;
                } else if (active && isVisible()) {
                    hide();
                    m_awayWithPicture = true;
                }
            });
}

void InfoBox::setLines(const QString& first, const QString& second, const QString& third) {
    m_lines[0]->setText(first);
    m_lines[1]->setText(second);
    m_lines[2]->setText(third);
}

QString InfoBox::line(int i) const {
    // Indexes outside 0..2 give an empty string rather than touching the array.
    return (i >= 0 && i < 3) ? m_lines[i]->text() : QString();
}

QStringList InfoBox::pointLines(int x, int y, int value, int temperature, bool calibrated,
                                bool fahrenheit) {
    QString third = QStringLiteral("I=%1").arg(value);
    // Only calibrated pictures get the temperature, followed by a degree sign and C or F as the
    // caller chooses.
    if (calibrated)
        third += QStringLiteral("  T=%1%2%3")
                     .arg(temperature)
                     .arg(QChar(0xB0))
                     .arg(fahrenheit ? QLatin1Char('F') : QLatin1Char('C'));
    return {QStringLiteral("X=%1").arg(x), QStringLiteral("Y=%1").arg(y), third};
}

QStringList InfoBox::areaLines(int x, int y, int width, int height, int value) {
    return {QStringLiteral("X=%1  W=%2").arg(x).arg(width),
            QStringLiteral("Y=%1  H=%2").arg(y).arg(height), QStringLiteral("I=%1").arg(value)};
}

} // namespace imaging
