/*
 * Builds the Reception Options sheet and its Geostationary, Polar and Audio pages, plus the GMS
 * Slip dialog. Each page fills its controls from the shared HalvexSettings when constructed and
 * writes them back only in apply(). ReceptionPage::showEvent records that a page was shown. The
 * sheet's accept() validates the polar page, then applies only the pages that were shown.
 * GmsSlipDialog writes to the settings on its own OK, whatever the sheet later does. "Channels..."
 * calls a process-wide opener installed through GeoSetup::setChannelSchedulerOpener.
 */
#include "reception_options.h"

#include "audio_source_page.h"

#include "app/halvex_settings.h"
#include "options_dialog.h"

#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {

namespace {
// A function-local static, so every GeoSetup page shares one opener, which starts empty. The click
// handler reads it at each press. updateEnabling() reads it only when it runs, so an opener set
// later changes the button's enabled state only at the next updateEnabling() call.
std::function<void(QWidget*)>& channelSchedulerOpener() {
    static std::function<void(QWidget*)> opener;
    return opener;
}
} // namespace

// Set on the first show and never cleared; accept() uses it to skip apply() for pages the user
// never opened.
void ReceptionPage::showEvent(QShowEvent* event) {
    m_shown = true;
    QWidget::showEvent(event);
}

GmsSlipDialog::GmsSlipDialog(HalvexSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("GMS Slip"));
    auto* layout = new QFormLayout(this);
    m_enabled = new QCheckBox(QStringLiteral("Slip Enabled"), this);
    m_enabled->setChecked(settings.gmsSlipEnabled != 0);
    m_pixels = new QSpinBox(this);
    m_pixels->setRange(-200, 200);
    // Clamped to the spin box range, so a stored 350 shows as 200; OK then stores 200.
    m_pixels->setValue(std::clamp(settings.gmsSlipValue, -200, 200));
    layout->addRow(m_enabled);
    layout->addRow(QStringLiteral("Pixels per image"), m_pixels);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Writes straight to the settings as soon as this dialog is accepted, not when the enclosing sheet
// is accepted, so cancelling the sheet afterwards does not undo it.
void GmsSlipDialog::accept() {
    m_settings.gmsSlipEnabled = m_enabled->isChecked() ? 1 : 0;
    m_settings.gmsSlipValue = m_pixels->value();
    QDialog::accept();
}

// Replaces the opener for every GeoSetup page, including pages already built.
void GeoSetup::setChannelSchedulerOpener(std::function<void(QWidget*)> opener) {
    channelSchedulerOpener() = std::move(opener);
}

GeoSetup::GeoSetup(HalvexSettings& s, const QString& programDirectory, QWidget* parent)
    : ReceptionPage(parent), m_settings(s) {
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);

    // "GOES (Old)" and "New GOES 8+" are both GOES, told apart by the header mode.
    int satellite = 0;
    // Radio ids: 0 Meteosat, 1 GOES with goes8Mode off, 2 GOES with it on, 3 GMS. Any other geoSat
    // value shows as Meteosat (0).
    if (s.geoSat == kGoes)
        satellite = s.goes8Mode ? 2 : 1;
    else if (s.geoSat == kGms)
        satellite = 3;
    m_satellite = addRadioGroup(this, left, QStringLiteral("Satellite"),
                                {QStringLiteral("Meteosat"), QStringLiteral("GOES (Old)"),
                                 QStringLiteral("New GOES 8+"), QStringLiteral("GMS")},
                                satellite);
    m_slip = new QPushButton(QStringLiteral("Slip..."), this);
    left->addWidget(m_slip);
    // The dialog is modal and stores its own values on OK, so the page holds no slip state of its
    // own.
    connect(m_slip, &QPushButton::clicked, this, [this] {
        GmsSlipDialog dialog(m_settings, this);
        dialog.exec();
    });

    m_channel = addRadioGroup(this, left, QStringLiteral("Channel"),
                              {QStringLiteral("Channel 1"), QStringLiteral("Channel 2"),
                               QStringLiteral("Auto (Scheduled)")},
                              s.geostationaryChannel);
    m_channels = new QPushButton(QStringLiteral("Channels..."), this);
    left->addWidget(m_channels);
    // Checked at each press; with no opener set, the click does nothing.
    connect(m_channels, &QPushButton::clicked, this, [this] {
        if (channelSchedulerOpener())
            channelSchedulerOpener()(this);
    });

    m_port = addRadioGroup(this, right, QStringLiteral("Serial Port"),
                           {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4")},
                           s.geoComPort);
    m_receiver = addRadioGroup(this, right, QStringLiteral("Receiver"),
                               {QStringLiteral("Geostationary 1"),
                                QStringLiteral("Geostationary 2"), QStringLiteral("Polar")},
                               s.geostationaryInput);

    auto* colour = new QGroupBox(QStringLiteral("Colour Reception"), this);
    auto* colourLayout = new QGridLayout(colour);
    // Palette files in the program directory with either case of the extension, sorted by name
    // ignoring case; all three lists get the same entries.
    const QStringList palettes = QDir(programDirectory)
                                     .entryList({QStringLiteral("*.plt"), QStringLiteral("*.PLT")},
                                                QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString labels[3] = {QStringLiteral("Visible"), QStringLiteral("Infrared"),
                               QStringLiteral("Water Vapour")};
    const int on[3] = {s.overlayVIS, s.overlayIR, s.overlayWV};
    const QString chosen[3] = {s.paletteVIS, s.paletteIR, s.paletteWV};
    for (int i = 0; i < 3; ++i) {
        m_colourChecks[i] = new QCheckBox(labels[i], colour);
        m_colourChecks[i]->setChecked(on[i] != 0);
        m_palettes[i] = new QComboBox(colour);
        m_palettes[i]->addItems(palettes);
        // MatchFixedString compares without regard to case, so a stored "rain.PLT" selects a
        // listed "rain.plt".
        int index = m_palettes[i]->findText(chosen[i], Qt::MatchFixedString);
        if (index < 0 && !chosen[i].isEmpty()) {
            // A palette named in the settings but not on disk stays selectable.
            m_palettes[i]->addItem(chosen[i]);
            index = m_palettes[i]->count() - 1;
        }
        // An empty stored name leaves the index at -1, so nothing is selected, and apply() then
        // keeps the stored palette.
        m_palettes[i]->setCurrentIndex(index);
        colourLayout->addWidget(m_colourChecks[i], i, 0);
        colourLayout->addWidget(m_palettes[i], i, 1);
        // Each check enables or disables its own palette list through updateEnabling().
        connect(m_colourChecks[i], &QCheckBox::toggled, this, &GeoSetup::updateEnabling);
    }
    right->addWidget(colour);
    m_dual = new QCheckBox(QStringLiteral("Dual Reception Windows"), this);
    m_dual->setChecked(s.dualGeoWindow != 0);
    m_big = new QCheckBox(QStringLiteral("Big Reception Window"), this);
    m_big->setChecked(s.bigGeoWindow != 0);
    right->addWidget(m_dual);
    right->addWidget(m_big);
    left->addStretch();
    right->addStretch();

    // idToggled fires for the button turned off as well as the one turned on. updateEnabling()
    // reads only checkedId(), so both calls leave the same state.
    connect(m_satellite, &QButtonGroup::idToggled, this, &GeoSetup::updateEnabling);
    updateEnabling();
}

void GeoSetup::updateEnabling() {
    // The slip settings apply only to GMS, radio id 3.
    m_slip->setEnabled(m_satellite->checkedId() == 3);
    m_channels->setEnabled(static_cast<bool>(channelSchedulerOpener()));
    for (int i = 0; i < 3; ++i)
        m_palettes[i]->setEnabled(m_colourChecks[i]->isChecked());
}

// Copies every control back into the settings. A group with no button checked (id -1) leaves its
// setting as stored.
void GeoSetup::apply() {
    HalvexSettings& s = m_settings;
    // Id -1 falls to default and leaves both geoSat and goes8Mode untouched.
    switch (m_satellite->checkedId()) {
    case 0:
        s.geoSat = kMeteosat;
        s.goes8Mode = 0;
        break;
    case 1:
        s.geoSat = kGoes;
        s.goes8Mode = 0;
        break;
    case 2:
        s.geoSat = kGoes;
        s.goes8Mode = 1;
        break;
    case 3:
        s.geoSat = kGms; // the GOES header mode is left as it was
        break;
    default:
        break;
    }
    // checkedId() is -1 when no button is checked, and the stored channel is then kept.
    if (m_channel->checkedId() >= 0)
        s.geostationaryChannel = m_channel->checkedId();
    if (m_port->checkedId() >= 0)
        s.geoComPort = m_port->checkedId();
    if (m_receiver->checkedId() >= 0)
        s.geostationaryInput = m_receiver->checkedId();
    int* on[3] = {&s.overlayVIS, &s.overlayIR, &s.overlayWV};
    QString* palette[3] = {&s.paletteVIS, &s.paletteIR, &s.paletteWV};
    for (int i = 0; i < 3; ++i) {
        *on[i] = m_colourChecks[i]->isChecked() ? 1 : 0;
        // Index -1 means nothing is selected (an empty stored name that is not on disk), and the
        // stored palette is then kept.
        if (m_palettes[i]->currentIndex() >= 0)
            *palette[i] = m_palettes[i]->currentText();
    }
    s.dualGeoWindow = m_dual->isChecked() ? 1 : 0;
    s.bigGeoWindow = m_big->isChecked() ? 1 : 0;
}

PolarSetup::PolarSetup(HalvexSettings& s, QWidget* parent) : ReceptionPage(parent), m_settings(s) {
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    // The type is the offset from kNoaa, the same offset apply() adds back. A polarSat outside
    // kNoaa..kOkean is first clamped to the nearer end.
    const int type = std::clamp(s.polarSat, int(kNoaa), int(kOkean)) - kNoaa;
    // These hold radio ids per type. Each != 0 gives 0 or 1, matching the two button ids. NOAA's
    // variant slot stays 0 because NOAA has no variant.
    m_modes[0] = s.noaaEveryLine != 0;
    m_modes[1] = s.meteorAsync != 0;
    m_modes[2] = s.okeanAsync != 0;
    m_variants[1] = s.meteorSyncType != 0;
    m_variants[2] = s.okeanSyncStripes != 0;
    m_satellite = addRadioGroup(
        this, left, QStringLiteral("Satellite Type"),
        {QStringLiteral("NOAA"), QStringLiteral("Meteor"), QStringLiteral("Okean")}, type);
    m_direction = addRadioGroup(this, left, QStringLiteral("Direction"),
                                {QStringLiteral("Ascending"), QStringLiteral("Descending")},
                                s.ascendingPass ? 0 : 1);
    m_channel =
        addRadioGroup(this, left, QStringLiteral("Channel"),
                      {QStringLiteral("Channel 1 (137.62)"), QStringLiteral("Channel 2 (137.50)")},
                      std::clamp(s.polarChannel, 0, 1));
    left->addWidget(
        new QLabel(QStringLiteral("Note : Channels only apply to 2-channel receivers."), this));
    m_port = addRadioGroup(this, right, QStringLiteral("Serial Port"),
                           {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4")},
                           s.polarComPort);
    m_receiver = addRadioGroup(this, right, QStringLiteral("Receiver"),
                               {QStringLiteral("Geostationary 1"),
                                QStringLiteral("Geostationary 2"), QStringLiteral("Polar")},
                               std::clamp(s.polarInput, 0, 2));
    // Starts on the stored mode of the type being shown.
    m_syncMode =
        addRadioGroup(this, right, QStringLiteral("Sync Mode"),
                      {QStringLiteral("Start Only"), QStringLiteral("Every Line")}, m_modes[type]);
    m_syncVariant = addRadioGroup(
        this, right, QStringLiteral("Meteor / Okean Sync"),
        {QStringLiteral("Meteor 3-5 Type"), QStringLiteral("Meteor 2-21 Type")}, m_variants[type]);

    auto* delay = new QGroupBox(QStringLiteral("Delay"), this);
    auto* delayLayout = new QHBoxLayout(delay);
    m_delayEnabled = new QCheckBox(QStringLiteral("Enable"), delay);
    m_delayEnabled->setChecked(s.delayEnabled != 0);
    m_delaySeconds = new QSpinBox(delay);
    // Wider than the range the page keeps, so that a value outside it is
    // refused with the range message rather than silently held.
    m_delaySeconds->setRange(-99999, 99999);
    // Shown as stored, even outside 0..999, so validate() refuses an out-of-range stored delay
    // until the user corrects it.
    m_delaySeconds->setValue(s.delayTime);
    delayLayout->addWidget(m_delayEnabled);
    delayLayout->addWidget(new QLabel(QStringLiteral("Seconds"), delay));
    delayLayout->addWidget(m_delaySeconds);
    left->addWidget(delay);

    auto* old = new QGroupBox(QStringLiteral("Delete old files"), this);
    auto* oldLayout = new QHBoxLayout(old);
    m_deleteOld = new QCheckBox(QStringLiteral("Enable"), old);
    m_deleteOld->setChecked(s.delOldNoaaFiles != 0);
    m_filesToKeep = new QSpinBox(old);
    m_filesToKeep->setRange(0, 9999);
    // A stored value outside 0..9999 shows as the nearer limit.
    m_filesToKeep->setValue(std::clamp(s.filesToKeep, 0, 9999));
    oldLayout->addWidget(m_deleteOld);
    oldLayout->addWidget(new QLabel(QStringLiteral("No. of files to keep"), old));
    oldLayout->addWidget(m_filesToKeep);
    right->addWidget(old);
    left->addStretch();
    right->addStretch();

    // m_shownType must equal type before this first call. typeChanged() then saves the radio state
    // just built into this type's own slot, which changes nothing.
    m_shownType = type;
    typeChanged(type);
    // Only the newly checked button's signal is acted on, so the previous type's choices are saved
    // once per switch.
    connect(m_satellite, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            typeChanged(id);
    });
}

// The order matters: the old type's choices are saved before m_shownType changes, and the new
// type's are restored after. For example, Meteor set to Asynchronous (1), then NOAA: m_modes[1]
// keeps 1 and NOAA's stored mode is checked. Switching back to Meteor checks Asynchronous again.
void PolarSetup::typeChanged(int type) {
    // Keep what the previous type showed, then show this type's values.
    if (m_syncMode->checkedId() >= 0)
        m_modes[m_shownType] = m_syncMode->checkedId();
    // NOAA's variant is never saved; its slot stays 0.
    if (m_shownType != 0 && m_syncVariant->checkedId() >= 0)
        m_variants[m_shownType] = m_syncVariant->checkedId();
    m_shownType = std::clamp(type, 0, 2);
    const bool noaa = m_shownType == 0;
    m_syncMode->button(0)->setText(noaa ? QStringLiteral("Start Only")
                                        : QStringLiteral("Synchronous"));
    m_syncMode->button(1)->setText(noaa ? QStringLiteral("Every Line")
                                        : QStringLiteral("Asynchronous"));
    m_syncVariant->button(0)->setText(m_shownType == 2 ? QStringLiteral("White Bar")
                                                       : QStringLiteral("Meteor 3-5 Type"));
    m_syncVariant->button(1)->setText(m_shownType == 2 ? QStringLiteral("Stripes")
                                                       : QStringLiteral("Meteor 2-21 Type"));
    // Always a valid button: the stored ids come from bools or from checkedId() of a two-button
    // group.
    m_syncMode->button(m_modes[m_shownType])->setChecked(true);
    m_syncVariant->button(m_variants[m_shownType])->setChecked(true);
    // The variant buttons stay visible for NOAA but cannot be changed.
    for (QAbstractButton* b : m_syncVariant->buttons())
        b->setEnabled(!noaa);
}

// Only the delay is checked. It must lie in 0..999, although the spin box allows ±99999. On
// failure the shared range message gets "0" and "999" as arguments, and focus moves to the delay
// field.
bool PolarSetup::validate() {
    const int seconds = m_delaySeconds->value();
    if (seconds >= 0 && seconds <= 999)
        return true;
    platform::MessageBoxOptions options;
    options.args = {QStringLiteral("0"), QStringLiteral("999")};
    platform::showMessage(this, platform::frameworkMessages(), platform::fwmsg::kNumberRange,
                          options);
    m_delaySeconds->setFocus();
    return false;
}

void PolarSetup::apply() {
    HalvexSettings& s = m_settings;
    // Called first so the sync choices on screen are saved into the per-type arrays. With no
    // satellite checked, they are saved again under the type already shown.
    typeChanged(m_satellite->checkedId() >= 0 ? m_satellite->checkedId() : m_shownType);
    s.polarSat = kNoaa + m_shownType;
    if (m_direction->checkedId() >= 0)
        s.ascendingPass = m_direction->checkedId() == 0 ? 1 : 0;
    if (m_channel->checkedId() >= 0)
        s.polarChannel = m_channel->checkedId();
    if (m_port->checkedId() >= 0)
        s.polarComPort = m_port->checkedId();
    if (m_receiver->checkedId() >= 0)
        s.polarInput = m_receiver->checkedId();
    // All three types' modes and variants are written, not only the chosen type's.
    s.noaaEveryLine = m_modes[0];
    s.meteorAsync = m_modes[1];
    s.okeanAsync = m_modes[2];
    s.meteorSyncType = m_variants[1];
    s.okeanSyncStripes = m_variants[2];
    s.delayEnabled = m_delayEnabled->isChecked() ? 1 : 0;
    // Keeps the stored delay in 0..999 even if apply() runs without validate(); -5 would be stored
    // as 0.
    s.delayTime = std::clamp(m_delaySeconds->value(), 0, 999);
    s.delOldNoaaFiles = m_deleteOld->isChecked() ? 1 : 0;
    // Needs no clamp, because the spin box already limits it to 0..9999.
    s.filesToKeep = m_filesToKeep->value();
}

ReceptionOptionsSheet::ReceptionOptionsSheet(HalvexSettings& settings,
                                             const QString& programDirectory, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Reception Options"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    // The order of addPage calls sets both the tab order and the order in which accept() applies
    // the pages.
    m_geo = new GeoSetup(settings, programDirectory, this);
    addPage(m_geo, QStringLiteral("Geostationary"));
    m_polar = new PolarSetup(settings, this);
    addPage(m_polar, QStringLiteral("Polar"));
    addPage(new AudioSourcePage(settings, this), QStringLiteral("Audio"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ReceptionOptionsSheet::addPage(ReceptionPage* page, const QString& title) {
    m_tabs->addTab(page, title);
    // m_pages holds every page for accept(), including the Audio page, which has no member of its
    // own.
    m_pages << page;
}

// Validation runs before any apply(), so a refused delay leaves every setting unchanged and keeps
// the sheet open on the Polar tab. An unshown polar page is not validated because it would store
// nothing.
void ReceptionOptionsSheet::accept() {
    if (m_polar->wasShown() && !m_polar->validate()) {
        m_tabs->setCurrentWidget(m_polar);
        return;
    }
    for (ReceptionPage* page : m_pages) {
        if (page->wasShown())
            page->apply();
    }
    QDialog::accept();
}

} // namespace app
