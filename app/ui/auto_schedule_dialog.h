#pragma once
// "Auto Schedule Options": which satellites of a tracking window take part in
// automatic polar reception, their priorities, channels and reception options,
// and the window's elevations. Works on a copy of the tracking document's data.

#include "tracking/track_file.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace app {

class AutoScheduleDialog : public QDialog {
    Q_OBJECT
public:
    // levelNames: the receiver's level list; typeLevelNames: the ReceiveLevels
    // names of NOAA, Meteor and Okean.
    AutoScheduleDialog(const tracking::TrackData& data, QStringList levelNames,
                       std::array<QString, 3> typeLevelNames, QWidget* parent = nullptr);

    const tracking::TrackData& data() const { return m_data; }
    void accept() override;

    // "Priorities...", then a row's priority button.
    void togglePriorityEntry();
    void priorityClicked(int row);
    QCheckBox* enabledBox(int row) const { return m_rows[static_cast<std::size_t>(row)].enabled; }
    QPushButton* priorityButton(int row) const {
        return m_rows[static_cast<std::size_t>(row)].priority;
    }
    QSpinBox* minMaxElevation() const { return m_minMax; }
    QSpinBox* startStopElevation() const { return m_startStop; }
    QCheckBox* startStopBox() const { return m_startStopOn; }

private:
    struct Row {
        QCheckBox* enabled = nullptr;
        QPushButton* priority = nullptr;
        QLabel* channel = nullptr;
        QSpinBox* channelSpin = nullptr;
        QPushButton* options = nullptr;
    };
    bool occupied(int row) const;
    void showPriorities();
    void openOptions(int row);

    tracking::TrackData m_data;
    QStringList m_levelNames;
    std::array<QString, 3> m_typeLevelNames;
    std::array<Row, tracking::kPlaceCount> m_rows;
    QSpinBox* m_minMax = nullptr;
    QSpinBox* m_startStop = nullptr;
    QCheckBox* m_startStopOn = nullptr;
    bool m_priorityEntry = false;
    int m_nextPriority = 1;
};

} // namespace app
