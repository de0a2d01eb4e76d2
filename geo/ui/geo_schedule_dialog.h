#pragma once
// "Geostationary Schedule": six rows of picture name and time over a scroll bar,
// the window onto the autosave schedule's list of up to 360 entries.

#include "geo/autosave_schedule.h"

#include <QDialog>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace reception {

class GeoScheduleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 6;

    // Reads the schedule file at path.
    explicit GeoScheduleDialog(const QString& path = AutosaveSchedule::defaultPath(),
                               QWidget* parent = nullptr);

    // Takes the visible rows and writes the file.
    void accept() override;
    void clear();

    int count() const { return m_count; }
    const std::vector<AutosaveEntry>& entries() const { return m_entries; }
    QLineEdit* nameEdit(int row) const { return m_names[static_cast<std::size_t>(row)]; }
    QLineEdit* timeEdit(int row) const { return m_times[static_cast<std::size_t>(row)]; }
    QScrollBar* scrollBar() const { return m_scroll; }
    QLabel* totalLabel() const { return m_total; }

private:
    // Takes the six visible rows into the list; the count grows to cover them.
    void takeRows();
    void showRows();
    void scrollTo(int position);

    QString m_path;
    std::vector<AutosaveEntry> m_entries;
    int m_count = 0;
    int m_position = 0;
    std::array<QLineEdit*, kRows> m_names{};
    std::array<QLineEdit*, kRows> m_times{};
    QScrollBar* m_scroll;
    QLabel* m_total;
    bool m_updating = false;
};

} // namespace reception
