/*
 * Runs the main window of a multi-document program. Child windows pair a document with its view,
 * and both are built through registered document templates. Commands are numbered: commandAction
 * and menuItem make actions that call routeCommand, which offers the id to the active view, its
 * document, the child frame, this frame and the application target in turn. queryCommand asks the
 * same chain for the enabled, checked and text state; an idle timer and each watched menu's
 * aboutToShow apply it. Opened and saved paths feed a recent-file list that is capped and rebuilt
 * into a menu.
 */
#include "mdi_frame.h"

#include "child_frame.h"
#include "document.h"
#include "framework_messages.h"
#include "message_box.h"
#include "named_file_dialog.h"
#include "platform/file_io.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {
// The QPointer turns null when the frame is destroyed, so instance() never returns a dangling
// frame; the last frame constructed wins.
QPointer<MdiFrame> g_instance;
// Property names that mark an action with its command number and a menu as already connected.
constexpr const char* kCommandProperty = "kelmorthCommand";
constexpr const char* kWatchedProperty = "kelmorthWatched";
} // namespace

MdiFrame::MdiFrame(QWidget* parent) : QMainWindow(parent) {
    g_instance = this;
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    setAcceptDrops(true);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MdiFrame::subWindowActivated);
    // Toolbar buttons follow their update handlers while the program is idle.
    m_idleTimer = new QTimer(this);
    // Every 250 ms, so each command's update handlers run about four times a second.
    m_idleTimer->setInterval(250);
    connect(m_idleTimer, &QTimer::timeout, this, &MdiFrame::updateAllCommands);
    m_idleTimer->start();
}

MdiFrame::~MdiFrame() {
    // The child windows are torn down after this part of the frame is gone:
    // their activation changes must not reach it then.
    disconnect(m_mdi, nullptr, this, nullptr);
}

MdiFrame* MdiFrame::instance() {
    return g_instance.data();
}

// Each template lives in its own heap object, so the returned pointer stays valid as the vector
// grows.
const DocumentTemplate* MdiFrame::registerTemplate(DocumentTemplate t) {
    m_templates.push_back(std::make_unique<DocumentTemplate>(std::move(t)));
    return m_templates.back().get();
}

// The first registered template whose matches accepts the path wins, so registration order settles
// overlapping types.
const DocumentTemplate* MdiFrame::templateFor(const QString& path) const {
    for (const auto& t : m_templates) {
        if (t->matches(path))
            return t.get();
    }
    return nullptr;
}

const DocumentTemplate* MdiFrame::templateNamed(const QString& name) const {
    for (const auto& t : m_templates) {
        if (t->name == name)
            return t.get();
    }
    return nullptr;
}

// kUnknownType is given only the path; every other failure is reported as kFailedToOpen with the
// path and the reader's reason.
Document* MdiFrame::openDocumentFile(const QString& path) {
    int messageId = 0;
    QString failure;
    Document* doc = openDocument(path, &messageId, &failure);
    if (!doc && messageId == fwmsg::kUnknownType)
        showMessage(this, frameworkMessages(), fwmsg::kUnknownType,
                    {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {path}});
    else if (!doc)
        showMessage(
            this, frameworkMessages(), fwmsg::kFailedToOpen,
            {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {path, failure}});
    return doc;
}

Document* MdiFrame::openDocumentQuietly(const QString& path, QString* failure) {
    int messageId = 0;
    QString reason;
    Document* doc = openDocument(path, &messageId, &reason);
    // A null failure pointer discards the reason; the null return alone signals the failure.
    if (!doc && failure)
        *failure = messageId == fwmsg::kUnknownType
                       ? QStringLiteral("This file is not of a type the program opens.")
                       : reason;
    return doc;
}

Document* MdiFrame::openDocument(const QString& path, int* messageId, QString* failure) {
    // canonicalFilePath is empty for a path that does not exist, so such a path never matches an
    // open document and goes on to the reader, which reports the failure.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (Document* doc : documents()) {
        if (!doc->path().isEmpty() && !canonical.isEmpty() &&
            QFileInfo(doc->path()).canonicalFilePath() == canonical) {
            const QList<QWidget*> views = viewsOf(doc);
            // Activates the child window of the document's first view; a document with no view is
            // still returned, but nothing is activated.
            if (!views.isEmpty())
                m_mdi->setActiveSubWindow(
                    qobject_cast<QMdiSubWindow*>(views.first()->parentWidget()));
            return doc;
        }
    }
    const DocumentTemplate* t = templateFor(path);
    // messageId is kUnknownType only for a missing template or document factory; every later
    // failure is kFailedToOpen.
    if (!t || !t->makeDocument) {
        *messageId = fwmsg::kUnknownType;
        return nullptr;
    }
    *messageId = fwmsg::kFailedToOpen;
    // A named pipe would hold the reader until something wrote to it.
    if (const QString problem = regularFileProblem(path); !problem.isEmpty()) {
        *failure = problem;
        return nullptr;
    }
    // The document is owned by the frame from the start, so a failed read has to delete it
    // explicitly, as below.
    Document* doc = t->makeDocument();
    doc->setParent(this);
    doc->setDocumentTemplate(t);
    if (!doc->openFile(path, failure)) {
        delete doc;
        return nullptr;
    }
    // The path, the clean state and the recent-file entry are set only after a successful read,
    // and the view is made last.
    doc->setPath(path);
    doc->setModified(false);
    addRecentFile(path);
    addView(doc, t);
    return doc;
}

QMdiSubWindow* MdiFrame::addView(Document* document, const DocumentTemplate* t) {
    // Parent and template are filled in only when missing, so a second view keeps the document's
    // first owner and type.
    if (!document->parent())
        document->setParent(this);
    if (!document->documentTemplate())
        document->setDocumentTemplate(t);
    // UniqueConnection keeps extra views from adding duplicate connections, so one Save As adds
    // the new path to the recent list once.
    connect(document, &Document::savedAs, this, &MdiFrame::addRecentFile, Qt::UniqueConnection);
    QWidget* view = t && t->makeView ? t->makeView(document, nullptr) : nullptr;
    // Without a view factory, or when it returns null, no child window is made and the document
    // stays owned by the frame with no window.
    if (!view)
        return nullptr;
    QMdiSubWindow* sub = t->makeFrame ? t->makeFrame(nullptr) : new ChildFrame;
    // Only a ChildFrame gets the document attached; a plain sub window shows the view, but
    // documents(), viewsOf() and activeDocument() cannot see its document.
    if (auto* child = qobject_cast<ChildFrame*>(sub))
        child->attach(document, view);
    else
        sub->setWidget(view);
    // Closing the child window deletes it, which drops it from subWindowList and so from
    // documents().
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_mdi->addSubWindow(sub);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

Document* MdiFrame::newDocument(const DocumentTemplate* t) {
    if (!t || !t->makeDocument)
        return nullptr;
    Document* doc = t->makeDocument();
    doc->setParent(this);
    doc->setDocumentTemplate(t);
    // A failed newDocument deletes the document; nothing is added to the recent list because there
    // is no path.
    if (!doc->newDocument()) {
        delete doc;
        return nullptr;
    }
    addView(doc, t);
    return doc;
}

Document* MdiFrame::activeDocument() const {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (auto* child = qobject_cast<ChildFrame*>(sub))
        return child->document();
    return nullptr;
}

QWidget* MdiFrame::activeView() const {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<Document*> MdiFrame::documents() const {
    QList<Document*> out;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        auto* child = qobject_cast<ChildFrame*>(sub);
        // The contains check lists a document with several views once, in the order of its first
        // child window.
        if (child && child->document() && !out.contains(child->document()))
            out << child->document();
    }
    return out;
}

QList<QWidget*> MdiFrame::viewsOf(const Document* document) const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        auto* child = qobject_cast<ChildFrame*>(sub);
        if (child && child->document() == document && child->widget())
            out << child->widget();
    }
    return out;
}

bool MdiFrame::closeAllDocuments() {
    // Stops at the first child window that refuses to close; the windows closed before it stay
    // closed.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->close())
            return false;
    }
    return true;
}

QAction* MdiFrame::commandAction(int id, const QString& text, const QList<QKeySequence>& shortcuts,
                                 const QString& statusTip) {
    // There is one action per id; later calls change text, shortcuts or status tip only when given
    // non-empty values, so commandAction(id) fetches the action unchanged.
    QAction* action = m_actions.value(id);
    if (!action) {
        action = new QAction(text, this);
        action->setProperty(kCommandProperty, id);
        connect(action, &QAction::triggered, this, [this, id] { routeCommand(id); });
        addAction(action); // shortcuts work wherever the focus is in the window
        m_actions.insert(id, action);
    } else if (!text.isEmpty()) {
        action->setText(text);
    }
    if (!shortcuts.isEmpty())
        action->setShortcuts(shortcuts);
    if (!statusTip.isEmpty())
        action->setStatusTip(statusTip);
    return action;
}

QAction* MdiFrame::findCommandAction(int id) const {
    return m_actions.value(id);
}

QAction* MdiFrame::menuItem(int id) {
    // A separate item, so that hiding it in one menu leaves the command's
    // toolbar button and shortcut alone; it shares the number, the texts and
    // the update handlers.
    QAction* command = commandAction(id);
    auto* item = new QAction(command->text(), this);
    item->setProperty(kCommandProperty, id);
    item->setStatusTip(command->statusTip());
    // A shortcut is shown after a tab as the item's legend, for example "Save\tCtrl+S"; the texts
    // are copied once, when the item is made.
    const QKeySequence key = command->shortcut();
    if (!key.isEmpty())
        item->setText(command->text() + QLatin1Char('\t') + key.toString(QKeySequence::NativeText));
    connect(item, &QAction::triggered, this, [this, id] { routeCommand(id); });
    return item;
}

bool MdiFrame::routeCommand(int id) {
    // Bring the command's state up to date first: an accelerator may fire
    // between two idle updates.
    const CommandState state = queryCommand(id);
    // A disabled command reaches no handler; the first target whose onCommand returns true ends
    // the route.
    if (!state.enabled)
        return false;
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (sub) {
        // A view or sub window that does not derive from CommandTarget is skipped.
        if (auto* view = dynamic_cast<CommandTarget*>(sub->widget()); view && view->onCommand(id))
            return true;
        if (auto* child = qobject_cast<ChildFrame*>(sub)) {
            if (child->document() && child->document()->onCommand(id))
                return true;
        }
        if (auto* frame = dynamic_cast<CommandTarget*>(sub); frame && frame->onCommand(id))
            return true;
    }
    if (onCommand(id))
        return true;
    return m_appTarget && m_appTarget->onCommand(id);
}

CommandState MdiFrame::queryCommand(int id) {
    CommandState state;
    state.id = id;
    // The action's current checkable and checked values seed the state, so a handler that sets
    // only enabled leaves the check mark as it is.
    if (QAction* a = m_actions.value(id)) {
        state.checkable = a->isCheckable();
        state.checked = a->isChecked();
    }
    auto decided = [&state](CommandTarget* t) { return t && t->onUpdateCommand(state); };
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    bool done = false;
    if (sub) {
        done = decided(dynamic_cast<CommandTarget*>(sub->widget()));
        if (!done) {
            auto* child = qobject_cast<ChildFrame*>(sub);
            done = decided(child ? child->document() : nullptr);
        }
        if (!done)
            done = decided(dynamic_cast<CommandTarget*>(sub));
    }
    if (!done)
        done = decided(this);
    if (!done)
        done = decided(m_appTarget);
    // No target claimed the id, so the command is disabled.
    if (!done)
        state.enabled = false;
    return state;
}

namespace {
void applyState(QAction* a, const CommandState& s) {
    a->setEnabled(s.enabled);
    // An action's checkable flag is only ever added here, never cleared; its check follows the
    // state once the action is checkable.
    if (s.checkable || a->isCheckable()) {
        a->setCheckable(s.checkable || a->isCheckable());
        a->setChecked(s.checked);
    }
    if (!s.text.isEmpty() && s.text != a->text())
        a->setText(s.text);
}
} // namespace

void MdiFrame::updateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        const QVariant id = a->property(kCommandProperty);
        // Separators, submenus and actions that were not made as commands carry no number and are
        // left alone.
        if (!id.isValid())
            continue;
        CommandState state = queryCommand(id.toInt());
        // A menu item keeps its shortcut legend after a text from the handlers.
        if (!state.text.isEmpty() && a->text().contains(QLatin1Char('\t')))
            state.text += a->text().mid(a->text().indexOf(QLatin1Char('\t')));
        applyState(a, state);
    }
}

void MdiFrame::updateAllCommands() {
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        applyState(it.value(), queryCommand(it.key()));
}

void MdiFrame::setRecentFiles(const QStringList& files) {
    // Only the first kRecentFileCount (6) paths are kept.
    m_recent = files.mid(0, kRecentFileCount);
    rebuildRecentMenu();
    emit recentFilesChanged();
}

void MdiFrame::addRecentFile(const QString& path) {
    // Paths are stored absolute, and removing before prepending moves a reopened file to the top:
    // [a, b, c] plus b gives [b, a, c].
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recent.removeAll(absolute);
    m_recent.prepend(absolute);
    while (m_recent.size() > kRecentFileCount)
        m_recent.removeLast();
    rebuildRecentMenu();
    emit recentFilesChanged();
}

void MdiFrame::setRecentFilesAnchor(QMenu* menu, QAction* before) {
    m_recentMenu = menu;
    m_recentAnchor = before;
    rebuildRecentMenu();
}

void MdiFrame::rebuildRecentMenu() {
    if (!m_recentMenu)
        return;
    // Earlier items are only removed from the menu; they stay in m_actions and are reused for the
    // same numbers.
    for (QAction* a : m_recentActions) {
        m_recentMenu->removeAction(a);
    }
    m_recentActions.clear();
    for (int i = 0; i < m_recent.size(); ++i) {
        // Entry i uses command kFileMruFirst + i, labelled "&1 name" for the first entry, with the
        // full path as its status tip.
        QAction* a = commandAction(cmd::kFileMruFirst + i);
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(m_recent[i]).fileName()));
        a->setStatusTip(m_recent[i]);
        m_recentMenu->insertAction(m_recentAnchor, a);
        m_recentActions << a;
    }
    // The separator is tracked with the items, so the next rebuild removes it too, and no
    // separator appears when the list is empty.
    if (!m_recentActions.isEmpty())
        m_recentActions << m_recentMenu->insertSeparator(m_recentAnchor);
}

// These do nothing here; they are virtual so a program can display progress.
void MdiFrame::showProgress(const QString&, double) {}

void MdiFrame::endProgress(const QString&) {}

void MdiFrame::broadcastToDescendants(int eventType) {
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // The widget list is taken before any event is sent, and each child window receives the
        // event before its own widgets.
        const QList<QWidget*> widgets = sub->findChildren<QWidget*>();
        QEvent e(static_cast<QEvent::Type>(eventType));
        QApplication::sendEvent(sub, &e);
        for (QWidget* w : widgets)
            QApplication::sendEvent(w, &e);
    }
    // Modeless dialogs and tool windows are children of the main window too.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) {
            QEvent e(static_cast<QEvent::Type>(eventType));
            QApplication::sendEvent(w, &e);
        }
    }
}

bool MdiFrame::onCommand(int id) {
    switch (id) {
    case cmd::kFileOpen:
        fileOpen();
        return true;
    case cmd::kFileClose:
        // Closing the active child window may ask to save its document; the command counts as
        // handled even when no window is open.
        if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
            sub->close();
        return true;
    case cmd::kAppExit:
        close();
        return true;
    case cmd::kWindowCascade:
        m_mdi->cascadeSubWindows();
        return true;
    case cmd::kWindowTileHorz:
    case cmd::kWindowArrange:
        m_mdi->tileSubWindows();
        return true;
    default:
        break;
    }
    // Id kFileMruFirst + 2, for example, gives index 2, the third recent path.
    if (id >= cmd::kFileMruFirst && id < cmd::kFileMruFirst + kRecentFileCount) {
        const int index = id - cmd::kFileMruFirst;
        if (index < m_recent.size()) {
            const QString path = m_recent[index];
            // A missing file is dropped from the list, but opening is still attempted, so the user
            // sees the failure message.
            if (!QFileInfo::exists(path)) {
                m_recent.removeAt(index);
                rebuildRecentMenu();
            }
            openDocumentFile(path);
        }
        return true;
    }
    return false;
}

bool MdiFrame::onUpdateCommand(CommandState& state) {
    switch (state.id) {
    case cmd::kFileOpen:
    case cmd::kAppExit:
        state.enabled = true;
        return true;
    case cmd::kFileClose:
    case cmd::kWindowCascade:
    case cmd::kWindowTileHorz:
    case cmd::kWindowArrange:
        state.enabled = m_mdi->activeSubWindow() != nullptr;
        return true;
    default:
        break;
    }
    if (state.id >= cmd::kFileMruFirst && state.id < cmd::kFileMruFirst + kRecentFileCount) {
        // A recent-file command is enabled only while the list has an entry at its index.
        state.enabled = state.id - cmd::kFileMruFirst < m_recent.size();
        return true;
    }
    return false;
}

void MdiFrame::fileOpen() {
    QString filter = m_openFilter;
    // Without a set filter, each template adds "filter|*extension|", then All Files, and the
    // closing "||" ends the list for parseFilterList.
    if (filter.isEmpty()) {
        for (const auto& t : m_templates)
            filter += QStringLiteral("%1|*%2|").arg(t->filter, t->extension);
        filter += QStringLiteral("All Files (*.*)|*.*||");
    }
    CNamedFileDialog dialog(CNamedFileDialog::Mode::Open, QStringLiteral("Open File"),
                            QStringLiteral("DAT"), filter);
    dialog.setFilterIndex(m_openFilterIndex);
    if (!dialog.exec(this))
        return;
    // The chosen filter is remembered only for the lifetime of this frame.
    m_openFilterIndex = dialog.filterIndex();
    openDocumentFile(dialog.path());
}

void MdiFrame::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the program running when the user cancels saving any document.
    if (!closeAllDocuments()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MdiFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MdiFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        // Only local files are opened, each one separately, so each failure shows its own message.
        if (url.isLocalFile())
            openDocumentFile(url.toLocalFile());
    }
    event->acceptProposedAction();
}

void MdiFrame::watchMenu(QMenu* menu) {
    // A mark on the menu itself, so a menu is connected once however often it
    // is offered.
    if (!menu->property(kWatchedProperty).toBool()) {
        menu->setProperty(kWatchedProperty, true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
    }
    for (QAction* a : menu->actions()) {
        if (a->menu())
            watchMenu(a->menu());
    }
}

void MdiFrame::setDocumentMenuAnchors(QAction* beforeMenu, QMenu* fileMenu,
                                      QAction* fileItemsBefore) {
    m_docMenuAnchor = beforeMenu;
    m_fileMenu = fileMenu;
    m_fileItemsAnchor = fileItemsBefore;
    if (!m_fileMenu)
        return;
    // The document commands of the File menu, shown only while a document is
    // active.
    m_documentFileItems << m_fileMenu->insertSeparator(m_fileItemsAnchor);
    for (int id : {cmd::kFileClose, cmd::kFileSave, cmd::kFileSaveAs}) {
        QAction* a = menuItem(id);
        m_fileMenu->insertAction(m_fileItemsAnchor, a);
        m_documentFileItems << a;
    }
    m_documentFileItems << m_fileMenu->insertSeparator(m_fileItemsAnchor);
    for (int id : {cmd::kFilePrint, cmd::kFilePrintPreview}) {
        QAction* a = menuItem(id);
        m_fileMenu->insertAction(m_fileItemsAnchor, a);
        m_documentFileItems << a;
    }
    // These commands start hidden, until a document's template is shown.
    showMenusOf(nullptr);
}

void MdiFrame::showMenusOf(const DocumentTemplate* t) {
    for (QAction* a : m_documentFileItems)
        a->setVisible(t != nullptr);
    // A template's menus and File items are built the first time it becomes active and are kept
    // after that; later activations only show or hide them.
    if (t && !m_typeMenus.contains(t)) {
        QList<QAction*> menus;
        if (t->makeMenus) {
            for (QMenu* m : t->makeMenus(this)) {
                // Passing the menu's own window flags keeps it a popup, because setParent without
                // flags would reset them.
                m->setParent(this, m->windowFlags());
                watchMenu(m);
                menus << (m_docMenuAnchor ? menuBar()->insertMenu(m_docMenuAnchor, m)
                                          : menuBar()->addMenu(m));
            }
        }
        m_typeMenus.insert(t, menus);
        QList<QAction*> items;
        if (t->makeFileItems && m_fileMenu) {
            for (QAction* a : t->makeFileItems(this)) {
                m_fileMenu->insertAction(m_fileItemsAnchor, a);
                items << a;
            }
        }
        m_typeFileItems.insert(t, items);
    }
    // Only the active template's menus and items stay visible; a null template hides all of them
    // along with the document commands.
    for (auto it = m_typeMenus.cbegin(); it != m_typeMenus.cend(); ++it) {
        for (QAction* a : it.value())
            a->setVisible(it.key() == t);
    }
    for (auto it = m_typeFileItems.cbegin(); it != m_typeFileItems.cend(); ++it) {
        for (QAction* a : it.value())
            a->setVisible(it.key() == t);
    }
    m_menusShown = t;
}

void MdiFrame::subWindowActivated(QMdiSubWindow*) {
    // The argument is ignored and the active document is read again; when the last window closes,
    // this resolves to null and hides the document menus.
    Document* doc = activeDocument();
    showMenusOf(doc ? doc->documentTemplate() : nullptr);
    emit activeDocumentChanged(doc);
    updateAllCommands();
}

} // namespace platform
