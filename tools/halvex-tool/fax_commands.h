#pragma once
// The radiofax station: halvex-tool receive --fax.

#include <QStringList>

namespace tool {

// Receives radiofax from a recording or an audio command through the
// reception core, saving into the station directory every chart or, with a
// schedule, the scheduled ones; prints one line per event. Returns the exit
// status.
int receiveFax(const QStringList& args);

} // namespace tool
