#pragma once
// halvex's commands of the unattended station: polar reception by the polar
// schedule ("Auto Save > Polar...") or by the automatic options of a tracking
// window ("Receive Polar images according to the current auto schedule
// options"), and the Image Manager.

#include "app/halvex_settings.h"

#include "platform/ui/command_target.h"

#include <QPointer>

namespace polar {
class CPolarReception;
}
namespace reception {
class CGeoReception;
}
namespace tracking {
class CTrackDoc;
}
namespace platform {
class MdiFrame;
}

namespace app {

class UnattendedCommands {
public:
    UnattendedCommands(HalvexSettings& settings, polar::CPolarReception& polar,
                       reception::CGeoReception& geo, platform::MdiFrame& frame)
        : m_settings(settings), m_polar(polar), m_geo(geo), m_frame(frame) {}

    bool onCommand(int id);
    bool onUpdateCommand(platform::CommandState& state);

    // A polar reception window restored from a configuration starts in the
    // mode its line gives: manual, schedule (autosave) or automatic (autosave
    // and automatic, following the active tracking window, else the last one
    // opened). Nothing is asked about a shared port: the configuration had it
    // so. False when nothing was started.
    bool restorePolarReception(bool autosave, bool automatic);

    // The polar reception's host hooks for lending the shared port.
    bool geoStartupDone() const;
    void suspendGeo();

private:
    bool startSchedule();
    bool startAutomatic();
    // The schedule mode's window; manual with message 1031 when the schedule
    // holds no entries.
    bool startScheduled();
    bool startAutomaticFor(tracking::CTrackDoc* doc);
    // Message 1033 when geostationary reception holds the same port; false on Cancel.
    bool confirmSharedPort();
    void openImageManager();
    bool openAutoScheduleOptions();

    HalvexSettings& m_settings;
    polar::CPolarReception& m_polar;
    reception::CGeoReception& m_geo;
    platform::MdiFrame& m_frame;
    // The tracking window whose options the automatic reception follows.
    QPointer<tracking::CTrackDoc> m_designated;
};

} // namespace app
