/*
 * Builds the GPS options dialog from a GpsOptions value, and options() reads a new value back from
 * its controls. The source and port radio buttons use their button-group ids as values. The
 * interval spin box stores a position in kUpdateIntervals but shows that entry's text. A repeating
 * timer calls refresh(), which enables the interval control only while the automatic-update box is
 * checked and greys out Update Now while the updating callback reports an update in progress.
 * Update Now passes the current, unsaved choices to the callback the caller supplied.
 */
#include "gps_setup_dialog.h"

#include "gps/gpsd_update.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace gps {

namespace {

// Interval between refresh() calls in milliseconds, so Update Now comes back within this time once
// an update ends.
constexpr int kRefreshMs = 250;

// Maps an hour count to its spin position; a count not in the list, such as 5, falls back to
// position 1, "Every hour".
int intervalPosition(int hours) {
    const auto it = std::find(kUpdateIntervals.begin(), kUpdateIntervals.end(), hours);
    return it == kUpdateIntervals.end() ? 1 : static_cast<int>(it - kUpdateIntervals.begin());
}

} // namespace

// Zero and any negative count read as half an hour: 0 gives "Every 30 minutes" and 6 gives "Every
// 6 hours".
QString intervalText(int hours) {
    if (hours <= 0)
        return QStringLiteral("Every 30 minutes");
    if (hours == 1)
        return QStringLiteral("Every hour");
    return QStringLiteral("Every %1 hours").arg(hours);
}

GpsSetupDialog::GpsSetupDialog(const GpsOptions& options,
                               std::function<void(const GpsOptions&)> updateNow,
                               std::function<bool()> updating, QWidget* parent)
    : QDialog(parent), m_requestUpdate(std::move(updateNow)), m_updating(std::move(updating)) {
    setWindowTitle(QStringLiteral("GPS Input Options"));
    auto* layout = new QVBoxLayout(this);

    auto* sourceBox = new QGroupBox(QStringLiteral("Source"), this);
    auto* sourceLayout = new QHBoxLayout(sourceBox);
    m_source = new QButtonGroup(this);
    auto* passThrough = new QRadioButton(QStringLiteral("Receiver interface"), sourceBox);
    auto* gpsd = new QRadioButton(QStringLiteral("gpsd"), sourceBox);
    // gpsd can be chosen only when gpsdAvailable() says so, and a saved gpsd choice falls back to
    // the receiver interface when it is not.
    gpsd->setEnabled(gpsdAvailable());
    // Ids 0 and 1 are what options() reads back as fromGpsd false and true.
    m_source->addButton(passThrough, 0);
    m_source->addButton(gpsd, 1);
    (options.fromGpsd && gpsdAvailable() ? gpsd : passThrough)->setChecked(true);
    sourceLayout->addWidget(passThrough);
    sourceLayout->addWidget(gpsd);
    layout->addWidget(sourceBox);

    auto* portBox = new QGroupBox(QStringLiteral("Serial Port"), this);
    auto* portLayout = new QHBoxLayout(portBox);
    m_ports = new QButtonGroup(this);
    // Button ids equal the port numbers, so checkedId() gives the port directly.
    for (int n = 1; n <= 4; ++n) {
        auto* b = new QRadioButton(QStringLiteral("COM%1").arg(n), portBox);
        m_ports->addButton(b, n);
        portLayout->addWidget(b);
    }
    // An out-of-range saved port is clamped, so 7 checks COM4 and 0 checks COM1.
    if (QAbstractButton* b = m_ports->button(std::clamp(options.comPort, 1, 4)))
        b->setChecked(true);
    layout->addWidget(portBox);

    auto* autoRow = new QHBoxLayout;
    m_auto = new QCheckBox(QStringLiteral("Update Automatically"), this);
    m_auto->setChecked(options.autoUpdate);
    m_interval = new IntervalSpinBox(this);
    // The spin value is a list position 0..9, not hours; IntervalSpinBox turns it into text.
    m_interval->setRange(0, static_cast<int>(kUpdateIntervals.size()) - 1);
    m_interval->setValue(intervalPosition(options.updateIntervalHours));
    autoRow->addWidget(m_auto);
    autoRow->addWidget(m_interval, 1);
    layout->addLayout(autoRow);

    m_updateNow = new QPushButton(QStringLiteral("Update Now"), this);
    layout->addWidget(m_updateNow, 0, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_auto, &QCheckBox::toggled, this, &GpsSetupDialog::refresh);
    connect(m_interval, &QSpinBox::valueChanged, this, &GpsSetupDialog::refresh);
    // Sends the dialog's current choices, not the ones it opened with, and disables the button at
    // once; the next refresh enables it again unless updating() then returns true.
    connect(m_updateNow, &QPushButton::clicked, this, [this] {
        if (m_requestUpdate)
            m_requestUpdate(this->options());
        m_updateNow->setEnabled(false);
    });
    // The timer is parented to the dialog, so it stops when the dialog is destroyed.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &GpsSetupDialog::refresh);
    timer->start(kRefreshMs);
    // Sets the enabled states before the first timer tick.
    refresh();
}

QString IntervalSpinBox::textFromValue(int position) const {
    return intervalText(kUpdateIntervals[static_cast<std::size_t>(
        std::clamp(position, 0, static_cast<int>(kUpdateIntervals.size()) - 1))]);
}

int IntervalSpinBox::valueFromText(const QString& text) const {
    for (std::size_t i = 0; i < kUpdateIntervals.size(); ++i) {
        if (intervalText(kUpdateIntervals[i]) == text)
            return static_cast<int>(i);
    }
    // Text that names no interval leaves the position unchanged.
    return value();
}

QValidator::State IntervalSpinBox::validate(QString& text, int&) const {
    // The texts are chosen with the arrows, not typed.
    for (const int hours : kUpdateIntervals) {
        if (intervalText(hours) == text)
            return QValidator::Acceptable;
    }
    // Intermediate never accepts a typed string, so only the listed texts can be committed.
    return QValidator::Intermediate;
}

int GpsSetupDialog::comPort() const {
    const int id = m_ports->checkedId();
    // With no port checked, port 2 is returned, the same default as GpsOptions.
    return id < 1 ? 2 : id;
}

void GpsSetupDialog::refresh() {
    const bool on = m_auto->isChecked();
    m_interval->setEnabled(on);
    // A missing updating callback counts as never updating, so the button stays enabled.
    m_updateNow->setEnabled(!(m_updating && m_updating()));
}

GpsOptions GpsSetupDialog::options() const {
    GpsOptions o;
    o.comPort = comPort();
    o.autoUpdate = m_auto->isChecked();
    o.fromGpsd = m_source->checkedId() == 1;
    // Clamps the position before indexing, so the array read stays in bounds whatever the spin
    // holds.
    o.updateIntervalHours = kUpdateIntervals[static_cast<std::size_t>(
        std::clamp(m_interval->value(), 0, static_cast<int>(kUpdateIntervals.size()) - 1))];
    return o;
}

} // namespace gps
