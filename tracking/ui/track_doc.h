#pragma once
// A tracking window's document: up to six satellites, the display switches and
// summary rows, and the automatic-reception settings of each place, kept in a
// .trk file. Its commands are those of the "Satellite" menu and the display
// switches; the views follow its update hints.
//
// Owned by the user-interface thread.

#include "tracking/track_file.h"

#include "platform/ui/document.h"

#include <QList>

#include <array>

class QMenu;
class QWidget;

namespace platform {
class MdiFrame;
}

namespace tracking {

class CTrackDoc : public platform::Document {
    Q_OBJECT
public:
    // Hints the views follow: redraw, rebuild the map, and resize for the rows.
    enum Hint { kRedraw = 0, kRebuildMap = 1, kResize = 2 };

    CTrackDoc();

    // A new document reads DEFAULT.TRK from the station directory when there is one.
    bool newDocument() override;
    bool openFile(const QString& path, QString* error) override;
    bool saveFile(const QString& path, QString* error) override;

    const TrackData& data() const { return m_data; }
    // Replaces the contents (names are looked up again) and tells the views.
    void setData(const TrackData& data);
    // Database slots of the six places, -1 for an empty place or a name the
    // database does not know.
    const std::array<int, kPlaceCount>& satelliteSlots() const { return m_slots; }
    void recomputeSlots();

    bool addSatellite(const std::string& name);
    void removeSatellite(int place);
    void clearAll();
    // After a deletion from the database: places whose name is gone are removed.
    void revalidateNames();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // The "&Satellite", "&Display" and "&Table" menus of tracking windows.
    static QList<QMenu*> createMenus(platform::MdiFrame& frame, QWidget* menuParent);

signals:
    void viewsUpdate(int hint);

private:
    void toggle(bool& value, int hint);

    TrackData m_data;
    std::array<int, kPlaceCount> m_slots{-1, -1, -1, -1, -1, -1};
};

} // namespace tracking
