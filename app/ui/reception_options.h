#pragma once
// "Reception Options": a property sheet whose pages edit the reception settings.
// On OK each page that has been shown copies its controls into the settings; a
// page never shown changes nothing.

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace app {

struct HalvexSettings;

// A page of the sheet.
class ReceptionPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void apply() = 0;
    bool wasShown() const { return m_shown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

// "GMS Slip": OK stores both values at once.
class GmsSlipDialog : public QDialog {
    Q_OBJECT
public:
    GmsSlipDialog(HalvexSettings& settings, QWidget* parent = nullptr);
    void accept() override;
    QCheckBox* enabledBox() const { return m_enabled; }
    QSpinBox* pixelsBox() const { return m_pixels; }

private:
    HalvexSettings& m_settings;
    QCheckBox* m_enabled;
    QSpinBox* m_pixels;
};

// The Geostationary page.
class GeoSetup : public ReceptionPage {
    Q_OBJECT
public:
    GeoSetup(HalvexSettings& settings, const QString& programDirectory, QWidget* parent = nullptr);
    void apply() override;

    // "Channels..." opens the channel scheduler given here.
    static void setChannelSchedulerOpener(std::function<void(QWidget*)> opener);

    QButtonGroup* satelliteGroup() const { return m_satellite; }
    QButtonGroup* channelGroup() const { return m_channel; }
    QButtonGroup* portGroup() const { return m_port; }
    QButtonGroup* receiverGroup() const { return m_receiver; }
    QPushButton* slipButton() const { return m_slip; }
    QPushButton* channelsButton() const { return m_channels; }
    QCheckBox* colourCheck(int i) const { return m_colourChecks[i]; }
    QComboBox* paletteList(int i) const { return m_palettes[i]; }
    QCheckBox* dualWindow() const { return m_dual; }
    QCheckBox* bigWindow() const { return m_big; }

private:
    void updateEnabling();

    HalvexSettings& m_settings;
    QButtonGroup* m_satellite;
    QButtonGroup* m_channel;
    QButtonGroup* m_port;
    QButtonGroup* m_receiver;
    QPushButton* m_slip;
    QPushButton* m_channels;
    // Visible, Infrared, Water Vapour
    QCheckBox* m_colourChecks[3];
    QComboBox* m_palettes[3];
    QCheckBox* m_dual;
    QCheckBox* m_big;
};

// The Polar page. It keeps one sync mode and one sync variant per satellite
// type, so that choosing a type shows that type's values; OK stores all three.
class PolarSetup : public ReceptionPage {
    Q_OBJECT
public:
    PolarSetup(HalvexSettings& settings, QWidget* parent = nullptr);
    void apply() override;
    // False (with the range message shown) when a number is out of its range.
    bool validate();

    QButtonGroup* satelliteGroup() const { return m_satellite; }
    QButtonGroup* directionGroup() const { return m_direction; }
    QButtonGroup* channelGroup() const { return m_channel; }
    QButtonGroup* portGroup() const { return m_port; }
    QButtonGroup* receiverGroup() const { return m_receiver; }
    QButtonGroup* syncModeGroup() const { return m_syncMode; }
    QButtonGroup* syncVariantGroup() const { return m_syncVariant; }
    QCheckBox* delayEnabled() const { return m_delayEnabled; }
    QSpinBox* delaySeconds() const { return m_delaySeconds; }
    QCheckBox* deleteOld() const { return m_deleteOld; }
    QSpinBox* filesToKeep() const { return m_filesToKeep; }

private:
    void typeChanged(int type);

    HalvexSettings& m_settings;
    QButtonGroup* m_satellite;
    QButtonGroup* m_direction;
    QButtonGroup* m_channel;
    QButtonGroup* m_port;
    QButtonGroup* m_receiver;
    QButtonGroup* m_syncMode;
    QButtonGroup* m_syncVariant;
    QCheckBox* m_delayEnabled;
    QSpinBox* m_delaySeconds;
    QCheckBox* m_deleteOld;
    QSpinBox* m_filesToKeep;
    // Per type (NOAA, Meteor, Okean): the sync mode and variant shown.
    int m_modes[3] = {0, 0, 0};
    int m_variants[3] = {0, 0, 0};
    int m_shownType = 0;
};

class ReceptionOptionsSheet : public QDialog {
    Q_OBJECT
public:
    ReceptionOptionsSheet(HalvexSettings& settings, const QString& programDirectory,
                          QWidget* parent = nullptr);
    void addPage(ReceptionPage* page, const QString& title);
    void accept() override;
    GeoSetup* geoPage() const { return m_geo; }
    PolarSetup* polarPage() const { return m_polar; }
    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
    GeoSetup* m_geo;
    PolarSetup* m_polar;
    QList<ReceptionPage*> m_pages;
};

} // namespace app
