/*
 * Shows the program's HTML help pages in one shared non-modal window that holds a QTextBrowser
 * with Back, Forward, Contents and Close buttons. showHelp rejects a path that is not an existing
 * file and shows a warning box instead. Otherwise it reuses the window held by a static QPointer,
 * creating it on first use, then loads the page and brings the window forward. The window deletes
 * itself when closed, which turns the pointer null, so the next call builds a fresh window under
 * that call's parent.
 */
#include "help_viewer.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

namespace {

// One help window per program, with the usual history buttons.
class HelpWindow : public QDialog {
public:
    explicit HelpWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        m_browser = new QTextBrowser(this);
        // Links to other sites are handed to the desktop's browser instead of being loaded in this
        // window.
        m_browser->setOpenExternalLinks(true);
        auto* back = new QPushButton(QStringLiteral("< &Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward >"), this);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        // Both history buttons start disabled; the browser's backwardAvailable and
        // forwardAvailable signals then enable them as history builds up.
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        // home returns to the first page this window's browser loaded, not to the page most
        // recently passed to showHelp.
        connect(contents, &QPushButton::clicked, m_browser, &QTextBrowser::home);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addWidget(contents);
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser, 1);
        resize(720, 560);
    }

    // The file URL lets relative links in the page resolve against the page's own folder.
    void showPage(const QString& path) { m_browser->setSource(QUrl::fromLocalFile(path)); }

private:
    QTextBrowser* m_browser = nullptr;
};

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

void showHelp(QWidget* parent, const QString& pagePath, const QString& windowTitle) {
    if (!QFileInfo(pagePath).isFile()) {
        QMessageBox::warning(
            parent, windowTitle,
            QStringLiteral("The help pages are missing: %1 cannot be found.").arg(pagePath));
        return;
    }
    QPointer<HelpWindow>& window = helpWindow();
    // The parent and the Qt::Window flag apply only when the window is created; later calls with
    // another parent reuse the existing window.
    if (!window)
        window = new HelpWindow(parent);
    window->setWindowTitle(windowTitle);
    window->showPage(pagePath);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform
