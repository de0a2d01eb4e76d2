/*
 * Loads a BMP file and shows it in a frameless, always-on-top label centred on the primary screen.
 * The label deletes itself when it closes. It closes on a two-second timer, or on the first key or
 * mouse press that its application-wide event filter sees.
 */
#include "startup_picture.h"

#include "platform/file_io.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace app {

StartupPicture* StartupPicture::showFile(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    // Read at every start: a named pipe in the picture's place must not hold it.
    QFile file;
    QImage image;
    if (!platform::openRegularFile(path, file) || !image.load(&file, "BMP"))
        return nullptr;
    auto* picture = new StartupPicture(QPixmap::fromImage(image));
    const QScreen* screen = QApplication::primaryScreen();
    if (screen) {
        QRect r(QPoint(0, 0), image.size());
        r.moveCenter(screen->geometry().center());
        picture->setGeometry(r);
    }
    picture->show();
    return picture;
}

StartupPicture::StartupPicture(const QPixmap& pixmap)
    : QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setPixmap(pixmap);
    setFixedSize(pixmap.size());
    QTimer::singleShot(2000, this, &QWidget::close);
    qApp->installEventFilter(this);
}

bool StartupPicture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The filter is removed first, so no further events reach a picture that is closing and
        // about to be deleted.
        qApp->removeEventFilter(this);
        close();
        break;
    default:
        break;
    }
    // Every event is passed on unchanged, so the press that closes the picture still reaches the
    // widget it was meant for.
    return QLabel::eventFilter(watched, event);
}

} // namespace app
