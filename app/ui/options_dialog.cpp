/*
 * Shows the general and file settings as three radio groups and three check boxes, all filled from
 * a HalvexSettings held by reference. Each radio group's button ids equal the integer values its
 * setting stores, so a setting is both read and written as the checked id. Only accept writes
 * anything back, so closing with Cancel leaves the settings as they were.
 */
#include "options_dialog.h"

#include "app/halvex_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

// Ids are the label positions 0, 1, 2 and so on. If checkedId is outside that range, button
// returns null and nothing is checked: with two labels, a checkedId of 2 leaves both buttons
// clear. The box and the group are both children of owner.
QButtonGroup* addRadioGroup(QWidget* owner, QLayout* layout, const QString& title,
                            const QStringList& labels, int checkedId) {
    auto* box = new QGroupBox(title, owner);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], box);
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    if (QAbstractButton* b = group->button(checkedId))
        b->setChecked(true);
    layout->addWidget(box);
    return group;
}

OptionsDialog::OptionsDialog(HalvexSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    // The stored saveOnExit value is the index: 0 None, 1 animation sequences only, 2 all open
    // image files.
    m_saveOnExit =
        addRadioGroup(this, layout, QStringLiteral("Save Settings on Exit"),
                      {QStringLiteral("None"), QStringLiteral("Animation Sequences only"),
                       QStringLiteral("All open image files")},
                      settings.saveOnExit);
    // displayLocalTime and tempsDegF are used as indices, 0 for GMT or Celsius and 1 for local
    // time or Fahrenheit.
    m_displayTime = addRadioGroup(this, layout, QStringLiteral("Display Times as"),
                                  {QStringLiteral("GMT / UTC"), QStringLiteral("Local Time")},
                                  settings.displayLocalTime);
    m_temperature = addRadioGroup(
        this, layout, QStringLiteral("Temperature Units"),
        {QStringLiteral("°C (Celsius)"), QStringLiteral("°F (Fahrenheit)")}, settings.tempsDegF);
    m_autosaveOverlay =
        new QCheckBox(QStringLiteral("Save Overlay with AutoSaved Image Files"), this);
    // Any nonzero stored value shows as checked, and accept writes back 1, so a stored 2 becomes 1
    // after OK.
    m_autosaveOverlay->setChecked(settings.autosaveOverlay != 0);
    m_autoColour = new QCheckBox(QStringLiteral("Auto Colour if saved with overlay"), this);
    m_autoColour->setChecked(settings.autoColourOnLoad != 0);
    m_autoContrast =
        new QCheckBox(QStringLiteral("Auto Contrast on multispectral colour images"), this);
    m_autoContrast->setChecked(settings.msAutoContrast != 0);
    layout->addWidget(m_autosaveOverlay);
    layout->addWidget(m_autoColour);
    layout->addWidget(m_autoContrast);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void OptionsDialog::accept() {
    // A group whose stored value was out of range has no checked button; it keeps
    // the stored value rather than inventing one.
    auto chosen = [](QButtonGroup* g, int current) {
        return g->checkedId() >= 0 ? g->checkedId() : current;
    };
    m_settings.saveOnExit = chosen(m_saveOnExit, m_settings.saveOnExit);
    m_settings.displayLocalTime = chosen(m_displayTime, m_settings.displayLocalTime);
    m_settings.tempsDegF = chosen(m_temperature, m_settings.tempsDegF);
    m_settings.autosaveOverlay = m_autosaveOverlay->isChecked() ? 1 : 0;
    m_settings.autoColourOnLoad = m_autoColour->isChecked() ? 1 : 0;
    m_settings.msAutoContrast = m_autoContrast->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace app
