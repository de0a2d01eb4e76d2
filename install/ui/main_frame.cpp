/*
 * Main window that holds the picture view, is titled from the script, and is the parent for the
 * document's dialogs. Closing it stops the document.
 */
#include "main_frame.h"

#include "install_doc.h"
#include "install_view.h"

#include <QCloseEvent>

namespace installer {

namespace {
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 400;
} // namespace

CMainFrame::CMainFrame(CInstallDoc& document, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_view(new CInstallView(this)) {
    setCentralWidget(m_view);
    // At most 640 x 400, twice the picture, which the view stretches to fit.
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMaxWidth, kMaxHeight);
    setWindowTitle(document.title());
    document.setDialogParent(this);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Stopped before the close is accepted, so the interpreter's stop flag is raised and finished
    // is emitted while the window still exists.
    m_document.stop();
    event->accept();
}

} // namespace installer
