#pragma once
// What the script interpreter needs from the installer's windows: questions,
// dialogs, the progress box and the desktop's shell. The installer's document
// implements it with dialogs; the tests answer from a table.

#include <QString>

#include <functional>
#include <optional>

namespace installer {

struct InstallDirectories {
    QString source;
    QString destination;
};

enum class CopyErrorAnswer { Abort, Retry, Ignore };

class InstallEnvironment {
public:
    virtual ~InstallEnvironment() = default;

    // A CONFIRM question: true for Yes.
    virtual bool confirm(const QString& question) = 0;
    // The "Install" dialog with the source and destination; none on Cancel.
    virtual std::optional<InstallDirectories> askDirectories(const QString& source,
                                                             const QString& destination) = 0;
    // "Please insert the disk :" and the label; false on Cancel.
    virtual bool askForDisk(const QString& label) = 0;
    // A copy failed; detail says why in a sentence.
    virtual CopyErrorAnswer copyFailed(const QString& sourcePath, const QString& detail) = 0;
    // The destination cannot be made or written; the installation then ends.
    virtual void destinationUnusable(const QString& destination) = 0;

    virtual void showProgress() = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setProgressPercent(int percent) = 0;
    virtual void hideProgress() = 0;

    // Shows a program-group folder in the desktop's file manager.
    virtual void openFolder(const QString& path) = 0;
    // Asked before a program from the disks is run: true for Yes.
    virtual bool confirmRun(const QString& path) = 0;
    // Runs a program, or opens a document with its usual application.
    virtual void runFile(const QString& path, const QString& workingDirectory) = 0;
    // A script line was not carried out because it would reach outside the
    // disks or the installation; line is "line N: TEXT", reason a sentence.
    virtual void refused(const QString& line, const QString& reason) = 0;

    // The restart question: true for Yes.
    virtual bool askRestart() = 0;
    // Tells the user the system cannot be restarted from here.
    virtual void restartUnavailable() = 0;
    // "Installation complete."
    virtual void complete() = 0;

    // Runs a long piece of work (a file copy) to its end. The windows may run it
    // on a worker and stay responsive meanwhile; the tests run it in place.
    virtual void runLong(const std::function<void()>& work) { work(); }
};

} // namespace installer
