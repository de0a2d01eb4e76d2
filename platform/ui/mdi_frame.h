#pragma once
// The main window of a multiple-document program: child windows for documents,
// the document types, numbered commands with routing and update handlers, the
// recent-file list, and the progress display that long operations draw.

#include "command_target.h"
#include "document.h"
#include "document_template.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace platform {

class Document;

// Owned by the user-interface thread.
class MdiFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget* parent = nullptr);
    ~MdiFrame() override;

    // The program's one main frame (the most recently created one).
    static MdiFrame* instance();

    // --- document types -------------------------------------------------------
    const DocumentTemplate* registerTemplate(DocumentTemplate t);
    const std::vector<std::unique_ptr<DocumentTemplate>>& templates() const { return m_templates; }
    const DocumentTemplate* templateFor(const QString& path) const;
    const DocumentTemplate* templateNamed(const QString& name) const;

    // --- documents and views --------------------------------------------------
    // Opens a file with the document type its extension names (a document already
    // open under that path is activated instead). Shows a message and returns
    // null on failure. Virtual so that a program can treat some files differently
    // (a configuration file is loaded, not shown).
    virtual Document* openDocumentFile(const QString& path);
    // The same without a message, for lists of files that report their
    // failures together: on failure, failure says why in a sentence. Only
    // regular files are opened; a named pipe or a device is refused unopened.
    Document* openDocumentQuietly(const QString& path, QString* failure);
    // Makes a view of an existing document in a new child window and shows it.
    QMdiSubWindow* addView(Document* document, const DocumentTemplate* t);
    // Creates an empty document of the type and shows it.
    Document* newDocument(const DocumentTemplate* t);
    Document* activeDocument() const;
    QWidget* activeView() const;
    QList<Document*> documents() const;
    QList<QWidget*> viewsOf(const Document* document) const;
    QMdiArea* mdiArea() const { return m_mdi; }
    // Closes every child window, offering to save modified documents; false when
    // the user cancelled.
    bool closeAllDocuments();

    // --- commands -------------------------------------------------------------
    // The action that sends command id; created on first use.
    QAction* commandAction(int id, const QString& text = {},
                           const QList<QKeySequence>& shortcuts = {},
                           const QString& statusTip = {});
    QAction* findCommandAction(int id) const;
    // A menu item of its own that sends command id (see the implementation).
    QAction* menuItem(int id);
    // Offers the command along the route; false when nobody handled it.
    bool routeCommand(int id);
    // Asks the update handlers along the route for the command's state.
    CommandState queryCommand(int id);
    // Applies the update handlers to every action of a menu (called before it
    // shows) or to every command action (called while idle for toolbars).
    void updateMenu(QMenu* menu);
    void updateAllCommands();
    // The application-level target, last on the route.
    void setApplicationTarget(CommandTarget* target) { m_appTarget = target; }

    // --- recent files ---------------------------------------------------------
    static constexpr int kRecentFileCount = 6;
    QStringList recentFiles() const { return m_recent; }
    void setRecentFiles(const QStringList& files);
    void addRecentFile(const QString& path);
    // Where the recent-file items go: inserted before this action.
    void setRecentFilesAnchor(QMenu* menu, QAction* before);

    // --- menus of document types ----------------------------------------------
    // The menu bar action before which the active type's menus are shown, and
    // the File-menu action after which its file items and the document commands
    // (Close, Save, Save As, Print, Print Preview) are shown.
    void setDocumentMenuAnchors(QAction* beforeMenu, QMenu* fileMenu, QAction* fileItemsBefore);
    // Runs the update handlers of a menu each time it opens.
    void watchMenu(QMenu* menu);

    // --- progress -------------------------------------------------------------
    virtual void showProgress(const QString& caption, double fraction);
    virtual void endProgress(const QString& caption);

    // Sends a private notification to every child window (and their widgets)
    // below the main window, not to the main window itself.
    void broadcastToDescendants(int eventType);

    // Framework commands (open, save, close, exit, windows, recent files).
    bool onCommand(int id) override;
    bool onUpdateCommand(CommandState& state) override;

    // The file filter list of the open dialog, in the "Text|*.ext|...||" form.
    void setOpenFilter(const QString& filter) { m_openFilter = filter; }

signals:
    void recentFilesChanged();
    void activeDocumentChanged(platform::Document* document);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void fileOpen();

private:
    // Opens without a message; on failure messageId names the message that
    // fits and failure holds the reader's reason.
    Document* openDocument(const QString& path, int* messageId, QString* failure);
    void subWindowActivated(QMdiSubWindow* window);
    void showMenusOf(const DocumentTemplate* t);
    void rebuildRecentMenu();
    QString m_openFilter;
    int m_openFilterIndex = 0;

    QMdiArea* m_mdi = nullptr;
    std::vector<std::unique_ptr<DocumentTemplate>> m_templates;
    QHash<int, QAction*> m_actions;
    CommandTarget* m_appTarget = nullptr;
    QStringList m_recent;
    QMenu* m_recentMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    QList<QAction*> m_recentActions;
    QTimer* m_idleTimer = nullptr;
    QAction* m_docMenuAnchor = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_fileItemsAnchor = nullptr;
    QList<QAction*> m_documentFileItems;
    QHash<const DocumentTemplate*, QList<QAction*>> m_typeMenus;
    QHash<const DocumentTemplate*, QList<QAction*>> m_typeFileItems;
    const DocumentTemplate* m_menusShown = nullptr;
};

} // namespace platform
