/*
 * Implements the UserInterface calls with Qt dialogs parented to the active window. Each dialog
 * runs modally, and its result comes back as an optional that is empty on Cancel. Message boxes
 * and file dialogs go through the platform layer, whose answerers the two setters at the end
 * replace. runDownload keeps the window alive by running the download on a worker thread and
 * polling shared atomics from a timer inside a local event loop. activeUserInterface chooses among
 * an installed interface, these dialogs and the fallback.
 */
#include "dialog_user_interface.h"

#include "elements_dialog.h"
#include "internet_location_dialog.h"
#include "progress_window.h"
#include "select_satellite_dialog.h"
#include "skorval/skorval_messages.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

namespace skorval {

namespace {

// The element files have no fixed names or extensions.
const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*||");

// Stop, and any value outside the enum, fall through to the critical icon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        break;
    }
    return QMessageBox::Critical;
}

// Returns empty when the dialog is cancelled or gives an empty path; otherwise the path in the
// 8-bit file-name encoding of QFile::encodeName. Only Save asks before overwriting.
std::optional<std::string> chooseFile(platform::CNamedFileDialog::Mode mode, const QString& title,
                                      const std::string& suggestedName, QWidget* parent) {
    // The dialog starts in the current directory and leaves it as it was.
    platform::CNamedFileDialog dialog(mode, title, QString(), kAllFiles, QDir::currentPath());
    dialog.setFileName(QString::fromStdString(suggestedName));
    dialog.setConfirmOverwrite(mode == platform::CNamedFileDialog::Mode::Save);
    if (!dialog.exec(parent) || dialog.path().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.path()).toStdString();
}

} // namespace

DialogUserInterface::DialogUserInterface() = default;
DialogUserInterface::~DialogUserInterface() = default;

// One instance for the whole process, built on first use.
DialogUserInterface& DialogUserInterface::instance() {
    static DialogUserInterface ui;
    return ui;
}

// Null when no window of the application is active; the dialogs then open without a parent.
QWidget* DialogUserInterface::parentWindow() {
    return QApplication::activeWindow();
}

std::optional<std::size_t>
DialogUserInterface::selectSatellite(const std::vector<std::string>& entries) {
    SelectSatelliteDialog dialog(entries, parentWindow());
    // A negative chosen entry counts as no choice even after OK.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenEntry() < 0)
        return std::nullopt;
    return static_cast<std::size_t>(dialog.chosenEntry());
}

std::optional<ElementsForm> DialogUserInterface::editElements(const ElementsForm& initial,
                                                              ElementsMode mode,
                                                              const ElementsValidator& validate) {
    ElementsDialog dialog(initial, mode, validate, parentWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read back only after OK, by which time ElementsDialog::accept has range-checked and
    // validated the form.
    return dialog.form();
}

bool DialogUserInterface::confirm(int messageId, const QStringList& args, MessageIcon icon) {
    platform::MessageBoxOptions options;
    options.icon = boxIcon(icon);
    options.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    options.defaultButton = QMessageBox::Ok;
    options.args = args;
    // True only for OK; any other button, or closing the box, gives false.
    return platform::showMessage(parentWindow(), messages(), messageId, options) == QMessageBox::Ok;
}

void DialogUserInterface::showMessage(int messageId, const QStringList& args, MessageIcon icon) {
    platform::MessageBoxOptions options;
    options.icon = boxIcon(icon);
    options.args = args;
    platform::showMessage(parentWindow(), messages(), messageId, options);
}

std::optional<std::string> DialogUserInterface::chooseOpenFile(const std::string& suggestedName) {
    return chooseFile(platform::CNamedFileDialog::Mode::Open, QStringLiteral("Open"), suggestedName,
                      parentWindow());
}

std::optional<std::string> DialogUserInterface::chooseSaveFile(const std::string& suggestedName) {
    return chooseFile(platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save As"),
                      suggestedName, parentWindow());
}

std::optional<std::string>
DialogUserInterface::chooseInternetLocation(const std::vector<std::string>& entries) {
    InternetLocationDialog dialog(entries, parentWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.url();
}

// The worker and the loop share control and result by reference, and done is the worker's only
// signal to the loop. Cancel merely sets control.cancel: the loop keeps running until the download
// function returns and done is set.
Download
DialogUserInterface::runDownload(const std::function<Download(DownloadControl&)>& download) {
    constexpr int kRefreshMs = 100;
    DownloadControl control;
    Download result;
    std::atomic<bool> done{false};

    // Minimum and maximum of 0 show a busy indicator until a size is known.
    QProgressDialog progress(QStringLiteral("Downloading..."), QStringLiteral("Cancel"), 0, 0,
                             parentWindow());
    progress.setWindowTitle(QStringLiteral("Internet Update"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum then neither resets nor hides the dialog while the worker is still
    // finishing.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    QEventLoop loop;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        control.cancel.store(true, std::memory_order_release);
        progress.setLabelText(QStringLiteral("Cancelling..."));
    });
    QTimer refresh;
    refresh.setInterval(kRefreshMs);
    // On each 100 ms tick: quit if the worker is done; after a cancel, leave the "Cancelling..."
    // label alone; otherwise show the bytes received and, once the size is known, progress in
    // thousandths, capped at 1000. Example: 250000 of 1000000 bytes gives 250.
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (done.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        if (control.cancel.load(std::memory_order_acquire))
            return;
        const qint64 received = control.received.load(std::memory_order_relaxed);
        const qint64 expected = control.expected.load(std::memory_order_relaxed);
        if (expected > 0) {
            progress.setMaximum(1000);
            progress.setValue(static_cast<int>(std::min<qint64>(1000, received * 1000 / expected)));
        }
        progress.setLabelText(QStringLiteral("Downloading... %1 bytes").arg(received));
    });

    // If the worker finishes before loop.exec starts, the first tick still sees done and quits.
    std::thread worker([&] {
        result = download(control);
        done.store(true, std::memory_order_release);
    });
    progress.show();
    refresh.start();
    loop.exec();
    // result is read only after join, when the worker's write is complete.
    worker.join();
    return result;
}

ProgressSink& DialogUserInterface::openProgress() {
    // Assigning the new window destroys any window left from an earlier call.
    m_progress = std::make_unique<ProgressWindow>(parentWindow());
    m_progress->show();
    // Mapped before the import starts; the import itself never lets events in,
    // so nothing else touches the table while it is half updated.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return *m_progress;
}

void DialogUserInterface::closeProgress() {
    // Destroying the window closes it.
    m_progress.reset();
}

UserInterface& activeUserInterface() {
    // An installed interface wins even on the widget thread.
    if (UserInterface* installed = installedUserInterface())
        return *installed;
    // Widgets live on the application's thread only; a call from anywhere else
    // gets the answers of a cancelled dialog.
    QCoreApplication* app = QCoreApplication::instance();
    // qobject_cast gives null for a QCoreApplication without widgets and for no application at
    // all.
    if (qobject_cast<QApplication*>(app) != nullptr && QThread::currentThread() == app->thread())
        return DialogUserInterface::instance();
    return userInterface();
}

void setMessageAnswerer(platform::MessageAnswerer answerer) {
    platform::setMessageAnswerer(answerer);
}

void setFileDialogAnswerer(platform::CNamedFileDialog::Answerer answerer) {
    platform::CNamedFileDialog::setAnswerer(std::move(answerer));
}

} // namespace skorval
