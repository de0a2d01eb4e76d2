/*
 * Builds the library's table of message numbers and texts on first call and returns the same table
 * on every later call. C++ runs the initialization of a function-local static once, even when
 * several threads call at the same time.
 */
#include "skorval_messages.h"

namespace skorval {

const platform::MessageTable& messages() {
    // Numbers 1031 to 1041 are the database and update messages. The remaining keys are the
    // constants declared in skorval_messages.h. %1 and %2 are filled in by the callers: for 1035
    // with the satellite name and catalogue number, for 1040 with text such as "2 Satellites". The
    // placeholders must stay in this order, or the tests' expected texts no longer match.
    static const platform::MessageTable table{
        {1031, QStringLiteral("Satellite database is full. It is not possible to add any new "
                              "satellites unless one or more is deleted first.")},
        {1032, QStringLiteral("Satellite name and catalogue number must be entered for a new "
                              "satellite.")},
        {1033, QStringLiteral("Catalogue number must be unique.")},
        {1034, QStringLiteral("Satellite name must be unique.")},
        {1035, QStringLiteral("Delete Satellite %1, catalogue number %2?\nOnly delete this "
                              "satellite if you are sure that you never want to track it again.")},
        {1036, QStringLiteral("Warning : Unable to open file for Internet Update. Check that the "
                              "file location is correct and that your Internet connection is "
                              "working properly.")},
        {1037, QStringLiteral("Elements updated successfully. You may need to manually disconnect "
                              "to close the Internet connection.")},
        {1038, QStringLiteral("Failed to update elements. Check that the Internet file location "
                              "is correct. You may need to manually disconnect to close the "
                              "Internet connection.")},
        {1039, QStringLiteral("Warning : Downloading the new file will overwrite all of your "
                              "satellite element data. If you have added any new satellites they "
                              "will be lost. Only continue if this is really what you want to "
                              "do.")},
        {1040, QStringLiteral("Elements updated successfully - %1 updated")},
        {1041, QStringLiteral("Failed to update elements. Check that the file is correct.")},
        {kMessageNumberRange, QStringLiteral("Enter a number between %1 and %2.")},
        {kMessageIntegerRange, QStringLiteral("Enter an integer between %1 and %2.")},
        {kMessageTableNotShared,
         QStringLiteral("The satellite database cannot be changed: the element table shared "
                        "with the other programs could not be opened safely (%1).")},
    };
    return table;
}

} // namespace skorval
