#pragma once
// The orbit library's own numbered messages.

#include "platform/message_table.h"

namespace skorval {

const platform::MessageTable& messages();

enum class MessageIcon { Information, Exclamation, Stop };

// The prompts of the dialogs' field checks, apart from the numbered messages.
inline constexpr int kMessageNumberRange = 0xF120;
inline constexpr int kMessageIntegerRange = 0xF121;
// A change refused because the element table could not be shared safely.
inline constexpr int kMessageTableNotShared = 0xF122;

} // namespace skorval
