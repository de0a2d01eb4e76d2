/*
 * Builds the installer's message texts keyed by the ids in install_messages.h. The %1 and %2
 * markers are filled from the caller's arguments in order.
 */
#include "install_messages.h"

namespace installer::msg {

const platform::MessageTable& table() {
    // A function-local static, built once on first call and shared by every message box
    // afterwards.
    static const platform::MessageTable messages{
        {kScriptMissing,
         QStringLiteral("Install list file not found. Installation cannot continue. Please try "
                        "again using the original Install disk.")},
        {kCopyError, QStringLiteral("An error occurred copying the file %1. If this error "
                                    "persists, contact your supplier for a replacement disk.")},
        {kInsertDisk, QStringLiteral("Please insert the disk :%1")},
        {kRestartQuestion,
         QStringLiteral("Windows must be restarted before using your new software.\n\nYou can "
                        "choose to restart Windows automatically now or do it manually "
                        "later.\n\n  Restart Now ?")},
        {kComplete, QStringLiteral("Installation complete.")},
        {kRestartUnavailable,
         QStringLiteral("The installer cannot restart the system. Please restart it yourself "
                        "before using your new software.")},
        {kScriptTooManyLines,
         QStringLiteral("The install list file has more than %1 lines; line %2 and the lines "
                        "after it would not be carried out. Installation cannot continue. Please "
                        "try again using the original Install disk.")},
        {kScriptLineTooLong,
         QStringLiteral("Line %1 of the install list file is longer than %2 characters. "
                        "Installation cannot continue. Please try again using the original "
                        "Install disk.")},
        {kScriptUnknownCommand,
         QStringLiteral("Line %1 of the install list file has the unknown command \"%2\". "
                        "Installation cannot continue. Please try again using the original "
                        "Install disk.")},
        {kDestinationUnusable,
         QStringLiteral("The destination path \"%1\" cannot be created or written to. "
                        "Installation cannot continue.")},
        {kRunQuestion, QStringLiteral("The installation wants to open %1.\n\nOpen it now ?")},
        {kLineRefused,
         QStringLiteral("The install list file's %1 was not carried out: it would reach outside "
                        "the disks or the installation directory.\n\n%2")},
    };
    // The reference stays valid for the rest of the program.
    return messages;
}

} // namespace installer::msg
