#pragma once
// halvex's numbered messages. Every subsystem of the program shows its errors
// through this one table.

#include "message_table.h"

namespace halvex::msg {

inline constexpr int kOleInitFailed = 100;
inline constexpr int kInsufficientMemory = 1025;
inline constexpr int kNoDataPresent = 1027;
inline constexpr int kNoScheduleEntries = 1031;
inline constexpr int kOldFileFormat = 1032;
inline constexpr int kSharedSerialPort = 1033;
inline constexpr int kStoreNewLevel = 1035;
inline constexpr int kConfirmDelete = 1043;
inline constexpr int kFileDeleteFailed = 1044;
inline constexpr int kFileRenameFailed = 1045;

const platform::MessageTable& table();

// The table with the no-data message naming why an audio source (a sound card,
// an audio command) gave nothing, in place of the serial interface's advice;
// the table itself when fault is empty.
platform::MessageTable noDataTable(const QString& fault);

} // namespace halvex::msg
