#pragma once
// The frame around one view inside the main window. Closing the last view of a
// document offers to save it and then deletes the document.

#include "command_target.h"

#include <QMdiSubWindow>

namespace platform {

class Document;

// Owned by the user-interface thread.
class ChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit ChildFrame(QWidget* parent = nullptr);

    void attach(Document* document, QWidget* view);
    Document* document() const { return m_document; }
    QWidget* view() const { return widget(); }

    // Frames whose title the program sets itself ignore the document's title.
    void setFollowsDocumentTitle(bool on) { m_followTitle = on; }
    void updateTitle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Document* m_document = nullptr;
    bool m_followTitle = true;
};

} // namespace platform
