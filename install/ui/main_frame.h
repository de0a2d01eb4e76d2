#pragma once
// The installer's main window: the picture, with the progress box and the
// dialogs above it. At most 640 x 400.

#include <QMainWindow>

namespace installer {

class CInstallDoc;
class CInstallView;

// Owned by the user-interface thread.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CInstallDoc& document, QWidget* parent = nullptr);

    CInstallView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CInstallDoc& m_document;
    CInstallView* m_view;
};

} // namespace installer
