#pragma once
// The "Audio" page of the Reception Options: for each input, whether its
// samples come from the receiver interface on the serial port or from an audio
// command whose standard output is raw 16-bit audio at a stated rate (an SDR
// demodulator, a scanner recorded through a script). Such an input has no
// command bytes; its level is set in software by the level dialogs.

#include "reception_options.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace app {

class AudioSourcePage : public ReceptionPage {
    Q_OBJECT
public:
    explicit AudioSourcePage(HalvexSettings& settings, QWidget* parent = nullptr);
    void apply() override;

    struct InputControls {
        QComboBox* source = nullptr;
        QLineEdit* command = nullptr;
        QSpinBox* rate = nullptr;
    };
    const InputControls& geo() const { return m_geo; }
    const InputControls& polar() const { return m_polar; }

private:
    InputControls makeInput(const QString& title, int source, const QString& command, int rate);

    HalvexSettings& m_settings;
    InputControls m_geo;
    InputControls m_polar;
};

} // namespace app
