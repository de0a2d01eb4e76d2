/*
 * Builds this program's numbered message table once and hands out references to it, so every
 * caller sees the same texts. The table is a function-local static, so it is built on the first
 * call to table(). noDataTable gives a variant of that table whose no-data message names a fault.
 * Texts holding %1, such as the delete confirmation, keep the marker, and it is filled in later
 * when the text is looked up with arguments.
 */
#include "halvex_messages.h"

namespace halvex::msg {

const platform::MessageTable& table() {
    // A function-local static is initialised on first use, and C++ makes that initialisation
    // thread-safe. The table therefore exists before any caller can read it, from whatever thread
    // calls first.
    static const platform::MessageTable messages{
        {kOleInitFailed, QStringLiteral("OLE initialization failed.  Make sure that the OLE "
                                        "libraries are the correct version.")},
        {kInsufficientMemory, QStringLiteral("Warning : Insufficient memory for this operation")},
        {kNoDataPresent,
         QStringLiteral("Warning : No data present. Check that the serial interface is connected "
                        "and switched on, and that the correct serial port is selected.")},
        {kNoScheduleEntries, QStringLiteral("No schedule entries are currently defined. Reception "
                                            "will continue as normal.")},
        {kOldFileFormat,
         QStringLiteral("This file was created with an earlier version of Kelmorth software. If "
                        "you save it, the old file will be overwritten with the new format and "
                        "will not be readable by the old software. Do not continue unless this is "
                        "really what you want to do.")},
        {kSharedSerialPort,
         QStringLiteral("Warning : The same serial port is selected for Geostationary and Polar "
                        "reception. Simultaneous reception is not possible. Polar autosave will "
                        "interrupt Geostationary reception when scheduled images are due.")},
        {kStoreNewLevel, QStringLiteral("The level setting has been changed. Do you want to "
                                        "store the new level ?")},
        {kConfirmDelete, QStringLiteral("Are you sure that you want to delete the file %1 ?")},
        {kFileDeleteFailed, QStringLiteral("Warning : File delete failed. The file may be open.")},
        {kFileRenameFailed, QStringLiteral("Warning : File rename / move failed. The file may be "
                                           "open or the new name may be invalid.")},
    };
    return messages;
}

platform::MessageTable noDataTable(const QString& fault) {
    // The table is copied so that the shared static stays unchanged. add() then overwrites the
    // no-data entry in the copy only.
    platform::MessageTable messages = table();
    // An empty fault keeps the serial-interface advice. A fault of "sound card silent" gives
    // instead "Warning : No data present. sound card silent.".
    if (!fault.isEmpty())
        messages.add(kNoDataPresent, QStringLiteral("Warning : No data present. %1.").arg(fault));
    return messages;
}

} // namespace halvex::msg
