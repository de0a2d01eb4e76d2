#pragma once
// zenolt's application object: reads the settings at start and passes the
// user's location to the orbit library, opens the frame with its one tracking
// window, hosts the tracking code (location book, map and clock switches, Multi
// Schedule values live in zenolt's settings), carries out the block, clock and
// element commands, and writes every setting back at exit.
//
// Owned by the user-interface thread.

#include "zenolt/zenolt_settings.h"

#include "platform/ui/command_target.h"
#include "tracking/ui/tracking_host.h"

#include <QObject>

#include <memory>

namespace platform {
class SettingsStore;
}

namespace zenolt {

class CZenoltDoc;
class CZenoltFrame;

class CZenoltApp : public QObject, public platform::CommandTarget, public tracking::TrackingHost {
    Q_OBJECT
public:
    CZenoltApp();
    ~CZenoltApp() override;

    bool InitInstance();
    int ExitInstance();

    ZenoltSettings& settings() { return m_settings; }
    CZenoltFrame* frame() const { return m_frame.get(); }
    CZenoltDoc* document() const { return m_doc; }

    // Load Block n (1-4): the block becomes current and a new document takes it.
    void loadBlock(int block);
    // A new document from the current block, in the same view.
    void newDocument();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // --- tracking::TrackingHost ---------------------------------------------
    tracking::LocationBook locationBook() const override;
    void setLocationBook(const tracking::LocationBook& book) override;
    bool alternateMap() const override;
    void setAlternateMap(bool on) override;
    bool localTime() const override;
    double multiScheduleElevation() const override;
    double multiScheduleLength() const override;
    void setMultiSchedule(double elevationDeg, double lengthDays) override;
    std::string defaultNoaaLevelName() const override;
    QWidget* dialogParent() const override;

private:
    void setLocalTime(bool on);

    std::unique_ptr<platform::SettingsStore> m_store;
    ZenoltSettings m_settings;
    std::unique_ptr<CZenoltFrame> m_frame;
    CZenoltDoc* m_doc = nullptr;
};

} // namespace zenolt
