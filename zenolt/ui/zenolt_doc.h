#pragma once
// zenolt's one document, titled "Kelmorth": a tracking window's satellites with
// the program's display switches. It has no file of its own; a new document
// takes its names from the current satellite block and its switches from the
// settings, and every change of the window is mirrored into block 0 and the
// switches at once, so that the settings always hold what the window shows.
//
// Owned by the user-interface thread.

#include "zenolt/zenolt_settings.h"

#include "tracking/ui/track_doc.h"

namespace zenolt {

class CZenoltDoc : public tracking::CTrackDoc {
    Q_OBJECT
public:
    explicit CZenoltDoc(ZenoltSettings& settings);

    // Starts afresh from the current block; the view stays and reloads its map.
    bool newDocument() override;
    // Open and save read and write nothing: they only look the names up again.
    bool openFile(const QString& path, QString* error) override;
    bool saveFile(const QString& path, QString* error) override;
    bool saveModified(QWidget* dialogParent) override;

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

private:
    void mirrorIntoSettings();

    ZenoltSettings& m_settings;
};

} // namespace zenolt
