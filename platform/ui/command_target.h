#pragma once
// Numbered commands. Every menu item, toolbar button and accelerator sends a
// command number; it is offered to the active view, then its document, its
// frame, the main frame and the application, and the first target that handles
// it wins. Before a menu opens, and while the program is idle for toolbars, each
// command's update handler decides whether it is enabled, checked and its text.
//
// The number is the command's whole identity on that route: two commands with
// one number reach whichever handler is asked first. Every command number of
// the programs is therefore declared in a namespace named cmd (this one,
// halvex::cmd, tracking::cmd, ...), and no two commands share one.

#include <QString>

namespace platform {

struct CommandState {
    int id = 0;
    bool enabled = true;
    bool checked = false;
    bool checkable = false;
    // Empty keeps the item's own text.
    QString text;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Returns true when this target handled the command.
    virtual bool onCommand(int id) {
        (void)id;
        return false;
    }
    // Returns true when this target decided the command's state; the first
    // target along the route that answers decides it. A command nobody handles
    // or decides is shown disabled.
    virtual bool onUpdateCommand(CommandState& state) {
        (void)state;
        return false;
    }
};

// Command numbers the framework itself handles (the usual file commands).
namespace cmd {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMruFirst = 57616; // six entries: 57616..57621
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorz = 57651;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kHelpIndex = 57667;
inline constexpr int kContextHelp = 57670;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
} // namespace cmd

} // namespace platform
