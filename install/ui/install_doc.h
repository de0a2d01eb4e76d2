#pragma once
// The installer's document: the script and its interpreter, run one line each
// time the event loop has nothing else to do, so the window stays responsive.
// It answers the interpreter's questions with the installer's dialogs and
// message boxes, and copies files on a worker thread while the window waits.
// Owned by the user-interface thread.

#include "install/install_environment.h"
#include "install/install_interpreter.h"
#include "install/install_script.h"
#include "progress_box.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QWidget;

namespace installer {

class CInstallDoc : public QObject, public InstallEnvironment {
    Q_OBJECT
public:
    explicit CInstallDoc(InstallSettings settings, QObject* parent = nullptr);
    ~CInstallDoc() override;

    // Reads INSTALL.LST from the installer's directory.
    void load();
    QString title() const { return m_load.script.title; }
    // The window that owns the dialogs.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // Called once the window is up: reports a script that cannot be run, or
    // starts carrying it out.
    void start();
    // Abandons the installation (the window is closing).
    void stop();
    bool completed() const { return m_completed; }

    ProgressBox* progressBox() const { return m_progress; }

    // InstallEnvironment
    bool confirm(const QString& question) override;
    std::optional<InstallDirectories> askDirectories(const QString& source,
                                                     const QString& destination) override;
    bool askForDisk(const QString& label) override;
    CopyErrorAnswer copyFailed(const QString& sourcePath, const QString& detail) override;
    void destinationUnusable(const QString& destination) override;
    void showProgress() override;
    void setProgressText(const QString& text) override;
    void setProgressPercent(int percent) override;
    void hideProgress() override;
    void openFolder(const QString& path) override;
    bool confirmRun(const QString& path) override;
    void runFile(const QString& path, const QString& workingDirectory) override;
    void refused(const QString& line, const QString& reason) override;
    bool askRestart() override;
    void restartUnavailable() override;
    void complete() override;
    void runLong(const std::function<void()>& work) override;

signals:
    // The installer ends: exitCode 0 after a completed installation.
    void finished(int exitCode);

private:
    void runNextLine();
    void end();
    bool reportScriptProblem();

    InstallSettings m_settings;
    ScriptLoad m_load;
    std::unique_ptr<InstallInterpreter> m_interpreter;
    QTimer m_idle;
    QPointer<QWidget> m_dialogParent;
    QPointer<ProgressBox> m_progress;
    bool m_completed = false;
    bool m_ended = false;
};

} // namespace installer
