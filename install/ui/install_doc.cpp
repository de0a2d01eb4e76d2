/*
 * Runs the install script one line per pass of the event loop and answers the interpreter's
 * questions with dialogs and message boxes. load() reads the script and builds the interpreter
 * only if it parsed. start() either reports why it cannot run or arms a zero-interval single-shot
 * timer. Each time that timer fires, runNextLine() carries out one step and re-arms it until the
 * script ends. end() is reached at most once and emits finished with 0 only after complete() has
 * been called.
 */
#include "install_doc.h"

#include "directories_dialog.h"
#include "install_messages.h"

#include "platform/station_dir.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace installer {

CInstallDoc::CInstallDoc(InstallSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    // A single-shot zero-interval timer fires once queued events have been handled, so each step
    // waits its turn behind painting and input. runNextLine re-arms it after every step.
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &CInstallDoc::runNextLine);
}

CInstallDoc::~CInstallDoc() {
    // m_progress is a QPointer, so if the box was already destroyed with its parent it reads null
    // here and the delete does nothing.
    delete m_progress;
}

void CInstallDoc::load() {
    m_load = readInstallScript(platform::caseInsensitivePath(m_settings.installerDirectory,
                                                             QString::fromLatin1(kScriptFileName)));
    // On any problem m_interpreter stays null; start() reports the problem first, and runNextLine
    // would return at once anyway.
    if (m_load.problem == ScriptProblem::None)
        m_interpreter = std::make_unique<InstallInterpreter>(m_load.script, m_settings, *this);
}

// Returns true when a message was shown, meaning the script must not run. The argument order
// follows each text's %1 and %2: for too many lines, the limit comes first and then the line that
// went over; for a long line, the line number comes first and then the limit.
bool CInstallDoc::reportScriptProblem() {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Critical;
    int id = 0;
    switch (m_load.problem) {
    case ScriptProblem::None:
        return false;
    case ScriptProblem::Missing:
        id = msg::kScriptMissing;
        break;
    case ScriptProblem::TooManyLines:
        id = msg::kScriptTooManyLines;
        options.args = {QString::number(kMaxScriptLines), QString::number(m_load.lineNumber)};
        break;
    case ScriptProblem::LineTooLong:
        id = msg::kScriptLineTooLong;
        options.args = {QString::number(m_load.lineNumber), QString::number(kMaxLineLength)};
        break;
    case ScriptProblem::UnknownCommand:
        id = msg::kScriptUnknownCommand;
        options.args = {QString::number(m_load.lineNumber), m_load.command};
        break;
    }
    platform::showMessage(m_dialogParent, msg::table(), id, options);
    return true;
}

void CInstallDoc::start() {
    // A script that cannot run still ends through end(), so finished(1) is emitted just as for an
    // abandoned install.
    if (reportScriptProblem()) {
        end();
        return;
    }
    m_idle.start();
}

void CInstallDoc::stop() {
    // The interpreter's stop flag is raised before end() so that work inside runLong also sees it.
    if (m_interpreter)
        m_interpreter->stop();
    end();
}

void CInstallDoc::runNextLine() {
    // step() can open modal dialogs whose nested event loops let the window close and end() run.
    // In that case the timer re-armed below fires once more and must do nothing.
    if (m_ended || !m_interpreter)
        return;
    if (m_interpreter->step() == InstallInterpreter::Step::End) {
        end();
        return;
    }
    m_idle.start();
}

void CInstallDoc::end() {
    // Guards against stop() after the script already ended, so finished is emitted only once.
    if (m_ended)
        return;
    m_ended = true;
    m_idle.stop();
    emit finished(m_completed ? 0 : 1);
}

bool CInstallDoc::confirm(const QString& question) {
    // A question from the script is shown as it is written.
    platform::MessageTable table{{0, question}};
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Question;
    options.buttons = QMessageBox::Yes | QMessageBox::No;
    // The one-entry table with id 0 passes the script's text through showMessage without adding
    // any arguments.
    return platform::showMessage(m_dialogParent, table, 0, options) == QMessageBox::Yes;
}

std::optional<InstallDirectories> CInstallDoc::askDirectories(const QString& source,
                                                              const QString& destination) {
    DirectoriesDialog dialog(source, destination, m_dialogParent);
    // Cancelling the dialog gives nullopt; otherwise the paths as edited in the dialog are
    // returned.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return InstallDirectories{dialog.source(), dialog.destination()};
}

bool CInstallDoc::askForDisk(const QString& label) {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Warning;
    options.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    options.args = {label};
    return platform::showMessage(m_dialogParent, msg::table(), msg::kInsertDisk, options) ==
           QMessageBox::Ok;
}

CopyErrorAnswer CInstallDoc::copyFailed(const QString& sourcePath, const QString& detail) {
    // The message's own text is fixed; why the copy failed goes below it.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    msg::table().text(msg::kCopyError, {sourcePath}),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, m_dialogParent);
    // A plain QMessageBox is built here, not showMessage, because only it can carry the
    // informative text.
    box.setInformativeText(detail);
    switch (box.exec()) {
    case QMessageBox::Retry:
        return CopyErrorAnswer::Retry;
    case QMessageBox::Ignore:
        return CopyErrorAnswer::Ignore;
    // Abort, and any other result such as closing the box, is treated as Abort.
    default:
        return CopyErrorAnswer::Abort;
    }
}

void CInstallDoc::destinationUnusable(const QString& destination) {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Critical;
    options.args = {destination};
    platform::showMessage(m_dialogParent, msg::table(), msg::kDestinationUnusable, options);
}

void CInstallDoc::showProgress() {
    // The box is created on first use and reused for later show/hide cycles.
    if (!m_progress)
        m_progress = new ProgressBox(m_dialogParent);
    m_progress->show();
}

void CInstallDoc::setProgressText(const QString& text) {
    // Before the first showProgress() there is no box, and text and percent updates are dropped.
    if (m_progress)
        m_progress->setText(text);
}

void CInstallDoc::setProgressPercent(int percent) {
    if (m_progress)
        m_progress->setPercent(percent);
}

void CInstallDoc::hideProgress() {
    if (m_progress)
        m_progress->hide();
}

void CInstallDoc::openFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool CInstallDoc::confirmRun(const QString& path) {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Question;
    options.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is the default, so pressing Enter declines to open the file.
    options.defaultButton = QMessageBox::No;
    options.args = {QDir::toNativeSeparators(path)};
    return platform::showMessage(m_dialogParent, msg::table(), msg::kRunQuestion, options) ==
           QMessageBox::Yes;
}

void CInstallDoc::refused(const QString& line, const QString& reason) {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Warning;
    options.args = {line, reason};
    platform::showMessage(m_dialogParent, msg::table(), msg::kLineRefused, options);
}

void CInstallDoc::runFile(const QString& path, const QString& workingDirectory) {
    const QFileInfo info(path);
    // Executables are started detached in the given directory. Anything else goes to the desktop's
    // default handler, where workingDirectory is not used.
    if (info.isFile() && info.isExecutable())
        QProcess::startDetached(path, {}, workingDirectory);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool CInstallDoc::askRestart() {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Information;
    options.buttons = QMessageBox::Yes | QMessageBox::No;
    options.defaultButton = QMessageBox::No;
    return platform::showMessage(m_dialogParent, msg::table(), msg::kRestartQuestion, options) ==
           QMessageBox::Yes;
}

void CInstallDoc::restartUnavailable() {
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Information;
    platform::showMessage(m_dialogParent, msg::table(), msg::kRestartUnavailable, options);
}

void CInstallDoc::complete() {
    // This is set before the message is shown, so a close during the box still ends with exit code
    // 0.
    m_completed = true;
    platform::MessageBoxOptions options;
    options.icon = QMessageBox::Information;
    platform::showMessage(m_dialogParent, msg::table(), msg::kComplete, options);
}

void CInstallDoc::runLong(const std::function<void()>& work) {
    // The window keeps drawing and can be closed while a large file expands;
    // closing raises the interpreter's stop flag, which ends the copy early.
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create(work));
    // finished is emitted on the worker thread and queued to this thread. A worker that ends
    // before loop.exec() starts is therefore still seen, and the loop quits.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The thread must have fully stopped before the unique_ptr destroys its QThread.
    worker->wait();
}

} // namespace installer
