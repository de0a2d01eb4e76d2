/*
 * Shows the drawn picture stretched to fill the whole widget.
 */
#include "install_view.h"

#include "install_picture.h"

#include <QPainter>

namespace installer {

CInstallView::CInstallView(QWidget* parent) : QWidget(parent), m_picture(installPicture()) {
    // drawImage covers the whole rect with an opaque image, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The minimum is half the picture, 160 x 100.
    setMinimumSize(kPictureWidth / 2, kPictureHeight / 2);
}

void CInstallView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), m_picture);
}

} // namespace installer
