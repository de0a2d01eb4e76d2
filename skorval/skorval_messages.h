#pragma once
// The orbit library's own numbered messages.

#include "platform/message_table.h"

namespace skorval {

const platform::MessageTable& messages();

enum class MessageIcon { Information, Exclamation, Stop };

} // namespace skorval
