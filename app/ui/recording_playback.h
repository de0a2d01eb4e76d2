#pragma once
// "Receive > From Recording...": a recording played through the polar or the
// geostationary reception window as if it came off the air, in real time or
// as fast as the window can follow, with a progress bar and Cancel. Every
// picture read is marked for saving, so it is saved as a received one, and the
// window then looks for the next (a recording may hold several passes); once
// the recording has been played and the silence after it has ended the last
// picture, the reception stops.
//
// Owned by the user-interface thread.

#include "app/audio_sources.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QProgressDialog;
class QTimer;

namespace audio {
class RecordingDevice;
}

namespace app {

// What the playback asks of the reception windows.
struct PlaybackHost {
    // Starts the reception window of the input; false when it did not start.
    std::function<bool(receiver::LinkRole)> start;
    std::function<void(receiver::LinkRole)> stop;
    std::function<bool(receiver::LinkRole)> running;
    // Marks the picture being read for saving, when one is read and unmarked.
    std::function<void(receiver::LinkRole)> markForSaving;
    // Once a picture has ended, looks for the next one in the same window.
    std::function<void(receiver::LinkRole)> awaitNextPicture;
};

// Which window, how fast, and what the recording holds: audio, or an SDR's
// I/Q (a stereo file, chosen at once for a file that looks like one, or raw
// pairs of a format at a rate).
class RecordingChoiceDialog : public QDialog {
    Q_OBJECT
public:
    RecordingChoiceDialog(const QString& path, QWidget* parent = nullptr);
    receiver::LinkRole role() const;
    bool realTime() const;
    audio::RecordingKind kind() const;
    QButtonGroup* windowGroup() const { return m_window; }
    QCheckBox* realTimeBox() const { return m_realTime; }
    QButtonGroup* kindGroup() const { return m_kind; }

private:
    QGroupBox* makeKindBox(const QString& path);
    void updateRaw();

    QButtonGroup* m_window;
    QCheckBox* m_realTime;
    QButtonGroup* m_kind;
    QComboBox* m_rawFormat;
    QSpinBox* m_rawRate;
};

class RecordingPlayback : public QObject {
    Q_OBJECT
public:
    RecordingPlayback(AudioSources& sources, PlaybackHost host, QWidget* dialogParent);
    ~RecordingPlayback() override;

    bool play(receiver::LinkRole role, const QString& path, bool realTime,
              audio::RecordingKind kind = {});
    bool active() const { return m_active; }

private:
    void poll();
    void finish();

    AudioSources& m_sources;
    PlaybackHost m_host;
    QPointer<QWidget> m_dialogParent;
    QProgressDialog* m_progress = nullptr;
    QTimer* m_timer = nullptr;
    receiver::LinkRole m_role = receiver::LinkRole::Polar;
    bool m_active = false;
    bool m_cancelled = false;
};

} // namespace app
