#pragma once
// What the database operations ask of the user: choosing a satellite, editing
// elements, confirmations and messages, file names and the "Auto Update" progress
// lines. The library's dialogs implement it (dialog_user_interface.h); the
// default answers Cancel to every question and shows nothing, so without a
// QApplication every interactive export ends with its "nothing done" result.
//
// Called on the hosts' user-interface thread only.

#include "element_download.h"
#include "elements_form.h"
#include "progress_sink.h"
#include "skorval_messages.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skorval {

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // "Select Satellite ": the chosen entry's index, or nothing on Cancel.
    virtual std::optional<std::size_t> selectSatellite(const std::vector<std::string>& entries) {
        (void)entries;
        return std::nullopt;
    }
    // "Elements": the accepted form (validate returned 0 for it), or nothing.
    virtual std::optional<ElementsForm> editElements(const ElementsForm& initial, ElementsMode mode,
                                                     const ElementsValidator& validate) {
        (void)initial, (void)mode, (void)validate;
        return std::nullopt;
    }
    // A message with OK and Cancel; true on OK.
    virtual bool confirm(int messageId, const QStringList& args, MessageIcon icon) {
        (void)messageId, (void)args, (void)icon;
        return false;
    }
    virtual void showMessage(int messageId, const QStringList& args, MessageIcon icon) {
        (void)messageId, (void)args, (void)icon;
    }
    // File dialogs with a suggested name; nothing on Cancel.
    virtual std::optional<std::string> chooseOpenFile(const std::string& suggestedName) {
        (void)suggestedName;
        return std::nullopt;
    }
    virtual std::optional<std::string> chooseSaveFile(const std::string& suggestedName) {
        (void)suggestedName;
        return std::nullopt;
    }
    // "Internet File Location": the addresses offered (each a location with the
    // file name appended), the first one shown; the address accepted, which the
    // user may have typed, or nothing on Cancel.
    virtual std::optional<std::string>
    chooseInternetLocation(const std::vector<std::string>& entries) {
        (void)entries;
        return std::nullopt;
    }
    // Runs a download and returns what it brought; here and now by default. The
    // dialogs run it on a thread of its own behind a progress window with
    // Cancel, so the window thread goes on drawing and receiving meanwhile.
    virtual Download runDownload(const std::function<Download(DownloadControl&)>& download) {
        DownloadControl control;
        return download(control);
    }
    // The "Auto Update" window: opened before a parse, closed after it.
    virtual ProgressSink& openProgress() { return m_noProgress; }
    virtual void closeProgress() {}

private:
    NullProgress m_noProgress;
};

// An interface installed by setUserInterface (tests, the command line), or
// nothing; setUserInterface(nullptr) removes it.
UserInterface* installedUserInterface();
void setUserInterface(UserInterface* ui);
// The installed interface, else the one that answers Cancel.
UserInterface& userInterface();

} // namespace skorval
