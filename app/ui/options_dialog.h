#pragma once
// "Options": the general and file settings. OK copies the controls into the
// settings; Cancel changes nothing.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace app {

struct HalvexSettings;

// Owned by the user-interface thread.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(HalvexSettings& settings, QWidget* parent = nullptr);
    void accept() override;

    QButtonGroup* saveOnExitGroup() const { return m_saveOnExit; }
    QButtonGroup* displayTimeGroup() const { return m_displayTime; }
    QButtonGroup* temperatureGroup() const { return m_temperature; }
    QCheckBox* autosaveOverlay() const { return m_autosaveOverlay; }
    QCheckBox* autoColour() const { return m_autoColour; }
    QCheckBox* autoContrast() const { return m_autoContrast; }

private:
    HalvexSettings& m_settings;
    QButtonGroup* m_saveOnExit;
    QButtonGroup* m_displayTime;
    QButtonGroup* m_temperature;
    QCheckBox* m_autosaveOverlay;
    QCheckBox* m_autoColour;
    QCheckBox* m_autoContrast;
};

// A group box of radio buttons whose ids are 0, 1, 2 … in order.
QButtonGroup* addRadioGroup(QWidget* owner, class QLayout* layout, const QString& title,
                            const QStringList& labels, int checkedId);

} // namespace app
