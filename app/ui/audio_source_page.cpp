#include "audio_source_page.h"

#include "app/halvex_settings.h"

#include "audio/sound_card_input.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

enum SourceIndex { kSerialIndex = 0, kCommandIndex = 1, kSoundCardIndex = 2 };
// The interface's level scale, 36 leaving the samples as demodulated.
constexpr int kLowestCardLevel = 1;
constexpr int kHighestCardLevel = 99;

} // namespace

AudioSourcePage::AudioSourcePage(HalvexSettings& settings, QWidget* parent)
    : ReceptionPage(parent), m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    m_geo = makeInput(QStringLiteral("Geostationary Input"),
                      {settings.geoSource, settings.geoAudioCommand, settings.geoAudioRate,
                       settings.geoSoundCard, settings.geoSoundCardLevel});
    m_polar = makeInput(QStringLiteral("Polar Input"),
                        {settings.polarSource, settings.polarAudioCommand, settings.polarAudioRate,
                         settings.polarSoundCard, settings.polarSoundCardLevel});
    layout->addWidget(m_geo.source->parentWidget());
    layout->addWidget(m_polar.source->parentWidget());
    auto* note = new QLabel(
        QStringLiteral("An audio command writes raw signed 16-bit audio of one channel to its "
                       "standard output, for example an SDR demodulator. A sound card records "
                       "from its input at the level given. Recordings are played with "
                       "Receive > From Recording..."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
}

AudioSourcePage::InputControls AudioSourcePage::makeInput(const QString& title,
                                                          const InputSettings& input) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    InputControls c;
    c.source = new QComboBox(box);
    c.source->addItem(QStringLiteral("Receiver interface (serial port)"));
    c.source->addItem(QStringLiteral("Audio command"));
    c.source->addItem(QStringLiteral("Sound card"));
    c.source->setCurrentIndex(std::clamp(input.source, 0, 2));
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
    bool listed = input.card.isEmpty();
    for (const audio::SoundCardInfo& card : audio::soundCards()) {
        const QString id = QString::fromUtf8(card.id);
        c.card->addItem(card.description, id);
        listed = listed || id == input.card;
    }
    if (!listed)
        c.card->addItem(QStringLiteral("%1 (not present)").arg(input.card), input.card);
    c.card->setCurrentIndex(std::max(c.card->findData(input.card), 0));
    c.cardLevel = new QSpinBox(box);
    c.cardLevel->setRange(kLowestCardLevel, kHighestCardLevel);
    c.cardLevel->setValue(std::clamp(input.cardLevel, kLowestCardLevel, kHighestCardLevel));
    form->addRow(QStringLiteral("Source:"), c.source);
    form->addRow(QStringLiteral("Command:"), c.command);
    form->addRow(QStringLiteral("Sample rate:"), c.rate);
    form->addRow(QStringLiteral("Sound card:"), c.card);
    form->addRow(QStringLiteral("Sound card level:"), c.cardLevel);
    auto enable = [c](int index) {
        c.command->setEnabled(index == kCommandIndex);
        c.rate->setEnabled(index == kCommandIndex);
        c.card->setEnabled(index == kSoundCardIndex);
        c.cardLevel->setEnabled(index == kSoundCardIndex);
    };
    connect(c.source, &QComboBox::currentIndexChanged, box, enable);
    enable(c.source->currentIndex());
    return c;
}

void AudioSourcePage::applyInput(const InputControls& c, int& source, QString& command, int& rate,
                                 QString& card, int& cardLevel) {
    source = c.source->currentIndex();
    command = c.command->text().trimmed();
    rate = c.rate->value();
    card = c.card->currentData().toString();
    cardLevel = c.cardLevel->value();
}

void AudioSourcePage::apply() {
    HalvexSettings& s = m_settings;
    applyInput(m_geo, s.geoSource, s.geoAudioCommand, s.geoAudioRate, s.geoSoundCard,
               s.geoSoundCardLevel);
    applyInput(m_polar, s.polarSource, s.polarAudioCommand, s.polarAudioRate, s.polarSoundCard,
               s.polarSoundCardLevel);
}

} // namespace app
