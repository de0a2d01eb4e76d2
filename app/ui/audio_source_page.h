#pragma once
// The "Audio" page of the Reception Options: for each input, whether its
// samples come from the receiver interface on the serial port, from an audio
// command whose standard output is raw 16-bit audio at a stated rate (an SDR
// demodulator, a scanner recorded through a script) or from a sound card's
// input, with the card's own level, or from an SDR (device, frequency, gain,
// crystal correction and, on the polar input, Doppler correction during
// automatic passes). Such an input has no command bytes; its interface level is
// set in software by the level dialogs.

#include "reception_options.h"

#include "app/halvex_settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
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
        QComboBox* card = nullptr;
        QSpinBox* cardLevel = nullptr;
        QComboBox* sdrDevice = nullptr;
        QDoubleSpinBox* sdrFrequency = nullptr;
        QSpinBox* sdrGain = nullptr;
        QSpinBox* sdrPpm = nullptr;
        QCheckBox* sdrDoppler = nullptr; // the polar input only
    };
    const InputControls& geo() const { return m_geo; }
    const InputControls& polar() const { return m_polar; }

private:
    struct InputSettings {
        int source;
        QString command;
        int rate;
        QString card;
        int cardLevel;
        HalvexSettings::SdrChoice sdr;
    };
    InputControls makeInput(const QString& title, const InputSettings& input, bool doppler);
    static void applyInput(const InputControls& c, int& source, QString& command, int& rate,
                           QString& card, int& cardLevel, HalvexSettings::SdrChoice& sdr);

    HalvexSettings& m_settings;
    InputControls m_geo;
    InputControls m_polar;
};

} // namespace app
