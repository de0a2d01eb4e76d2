/*
 * CZenoltDoc keeps no file of its own: it borrows zenolt's settings by reference. It rebuilds its
 * tracking data from the current block and switches, and copies every change back into block 0 and
 * the display switches. Open and Save never touch a path; they only look the satellites up again
 * and redraw. Save-before-close never prompts, because the settings already hold everything.
 */
#include "zenolt_doc.h"

#include "platform/ui/command_target.h"

#include <algorithm>

namespace zenolt {

namespace {
const QString kTitle = QStringLiteral("Kelmorth");
const std::string kNoaaLevelName = "NOAA";
} // namespace

CZenoltDoc::CZenoltDoc(ZenoltSettings& settings) : m_settings(settings) {
    setTitle(kTitle);
    // Every change of the window goes through a hint to the views.
    connect(this, &CTrackDoc::viewsUpdate, this, [this] { mirrorIntoSettings(); });
}

// Rebuilds the tracking data from the current block of the shared settings and the stored display
// switches. The currentBlock index is clamped, so an out-of-range value falls to the nearest
// block. Each non-empty name goes to data.firstFreePlace(), and the document is marked unmodified.
bool CZenoltDoc::newDocument() {
    tracking::TrackData data = tracking::TrackData::defaults(kNoaaLevelName);
    const int block = std::clamp(m_settings.currentBlock, 0, kBlockCount - 1);
    const SatelliteBlock names = m_settings.blocks[block];
    for (const std::string& name : names) {
        if (!name.empty())
            data.addSatellite(data.firstFreePlace(), name, kNoaaLevelName);
    }
    applySwitches(m_settings.display, data);
    setData(data);
    setTitle(kTitle);
    setModified(false);
    return true;
}

// The path is ignored: opening means re-finding each satellite's slot in the element database and
// redrawing.
bool CZenoltDoc::openFile(const QString&, QString*) {
    recomputeSlots();
    emit viewsUpdate(kRedraw);
    return true;
}

bool CZenoltDoc::saveFile(const QString&, QString*) {
    recomputeSlots();
    emit viewsUpdate(kRedraw);
    return true;
}

bool CZenoltDoc::saveModified(QWidget*) {
    // Everything the document holds is kept in the settings.
    return true;
}

void CZenoltDoc::mirrorIntoSettings() {
    m_settings.blocks[0] = data().names;
    // The alternate-map switch is passed in and kept, since it is not taken from the tracking
    // data.
    m_settings.display = switchesOf(data(), m_settings.display.alternateMap);
}

bool CZenoltDoc::onCommand(int id) {
    switch (id) {
    case platform::cmd::kFileOpen:
    case platform::cmd::kFileSave:
        // Save runs the same slot refresh as Open.
        return openFile({}, nullptr);
    default:
        return CTrackDoc::onCommand(id);
    }
}

bool CZenoltDoc::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case platform::cmd::kFileOpen:
    case platform::cmd::kFileSave:
        state.enabled = true;
        return true;
    default:
        return CTrackDoc::onUpdateCommand(state);
    }
}

} // namespace zenolt
