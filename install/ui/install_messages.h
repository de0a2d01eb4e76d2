/*
 * Message ids for table(), numbered from 1 in declaration order.
 */
#pragma once
// The installer's message texts.

#include "platform/message_table.h"

namespace installer::msg {

enum : int {
    kScriptMissing = 1,
    kCopyError,
    kInsertDisk,
    kRestartQuestion,
    kComplete,
    kRestartUnavailable,
    kScriptTooManyLines,
    kScriptLineTooLong,
    kScriptUnknownCommand,
    kDestinationUnusable,
    kRunQuestion,
    kLineRefused,
};

const platform::MessageTable& table();

} // namespace installer::msg
