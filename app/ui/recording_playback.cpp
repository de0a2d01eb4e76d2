/*
 * Provides the From Recording choice dialog and the playback controller. The dialog collects the
 * window, the speed and the kind of recording, and guesses the kind by probing the file.
 * RecordingPlayback::play() hands the file to AudioSources, starts the window through PlaybackHost
 * and opens a non-modal progress dialog. A timer then calls poll() every kPollMs milliseconds to
 * update progress and mark pictures for saving. poll() ends the playback through finish() once the
 * window stops or the recording and its trailing silence are over; Cancel ends it directly.
 * finish() acts only while m_active is set.
 */
#include "recording_playback.h"

#include "audio/audio_devices.h"
#include "polar/polar_types.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int kPollMs = 250;
// Silence after the recording that ends a picture in any window: the polar
// window counts every second sample towards its no-signal limit; a little more
// is given.
constexpr long long kTrailingSilenceSamples = 2LL * polar::kNoSignalLimit + 4800 * 5;

} // namespace

RecordingChoiceDialog::RecordingChoiceDialog(const QString& path, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("From Recording"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QFileInfo(path).fileName(), this));
    auto* box = new QGroupBox(QStringLiteral("Play through"), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_window = new QButtonGroup(this);
    auto* polarButton = new QRadioButton(QStringLiteral("&Polar reception window"), box);
    auto* geoButton = new QRadioButton(QStringLiteral("&Geostationary reception window"), box);
    // The ids are the LinkRole values, so role() casts checkedId() straight back. Polar is checked
    // by default, so an id is always set.
    m_window->addButton(geoButton, static_cast<int>(receiver::LinkRole::Geostationary));
    m_window->addButton(polarButton, static_cast<int>(receiver::LinkRole::Polar));
    polarButton->setChecked(true);
    boxLayout->addWidget(polarButton);
    boxLayout->addWidget(geoButton);
    layout->addWidget(box);
    m_realTime = new QCheckBox(QStringLiteral("In &real time (otherwise 40 times as fast)"), this);
    layout->addWidget(m_realTime);

    layout->addWidget(makeKindBox(path));
    // Raw format and rate are enabled only while raw (id 2) is chosen.
    connect(m_kind, &QButtonGroup::idToggled, this, [this] { updateRaw(); });
    updateRaw();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// What the recording holds; what the file says of itself chooses first.
QGroupBox* RecordingChoiceDialog::makeKindBox(const QString& path) {
    auto* kindBox = new QGroupBox(QStringLiteral("The recording holds"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_kind = new QButtonGroup(this);
    auto* audioButton = new QRadioButton(QStringLiteral("Receiver &audio"), kindBox);
    auto* iqButton =
        new QRadioButton(QStringLiteral("SDR &I/Q, stereo file (I left, Q right)"), kindBox);
    auto* rawButton = new QRadioButton(QStringLiteral("Ra&w SDR I/Q"), kindBox);
    m_kind->addButton(audioButton, 0);
    m_kind->addButton(iqButton, 1);
    m_kind->addButton(rawButton, 2);
    kindLayout->addWidget(audioButton);
    kindLayout->addWidget(iqButton);
    kindLayout->addWidget(rawButton);
    auto* rawForm = new QFormLayout;
    m_rawFormat = new QComboBox(kindBox);
    m_rawFormat->addItem(QStringLiteral("unsigned 8-bit (cu8)"),
                         static_cast<int>(audio::IqFormat::Cu8));
    m_rawFormat->addItem(QStringLiteral("signed 16-bit (cs16)"),
                         static_cast<int>(audio::IqFormat::Cs16));
    m_rawFormat->addItem(QStringLiteral("32-bit float (cf32)"),
                         static_cast<int>(audio::IqFormat::Cf32));
    m_rawRate = new QSpinBox(kindBox);
    // Defaults to 1024000 Hz and steps by 1000 Hz.
    m_rawRate->setRange(audio::kLowestIqRateHz, audio::kHighestIqRateHz);
    m_rawRate->setSingleStep(1000);
    m_rawRate->setValue(1024000);
    m_rawRate->setSuffix(QStringLiteral(" Hz"));
    rawForm->addRow(QStringLiteral("&Format:"), m_rawFormat);
    rawForm->addRow(QStringLiteral("Sample ra&te:"), m_rawRate);
    kindLayout->addLayout(rawForm);
    std::string why;
    const auto probe = audio::openRecording(path.toStdString(), &why);
    // The probe chooses the default kind. A file that opens with a rate and channel count that
    // look like I/Q selects stereo I/Q. A file that exists, fails to open with a reason given, and
    // has a raw suffix selects raw I/Q. Anything else selects audio.
    if (probe && audio::looksLikeIq(probe->rateHz(), probe->channels()))
        iqButton->setChecked(true);
    else if (!probe && !why.empty() && QFileInfo::exists(path) &&
             QStringList{QStringLiteral("cu8"), QStringLiteral("cs16"), QStringLiteral("cf32"),
                         QStringLiteral("raw"), QStringLiteral("iq")}
                 .contains(QFileInfo(path).suffix().toLower()))
        rawButton->setChecked(true);
    else
        audioButton->setChecked(true);
    // MatchContains is case-insensitive and looks for the suffix inside the item text, so "cs16"
    // selects the signed 16-bit entry. "raw" or "iq" matches no entry and leaves cu8 selected.
    const int suffixFormat =
        m_rawFormat->findText(QFileInfo(path).suffix().toLower(), Qt::MatchContains);
    if (suffixFormat >= 0)
        m_rawFormat->setCurrentIndex(suffixFormat);
    return kindBox;
}

receiver::LinkRole RecordingChoiceDialog::role() const {
    return static_cast<receiver::LinkRole>(m_window->checkedId());
}

bool RecordingChoiceDialog::realTime() const {
    return m_realTime->isChecked();
}

void RecordingChoiceDialog::updateRaw() {
    const bool raw = m_kind->checkedId() == 2;
    m_rawFormat->setEnabled(raw);
    m_rawRate->setEnabled(raw);
}

audio::RecordingKind RecordingChoiceDialog::kind() const {
    audio::RecordingKind k;
    // Id 0 is audio; ids 1 and 2 are both I/Q. Only raw (2) sets the format and rate; stereo I/Q
    // leaves them default-constructed.
    k.iq = m_kind->checkedId() != 0;
    if (m_kind->checkedId() == 2) {
        k.format = static_cast<audio::IqFormat>(m_rawFormat->currentData().toInt());
        k.rateHz = m_rawRate->value();
    }
    return k;
}

RecordingPlayback::RecordingPlayback(AudioSources& sources, PlaybackHost host,
                                     QWidget* dialogParent)
    : m_sources(sources), m_host(std::move(host)), m_dialogParent(dialogParent) {
    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &RecordingPlayback::poll);
}

RecordingPlayback::~RecordingPlayback() {
    // The progress dialog is parented to the dialog parent, not to this object, so it is deleted
    // here.
    delete m_progress;
}

bool RecordingPlayback::play(receiver::LinkRole role, const QString& path, bool realTime,
                             audio::RecordingKind kind) {
    // Only one playback runs at a time; a call while one is active changes nothing and returns
    // false.
    if (m_active)
        return false;
    m_role = role;
    m_cancelled = false;
    // The recording goes to the sources before the window starts. If the start fails, the
    // recording is cancelled again so none stays queued for that role.
    m_sources.playRecording(role, path, realTime, kind);
    if (!m_host.start(role)) {
        m_sources.cancelRecording(role);
        return false;
    }
    delete m_progress;
    // The range 0..1000 counts thousandths of the recording read.
    m_progress = new QProgressDialog(QStringLiteral("Playing %1").arg(QFileInfo(path).fileName()),
                                     QStringLiteral("Cancel"), 0, 1000, m_dialogParent);
    m_progress->setWindowTitle(QStringLiteral("From Recording"));
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setMinimumDuration(0);
    // Reaching 1000 neither hides nor resets the dialog; it stays until finish().
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // Cancel ends the playback at once rather than waiting for the next poll.
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        m_cancelled = true;
        finish();
    });
    m_progress->show();
    m_active = true;
    m_timer->start();
    return true;
}

void RecordingPlayback::poll() {
    if (!m_active)
        return;
    if (!m_host.running(m_role)) {
        // The window was closed or the reception stopped (a recording that
        // could not be played ends at once with the no-data message).
        finish();
        return;
    }
    // When the role's device is not a RecordingDevice, nothing more is done this tick.
    auto device = std::dynamic_pointer_cast<audio::RecordingDevice>(m_sources.device(m_role));
    if (!device)
        return;
    const long long announced = device->framesAnnounced();
    // In thousandths: 250000 of 1000000 frames read gives 250, and min caps the value at 1000.
    // With no announced length the bar is left as it is.
    if (announced > 0 && m_progress)
        m_progress->setValue(
            static_cast<int>(std::min<long long>(1000, device->framesRead() * 1000 / announced)));
    // Called on each tick, so a picture that starts mid-recording is marked at the next poll.
    m_host.markForSaving(m_role);
    // awaitNextPicture is optional and checked before the call; the other host functions are
    // called without a check.
    if (m_host.awaitNextPicture)
        m_host.awaitNextPicture(m_role);
    if (device->ended() && m_progress) {
        const QString fault = device->fault();
        m_progress->setLabelText(
            fault.isEmpty() ? QStringLiteral("Recording played; ending the picture") : fault);
    }
    // The playback waits until the device has given kTrailingSilenceSamples of silence after the
    // end, so the window can close the last picture before it is stopped.
    if (device->ended() && device->silenceGiven() >= kTrailingSilenceSamples)
        finish();
}

// The m_active guard makes a Cancel followed by a poll, or any repeated call, end the playback
// only once. The recording is cancelled before the window is stopped. deleteLater is used because
// finish() may be running inside the progress dialog's own canceled signal.
void RecordingPlayback::finish() {
    if (!m_active)
        return;
    m_active = false;
    m_timer->stop();
    m_sources.cancelRecording(m_role);
    if (m_host.running(m_role))
        m_host.stop(m_role);
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

} // namespace app
