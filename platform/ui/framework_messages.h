#pragma once
// The framework's own messages (opening, saving, closing documents), numbered in
// a range apart from the programs' tables.

#include "platform/message_table.h"

namespace platform {

namespace fwmsg {
inline constexpr int kFailedToOpen = 0xF100;
inline constexpr int kFailedToSave = 0xF101;
inline constexpr int kAskToSave = 0xF102;
inline constexpr int kUnknownType = 0xF103;
// A number typed into a dialog lies outside its range.
inline constexpr int kNumberRange = 0xF104;
// A list of files (a saved configuration) named some that could not be opened:
// one message for all of them.
inline constexpr int kListNotOpened = 0xF105;
} // namespace fwmsg

const MessageTable& frameworkMessages();

} // namespace platform
