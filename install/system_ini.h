#pragma once
// Driver lines in SYSTEM.INI: "DEVICE=path" in the [386Enh] section. The file is
// rewritten whole and replaces the old one only when complete, so a failure
// leaves the old file as it was.

#include "rooted_path.h"

#include <QByteArray>
#include <QString>

namespace installer {

enum class DeviceLineChange { Add, Remove };

// The text with every line equal to "DEVICE=" + path (without regard to case)
// removed and, for Add, the line written once right after the "[386Enh]" line.
QByteArray withDeviceLine(const QByteArray& text, const QString& devicePath,
                          DeviceLineChange change);

// Changes the SYSTEM.INI at place (read without following a link, replaced in
// its folder). A file that cannot be read is left alone (false).
bool changeDeviceLine(const RootedPlace& systemIni, const QString& devicePath,
                      DeviceLineChange change);

} // namespace installer
