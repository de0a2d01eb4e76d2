#pragma once
// "GPS Input Options": the GPS port, automatic updates with their interval, and
// "Update Now". Owned by the user-interface thread.

#include <QDialog>
#include <QSpinBox>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace gps {

struct GpsOptions {
    int comPort = 2; // 1..4
    bool autoUpdate = false;
    int updateIntervalHours = 1; // 0 means 30 minutes
    bool fromGpsd = false;       // gpsd rather than the interface's pass-through
};

// The spin control's positions.
constexpr std::array<int, 10> kUpdateIntervals{0, 1, 2, 3, 4, 6, 8, 12, 24, 48};
// "Every 30 minutes", "Every hour", "Every %d hours".
QString intervalText(int hours);

// Steps through the update intervals and shows each as its text, not as its
// position in the list.
class IntervalSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int position) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

class GpsSetupDialog : public QDialog {
    Q_OBJECT
public:
    // updateNow(options) starts an update from the chosen source and port;
    // updating() tells whether one is in progress.
    GpsSetupDialog(const GpsOptions& options, std::function<void(const GpsOptions&)> updateNow,
                   std::function<bool()> updating, QWidget* parent = nullptr);

    GpsOptions options() const;

    QPushButton* updateNowButton() const { return m_updateNow; }
    QCheckBox* autoUpdateBox() const { return m_auto; }
    QSpinBox* intervalSpin() const { return m_interval; }

private:
    void refresh();
    int comPort() const;

    std::function<void(const GpsOptions&)> m_requestUpdate;
    std::function<bool()> m_updating;
    QButtonGroup* m_ports;
    QButtonGroup* m_source;
    QCheckBox* m_auto;
    QSpinBox* m_interval;
    QPushButton* m_updateNow;
};

} // namespace gps
