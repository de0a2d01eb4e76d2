#pragma once
// The installer's only view: its picture stretched over the window.

#include <QImage>
#include <QWidget>

namespace installer {

// Owned by the user-interface thread.
class CInstallView : public QWidget {
    Q_OBJECT
public:
    explicit CInstallView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace installer
