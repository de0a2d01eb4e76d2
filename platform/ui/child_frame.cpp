#include "child_frame.h"

#include "document.h"
#include "mdi_frame.h"

#include <QCloseEvent>

namespace platform {

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildFrame::attach(Document* document, QWidget* view) {
    m_document = document;
    setWidget(view);
    connect(document, &Document::titleChanged, this, &ChildFrame::updateTitle);
    connect(document, &Document::modifiedChanged, this, &ChildFrame::updateTitle);
    updateTitle();
}

void ChildFrame::updateTitle() {
    if (!m_followTitle || !m_document)
        return;
    setWindowTitle(m_document->title() +
                   (m_document->isModified() ? QStringLiteral("*") : QString()));
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    MdiFrame* frame = MdiFrame::instance();
    if (m_document && frame) {
        const bool lastView = frame->viewsOf(m_document).size() <= 1;
        if (lastView) {
            emit m_document->closing();
            if (!m_document->saveModified(this)) {
                event->ignore();
                return;
            }
            Document* doc = m_document;
            m_document = nullptr;
            // The view lives until this window is deleted, and until then
            // queued work (a clock tick) may still reach it and its document:
            // the document goes only after both.
            connect(this, &QObject::destroyed, doc, &QObject::deleteLater);
        }
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace platform
