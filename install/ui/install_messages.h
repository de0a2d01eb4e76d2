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
};

const platform::MessageTable& table();

} // namespace installer::msg
