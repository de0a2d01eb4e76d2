/*
 * Builds the reception options page that chooses, for the geostationary and the polar input,
 * between the serial receiver interface and an audio command with its sample rate. The constructor
 * fills two group boxes from the settings through makeInput, and apply copies the controls back
 * into the same settings object, so editing the page alone changes nothing.
 */
#include "audio_source_page.h"

#include "halvex_settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

AudioSourcePage::AudioSourcePage(HalvexSettings& settings, QWidget* parent)
    : ReceptionPage(parent), m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    m_geo = makeInput(QStringLiteral("Geostationary Input"), settings.geoSource,
                      settings.geoAudioCommand, settings.geoAudioRate);
    m_polar = makeInput(QStringLiteral("Polar Input"), settings.polarSource,
                        settings.polarAudioCommand, settings.polarAudioRate);
    // makeInput parents each combo box to its group box, so the combo's parent widget is the box
    // to place on the page.
    layout->addWidget(m_geo.source->parentWidget());
    layout->addWidget(m_polar.source->parentWidget());
    auto* note = new QLabel(
        QStringLiteral("An audio command writes raw signed 16-bit audio of one channel to its "
                       "standard output, for example an SDR demodulator. Recordings are played "
                       "with Receive > From Recording..."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
}

AudioSourcePage::InputControls AudioSourcePage::makeInput(const QString& title, int source,
                                                          const QString& command, int rate) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    InputControls c;
    c.source = new QComboBox(box);
    c.source->addItem(QStringLiteral("Receiver interface (serial port)"));
    c.source->addItem(QStringLiteral("Audio command"));
    // A stored index outside the two entries is clamped to 0 or 1.
    c.source->setCurrentIndex(std::clamp(source, 0, 1));
    c.command = new QLineEdit(command, box);
    c.command->setPlaceholderText(QStringLiteral("rtl_fm -f 137.62M -M fm -s 48k -"));
    c.rate = new QSpinBox(box);
    c.rate->setRange(8000, 768000);
    c.rate->setSuffix(QStringLiteral(" Hz"));
    // The rate is held within 8000 to 768000 Hz; a stored 4000 shows as 8000.
    c.rate->setValue(std::clamp(rate, 8000, 768000));
    form->addRow(QStringLiteral("Source:"), c.source);
    form->addRow(QStringLiteral("Command:"), c.command);
    form->addRow(QStringLiteral("Sample rate:"), c.rate);
    auto enable = [c](int index) {
        c.command->setEnabled(index == 1);
        c.rate->setEnabled(index == 1);
    };
    // The box is the connection's context, so the connection ends with the box; the lambda holds
    // copies of the three pointers.
    connect(c.source, &QComboBox::currentIndexChanged, box, enable);
    // The index was set before the connection existed, so the command and rate fields are enabled
    // or disabled once by hand here.
    enable(c.source->currentIndex());
    return c;
}

void AudioSourcePage::apply() {
    m_settings.geoSource = m_geo.source->currentIndex();
    // Surrounding spaces are dropped before the command is stored.
    m_settings.geoAudioCommand = m_geo.command->text().trimmed();
    m_settings.geoAudioRate = m_geo.rate->value();
    m_settings.polarSource = m_polar.source->currentIndex();
    m_settings.polarAudioCommand = m_polar.command->text().trimmed();
    m_settings.polarAudioRate = m_polar.rate->value();
}

} // namespace app
