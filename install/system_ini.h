#pragma once
// Driver lines in SYSTEM.INI: "DEVICE=path" in the [386Enh] section. The file is
// rewritten whole and replaces the old one only when complete, so a failure
// leaves the old file as it was.

#include <QString>

namespace installer {

enum class DeviceLineChange { Add, Remove };

// Removes every line equal to "DEVICE=" + path (without regard to case) and, for
// Add, writes it once right after the "[386Enh]" line. A file that cannot be
// read is left alone (false).
bool changeDeviceLine(const QString& systemIniPath, const QString& devicePath,
                      DeviceLineChange change);

} // namespace installer
