/*
 * Holds the framework's message texts in one table keyed by the fwmsg numbers; %1 and %2 are
 * filled from the arguments callers pass.
 */
#include "framework_messages.h"

namespace platform {

const MessageTable& frameworkMessages() {
    // A function-local static, built once on first call; callers share it by reference.
    static const MessageTable table{
        {fwmsg::kFailedToOpen, QStringLiteral("Failed to open document %1.\n%2")},
        {fwmsg::kFailedToSave, QStringLiteral("Failed to save document %1.\n%2")},
        {fwmsg::kAskToSave, QStringLiteral("Save changes to %1?")},
        {fwmsg::kUnknownType, QStringLiteral("%1\nThis file is not of a type the program opens.")},
        {fwmsg::kNumberRange, QStringLiteral("Please enter a number between %1 and %2.")},
        {fwmsg::kListNotOpened, QStringLiteral("Some entries of %1 could not be used:\n\n%2")},
    };
    return table;
}

} // namespace platform
