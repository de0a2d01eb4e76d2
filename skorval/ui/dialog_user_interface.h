#pragma once
// The library's dialogs behind the database operations: "Select Satellite ",
// "Elements", the numbered message boxes, the open and save dialogs, "Internet
// File Location" and "Auto Update". The exports use it whenever the process has
// a QApplication and no other interface was installed.
//
// Used on the QApplication's thread only.

#include "skorval/user_interface.h"

#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <memory>

class QWidget;

namespace skorval {

class ProgressWindow;

class DialogUserInterface : public UserInterface {
public:
    DialogUserInterface();
    ~DialogUserInterface() override;

    static DialogUserInterface& instance();

    std::optional<std::size_t> selectSatellite(const std::vector<std::string>& entries) override;
    std::optional<ElementsForm> editElements(const ElementsForm& initial, ElementsMode mode,
                                             const ElementsValidator& validate) override;
    bool confirm(int messageId, const QStringList& args, MessageIcon icon) override;
    void showMessage(int messageId, const QStringList& args, MessageIcon icon) override;
    std::optional<std::string> chooseOpenFile(const std::string& suggestedName) override;
    std::optional<std::string> chooseSaveFile(const std::string& suggestedName) override;
    std::optional<std::string>
    chooseInternetLocation(const std::vector<std::string>& entries) override;
    // A progress window with Cancel while the download runs on its own thread;
    // the window's events (the reception polls among them) go on meanwhile.
    Download runDownload(const std::function<Download(DownloadControl&)>& download) override;
    ProgressSink& openProgress() override;
    void closeProgress() override;

private:
    static QWidget* parentWindow();

    std::unique_ptr<ProgressWindow> m_progress;
};

// The interface the exports use: one installed with setUserInterface, else the
// dialogs when this is a QApplication's thread, else the one that answers Cancel.
UserInterface& activeUserInterface();

// The library keeps its own copy of the platform's dialog services; tests (and
// hosts' tests) answer its message boxes and file dialogs through these.
void setMessageAnswerer(platform::MessageAnswerer answerer);
void setFileDialogAnswerer(platform::CNamedFileDialog::Answerer answerer);

} // namespace skorval
