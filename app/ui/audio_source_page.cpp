/*
 * Builds one group of controls for each input, geostationary and polar, from the stored settings,
 * and writes the controls back into those same settings when apply runs. makeInput fills the
 * widgets with clamped stored values. It also wires the source combo so that only the chosen
 * source's controls are enabled, and asks for the list of SDR devices only when the SDR source is
 * first chosen. applyInput reads the widgets back into the caller's fields, and apply calls it
 * once per input with that input's fields.
 */
#include "audio_source_page.h"

#include "app/halvex_settings.h"

#include "audio/sdr_input.h"
#include "audio/sound_card_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace app {

namespace {

// These indices are the positions of the source combo's four items, added in this same order in
// makeInput; the stored source value is such an index.
enum SourceIndex { kSerialIndex = 0, kCommandIndex = 1, kSoundCardIndex = 2, kSdrIndex = 3 };
// Tuning range of the SDR field, MHz: the common dongles cover this and more.
constexpr double kLowestSdrMHz = 24.0;
constexpr double kHighestSdrMHz = 1766.0;
// Top of the gain field. Its bottom, -1, is shown as Automatic.
constexpr int kHighestSdrGainDb = 60;
// The crystal correction runs from -500 to +500 ppm.
constexpr int kLargestPpm = 500;
// The interface's level scale, 36 leaving the samples as demodulated.
constexpr int kLowestCardLevel = 1;
constexpr int kHighestCardLevel = 99;

} // namespace

AudioSourcePage::AudioSourcePage(HalvexSettings& settings, QWidget* parent)
    : ReceptionPage(parent), m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    m_geo = makeInput(QStringLiteral("Geostationary Input"),
                      {settings.geoSource, settings.geoAudioCommand, settings.geoAudioRate,
                       settings.geoSoundCard, settings.geoSoundCardLevel, settings.geoSdr},
                      false);
    m_polar = makeInput(QStringLiteral("Polar Input"),
                        {settings.polarSource, settings.polarAudioCommand, settings.polarAudioRate,
                         settings.polarSoundCard, settings.polarSoundCardLevel, settings.polarSdr},
                        true);
    // Each group box is the parent of its source combo, so this adds the whole group to the page.
    layout->addWidget(m_geo.source->parentWidget());
    layout->addWidget(m_polar.source->parentWidget());
    auto* note = new QLabel(
        QStringLiteral("An audio command writes raw signed 16-bit audio of one channel to its "
                       "standard output, for example an SDR demodulator. A sound card records "
                       "from its input at the level given. An SDR is tuned to the frequency "
                       "given, or in automatic passes to the pass's channel; its device module "
                       "(for example soapysdr-module-rtlsdr) must be installed. Recordings are "
                       "played with Receive > From Recording..."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
}

AudioSourcePage::InputControls
AudioSourcePage::makeInput(const QString& title, const InputSettings& input, bool doppler) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    InputControls c;
    c.source = new QComboBox(box);
    c.source->addItem(QStringLiteral("Receiver interface (serial port)"));
    c.source->addItem(QStringLiteral("Audio command"));
    c.source->addItem(QStringLiteral("Sound card"));
    c.source->addItem(QStringLiteral("SDR"));
    // A stored source outside 0 to 3 is clamped, so -1 shows the serial port and 7 shows SDR.
    c.source->setCurrentIndex(std::clamp(input.source, 0, static_cast<int>(kSdrIndex)));
    c.command = new QLineEdit(input.command, box);
    c.command->setPlaceholderText(QStringLiteral("rtl_fm -f 137.62M -M fm -s 48k -"));
    c.rate = new QSpinBox(box);
    c.rate->setRange(8000, 768000);
    c.rate->setSuffix(QStringLiteral(" Hz"));
    c.rate->setValue(std::clamp(input.rate, 8000, 768000));
    c.card = new QComboBox(box);
    // The first entry follows whatever the system makes its default input; a
    // card chosen before but absent now stays listed, so that it is not lost
    // while unplugged.
    c.card->addItem(QStringLiteral("Default input"), QString());
    // An empty stored card means the default entry, which is already in the list.
    bool listed = input.card.isEmpty();
    for (const audio::SoundCardInfo& card : audio::soundCards()) {
        const QString id = QString::fromUtf8(card.id);
        c.card->addItem(card.description, id);
        listed = listed || id == input.card;
    }
    if (!listed)
        c.card->addItem(QStringLiteral("%1 (not present)").arg(input.card), input.card);
    // An empty stored card matches the default entry, whose data is an empty string. findData
    // gives -1 when nothing matches, and max then falls back to the first entry.
    c.card->setCurrentIndex(std::max(c.card->findData(input.card), 0));
    c.cardLevel = new QSpinBox(box);
    c.cardLevel->setRange(kLowestCardLevel, kHighestCardLevel);
    c.cardLevel->setValue(std::clamp(input.cardLevel, kLowestCardLevel, kHighestCardLevel));
    c.sdrDevice = new QComboBox(box);
    // The chosen device stands alone until the SDR source is chosen: asking the
    // device modules what is present takes time (some look on the network).
    c.sdrDevice->addItem(input.sdr.device.isEmpty() ? QStringLiteral("First found")
                                                    : input.sdr.device,
                         input.sdr.device);
    c.sdrFrequency = new QDoubleSpinBox(box);
    c.sdrFrequency->setRange(kLowestSdrMHz, kHighestSdrMHz);
    c.sdrFrequency->setDecimals(3);
    c.sdrFrequency->setSuffix(QStringLiteral(" MHz"));
    // The frequency is stored in kHz, so 137620 shows as 137.620 MHz. A value outside 24 to 1766
    // MHz is clamped by the spin box.
    c.sdrFrequency->setValue(input.sdr.frequencyKHz / 1000.0);
    c.sdrGain = new QSpinBox(box);
    // The minimum, -1, shows the special text Automatic instead of a number.
    c.sdrGain->setRange(-1, kHighestSdrGainDb);
    c.sdrGain->setSpecialValueText(QStringLiteral("Automatic"));
    c.sdrGain->setSuffix(QStringLiteral(" dB"));
    c.sdrGain->setValue(std::clamp(input.sdr.gainDb, -1, kHighestSdrGainDb));
    c.sdrPpm = new QSpinBox(box);
    c.sdrPpm->setRange(-kLargestPpm, kLargestPpm);
    c.sdrPpm->setSuffix(QStringLiteral(" ppm"));
    c.sdrPpm->setValue(std::clamp(input.sdr.ppm, -kLargestPpm, kLargestPpm));
    form->addRow(QStringLiteral("Source:"), c.source);
    form->addRow(QStringLiteral("Command:"), c.command);
    form->addRow(QStringLiteral("Sample rate:"), c.rate);
    form->addRow(QStringLiteral("Sound card:"), c.card);
    form->addRow(QStringLiteral("Sound card level:"), c.cardLevel);
    form->addRow(QStringLiteral("SDR device:"), c.sdrDevice);
    form->addRow(QStringLiteral("SDR frequency:"), c.sdrFrequency);
    form->addRow(QStringLiteral("SDR gain:"), c.sdrGain);
    form->addRow(QStringLiteral("SDR correction:"), c.sdrPpm);
    if (doppler) {
        c.sdrDoppler = new QCheckBox(QStringLiteral("Correct the tuning for Doppler during "
                                                    "automatic passes"),
                                     box);
        // Any non-zero stored value checks the box.
        c.sdrDoppler->setChecked(input.sdr.doppler != 0);
        form->addRow(QString(), c.sdrDoppler);
    }
    // The flag is shared through a pointer. Every copy of this lambda then shares it, including
    // the copy inside enable and the one the connection holds, so the devices are listed at most
    // once.
    auto listSdrs = [combo = c.sdrDevice, chosen = input.sdr.device,
                     listed = std::make_shared<bool>(false)] {
        if (*listed)
            return;
        *listed = true;
        // A device chosen before but absent now stays listed, as a sound card
        // does; with none at all the list says so.
        const std::vector<audio::SdrDeviceInfo> sdrs = audio::sdrDevices();
        combo->clear();
        // There are four cases. No devices and no choice gives a single no-device entry. No choice
        // with devices present, or a choice with no devices present, starts with First found. A
        // choice with devices present lists only the devices, plus the choice marked not present
        // if it is absent.
        if (sdrs.empty() && chosen.isEmpty())
            combo->addItem(audio::kNoSdrDevice, QString());
        else if (chosen.isEmpty() || sdrs.empty())
            combo->addItem(QStringLiteral("First found"), QString());
        bool present = chosen.isEmpty();
        for (const audio::SdrDeviceInfo& sdr : sdrs) {
            combo->addItem(sdr.label, sdr.args);
            present = present || sdr.args == chosen;
        }
        if (!present)
            combo->addItem(QStringLiteral("%1 (not present)").arg(chosen), chosen);
        // Selects the chosen device's entry, or the first entry when nothing matches.
        combo->setCurrentIndex(std::max(combo->findData(chosen), 0));
    };
    // enable holds copies of the widget pointers. On the geostationary input sdrDoppler is null,
    // and the loop skips it.
    auto enable = [c, listSdrs](int index) {
        if (index == kSdrIndex)
            listSdrs();
        c.command->setEnabled(index == kCommandIndex);
        c.rate->setEnabled(index == kCommandIndex);
        c.card->setEnabled(index == kSoundCardIndex);
        c.cardLevel->setEnabled(index == kSoundCardIndex);
        for (QWidget* w : std::initializer_list<QWidget*>{c.sdrDevice, c.sdrFrequency, c.sdrGain,
                                                          c.sdrPpm, c.sdrDoppler})
            if (w)
                w->setEnabled(index == kSdrIndex);
    };
    // Using box as the context ends the connection when the group box is destroyed.
    connect(c.source, &QComboBox::currentIndexChanged, box, enable);
    // Run once now so the enabled state matches the stored source. If that source is SDR, the
    // devices are listed during construction.
    enable(c.source->currentIndex());
    return c;
}

void AudioSourcePage::applyInput(const InputControls& c, int& source, QString& command, int& rate,
                                 QString& card, int& cardLevel, HalvexSettings::SdrChoice& sdr) {
    source = c.source->currentIndex();
    // Leading and trailing spaces are dropped from the command.
    command = c.command->text().trimmed();
    rate = c.rate->value();
    // Reads the item data, not the text: an empty string for Default input, otherwise the card id,
    // including that of a card marked not present.
    card = c.card->currentData().toString();
    cardLevel = c.cardLevel->value();
    sdr.device = c.sdrDevice->currentData().toString();
    // Converts back to kHz with rounding, so 137.62 MHz becomes 137620 even if the product comes
    // out just under it.
    sdr.frequencyKHz = static_cast<int>(std::lround(c.sdrFrequency->value() * 1000.0));
    sdr.gainDb = c.sdrGain->value();
    sdr.ppm = c.sdrPpm->value();
    // The geostationary input has no box, so its stored doppler value stays as it was.
    if (c.sdrDoppler)
        sdr.doppler = c.sdrDoppler->isChecked() ? 1 : 0;
}

// Writes both inputs into the shared settings object that the page holds by reference.
void AudioSourcePage::apply() {
    HalvexSettings& s = m_settings;
    applyInput(m_geo, s.geoSource, s.geoAudioCommand, s.geoAudioRate, s.geoSoundCard,
               s.geoSoundCardLevel, s.geoSdr);
    applyInput(m_polar, s.polarSource, s.polarAudioCommand, s.polarAudioRate, s.polarSoundCard,
               s.polarSoundCardLevel, s.polarSdr);
}

} // namespace app
