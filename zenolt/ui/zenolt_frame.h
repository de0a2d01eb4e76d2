#pragma once
// zenolt's main window, "Kelmorth Zenolt for Windows": one tracking window filling
// the frame, the program's menus and a status bar. The frame routes commands like
// halvex's main window (view, document, frame, application) and fits itself
// around the tracking picture.
//
// Owned by the user-interface thread.

#include "platform/ui/mdi_frame.h"

namespace tracking {
class CTrackView;
}

namespace zenolt {

class CZenoltDoc;

class CZenoltFrame : public platform::MdiFrame {
    Q_OBJECT
public:
    CZenoltFrame();

    // Makes the document's one view, fills the frame with it and shows it.
    tracking::CTrackView* showDocument(CZenoltDoc* document);
    tracking::CTrackView* view() const;
    // Sizes the frame to show the whole picture with its summary rows.
    void fitToView();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

private:
    void buildMenus();
    const platform::DocumentTemplate* m_template = nullptr;
};

} // namespace zenolt
