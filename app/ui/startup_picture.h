#pragma once
// The start-up picture: HALVEX.SPB (a Windows bitmap) shown centred in a
// borderless window of its own size for 2 seconds, or until the first key press
// or mouse click anywhere in the program.

#include <QLabel>

namespace app {

// Owned by the user-interface thread; deletes itself when it closes.
class StartupPicture : public QLabel {
    Q_OBJECT
public:
    // Shows the picture when the file can be read; returns null otherwise.
    static StartupPicture* showFile(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StartupPicture(const QPixmap& pixmap);
};

} // namespace app
