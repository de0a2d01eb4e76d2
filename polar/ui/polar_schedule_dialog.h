#pragma once
// "NOAA / Polar Schedule": one scheduled pass at a time over a scroll bar, the
// window onto the up to 100 entries of POLARSCH.SCH.

#include "polar/polar_schedule.h"

#include <QDialog>

#include <array>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace polar {

// What a fresh entry starts from: the station's reception options.
struct PolarScheduleDefaults {
    bool ascendingPass = true;
    int satelliteType = 3;
    bool noaaEveryLine = false;
    bool meteorAsync = false;
    bool okeanAsync = false;
    ScheduleSyncDefaults sync;
    bool localTime = false;
    // Seconds since 1970, UTC: the time a fresh entry shows.
    long long now = 0;
};

class PolarScheduleDialog : public QDialog {
    Q_OBJECT
public:
    PolarScheduleDialog(PolarScheduleDefaults defaults,
                        const QString& path = PolarScheduleFile::defaultPath(),
                        QWidget* parent = nullptr);

    // Takes the shown entry and writes the file.
    void accept() override;
    void clear();

    int count() const { return m_count; }
    int shownIndex() const { return m_index; }
    const std::vector<PolarScheduleEntry>& entries() const { return m_entries; }
    QLineEdit* dateEdit() const { return m_date; }
    QLineEdit* timeEdit() const { return m_time; }
    QScrollBar* scrollBar() const { return m_scroll; }
    QButtonGroup* channelGroup() const { return m_channel; }
    QLabel* totalLabel() const { return m_total; }

private:
    PolarScheduleEntry defaultEntry() const;
    void showEntry(int index);
    // The shown entry was changed: it becomes part of the list.
    void touched();
    void takeTimeFields();
    void updateTotal();

    PolarScheduleDefaults m_defaults;
    QString m_path;
    std::vector<PolarScheduleEntry> m_entries;
    int m_count = 0;
    int m_index = 0;
    bool m_updating = false;
    QButtonGroup* m_type;
    QButtonGroup* m_sync;
    QButtonGroup* m_direction;
    QButtonGroup* m_channel;
    QLineEdit* m_date;
    QLineEdit* m_time;
    QLabel* m_total;
    QScrollBar* m_scroll;
};

} // namespace polar
