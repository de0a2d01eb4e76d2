#pragma once
// CHalvexAnimDoc: an animation sequence as a document. It owns the sequence
// (settings, reception times, ring of frame files), takes the finished pictures
// that the geostationary reception offers it, and carries the commands of the
// "&Animate" menu that change the sequence itself. The playing view is
// CHalvexAnimView.

#include "geo/anim_sequence.h"
#include "imaging/meteosat_calibration.h"

#include "platform/ui/document.h"

#include <QByteArray>

namespace geodoc {
class GeoPicture;
}

// Owned by the main window; user-interface thread only.
class CHalvexAnimDoc : public platform::Document {
    Q_OBJECT
public:
    explicit CHalvexAnimDoc(QObject* parent = nullptr);
    ~CHalvexAnimDoc() override;

    // Shows the Animation Settings dialog; cancelling abandons the sequence.
    bool newDocument() override;
    bool openFile(const QString& path, QString* error) override;
    bool saveFile(const QString& path, QString* error) override;
    // A sequence changed by reception, frame deletion or its settings is saved
    // without asking when it has a file.
    bool saveModified(QWidget* dialogParent) override;

    anim::Sequence& sequence() { return m_sequence; }
    const anim::Sequence& sequence() const { return m_sequence; }
    anim::AnimSettings& settings() { return m_sequence.settings(); }

    // A finished picture from the reception, bottom line first.
    anim::AddResult addReceivedImage(const geodoc::GeoPicture& picture);

    // The window's bar layout, stored in the .BAR file.
    QByteArray barLayout() const { return m_barLayout; }
    void setBarLayout(const QByteArray& layout) { m_barLayout = layout; }

    // Marks the sequence changed by something other than the user's editing,
    // which is then saved without asking; saves at once when it has a file.
    void changedBySequence(bool saveNow);

    // The Animation Settings dialog: for a new sequence, or "&Options...".
    bool runSettingsDialog(QWidget* parent, bool newSequence);

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // The geostationary satellite selected in the settings.
    static int selectedSatellite();
    // The defaults of the sequence's image name: its overlay for the sequence's
    // satellite, and the palette that Auto Set loads for its channel on the
    // geostationary satellite now selected. Names without a default palette
    // keep the one they have.
    void applyImageNameDefaults();

    // Infrared sequences (image names beginning with 'D') read as temperatures
    // through HALVEX.TRX and the program's two-point calibration.
    bool hasTemperatureCalibration() const;
    // Kelvin of a pixel level, -1000 without a calibration.
    int temperatureKelvin(int level) const;

signals:
    // The view takes the new delay, receive and rendering settings.
    void settingsChanged(bool paletteChanged);
    // A frame entered or left the ring.
    void framesChanged();
    // "&Speed..." changed the frame delay.
    void speedChanged(unsigned delayMs);

public:
    // The view tells which frame it shows, for the Delete Frame dialog.
    void setShownPosition(int position) { m_shownPosition = position; }

private:
    anim::Sequence m_sequence;
    QByteArray m_barLayout;
    bool m_changedBySequence = false;
    int m_shownPosition = 0;
    imaging::MeteosatCalibration m_calibration;
};
