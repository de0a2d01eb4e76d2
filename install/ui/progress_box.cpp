/*
 * A modeless box with a text label above a framed percentage bar. setText and setPercent forward
 * to those two widgets.
 */
#include "progress_box.h"

#include "percent_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace installer {

ProgressBox::ProgressBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Install"));
    // Modeless, so the script keeps running and the main window stays usable while the box is
    // shown.
    setModal(false);
    m_text = new QLabel(this);
    // Long destination paths must not widen the box off the screen.
    m_text->setMinimumWidth(360);
    // Ignored lets the label be narrower than its text, so the 360-pixel minimum sets the width
    // instead.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    m_bar = new CPercentBox(frame);
    frameLayout->addWidget(m_bar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(frame);
}

void ProgressBox::setText(const QString& text) {
    m_text->setText(text);
}

QString ProgressBox::text() const {
    return m_text->text();
}

void ProgressBox::setPercent(int percent) {
    m_bar->setPercent(percent);
}

} // namespace installer
