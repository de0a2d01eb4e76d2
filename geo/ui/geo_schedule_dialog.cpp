/*
 * Edits the autosave schedule file through a fixed block of kRows editor rows over a longer entry
 * list. m_position is the index of the first shown entry and m_count the number of entries kept.
 * Each edit or scroll first writes the shown rows back into m_entries with takeRows, then
 * refreshes the editors with showRows. m_updating stops that refresh from triggering edits. OK
 * saves the first m_count entries; Cancel writes nothing.
 */
#include "geo_schedule_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace reception {

GeoScheduleDialog::GeoScheduleDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path) {
    setWindowTitle(QStringLiteral("Geostationary Schedule"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Image Name")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Image Time")), 0, 1);
    for (int i = 0; i < kRows; ++i) {
        auto* name = new QLineEdit;
        name->setMaxLength(AutosaveSchedule::kMaxPatternChars);
        auto* time = new QLineEdit;
        time->setMaxLength(8);
        m_names[static_cast<std::size_t>(i)] = name;
        m_times[static_cast<std::size_t>(i)] = time;
        grid->addWidget(name, i + 1, 0);
        grid->addWidget(time, i + 1, 1);
        for (QLineEdit* e : {name, time})
            connect(e, &QLineEdit::editingFinished, this, [this] {
                // Ignored while showRows is filling in the editors.
                if (m_updating)
                    return;
                takeRows();
                showRows();
            });
    }
    m_scroll = new QScrollBar(Qt::Vertical);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(1);
    grid->addWidget(m_scroll, 1, 2, kRows, 1);
    connect(m_scroll, &QScrollBar::valueChanged, this, &GeoScheduleDialog::scrollTo);

    m_total = new QLabel;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* clearButton =
        buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &GeoScheduleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GeoScheduleDialog::reject);
    connect(clearButton, &QPushButton::clicked, this, &GeoScheduleDialog::clear);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_total);
    layout->addWidget(buttons);

    m_entries = AutosaveSchedule::load(m_path);
    m_count = static_cast<int>(m_entries.size());
    showRows();
}

// Each shown row is stored at m_position + i, growing m_entries as needed; rows past kMaxEntries
// are not stored.
void GeoScheduleDialog::takeRows() {
    int filled = 0;
    for (int i = 0; i < kRows; ++i) {
        const int index = m_position + i;
        if (index >= AutosaveSchedule::kMaxEntries)
            break;
        AutosaveEntry e;
        e.time = parseTimeText(m_times[static_cast<std::size_t>(i)]->text().trimmed());
        e.pattern =
            m_names[static_cast<std::size_t>(i)]->text().left(AutosaveSchedule::kMaxPatternChars);
        if (static_cast<int>(m_entries.size()) <= index)
            m_entries.resize(static_cast<std::size_t>(index) + 1);
        m_entries[static_cast<std::size_t>(index)] = e;
        // A row counts as filled when it has a pattern or a time of 0 or more.
        if (!e.pattern.isEmpty() || e.time >= 0)
            ++filled;
    }
    // m_count only grows here, capped at kMaxEntries: with position 2, three filled rows and an
    // old count of 4, it becomes 5.
    m_count = std::min(std::max(m_count, m_position + filled), int{AutosaveSchedule::kMaxEntries});
}

void GeoScheduleDialog::showRows() {
    m_updating = true;
    for (int i = 0; i < kRows; ++i) {
        const int index = m_position + i;
        const bool have = index < static_cast<int>(m_entries.size());
        const AutosaveEntry e = have ? m_entries[static_cast<std::size_t>(index)] : AutosaveEntry{};
        m_names[static_cast<std::size_t>(i)]->setText(e.pattern);
        m_times[static_cast<std::size_t>(i)]->setText(formatTime(e.time));
        // The list fills from the top without gaps.
        const bool enabled = index <= m_count && index < AutosaveSchedule::kMaxEntries;
        m_names[static_cast<std::size_t>(i)]->setEnabled(enabled);
        m_times[static_cast<std::size_t>(i)]->setEnabled(enabled);
    }
    // With 12 entries the scroll range is 0 to 7; with 5 or fewer it is 0.
    m_scroll->setRange(0, std::max(0, m_count - 5));
    m_scroll->setValue(m_position);
    m_total->setText(QStringLiteral("Total Entries:\t%1").arg(m_count));
    m_updating = false;
}

void GeoScheduleDialog::scrollTo(int position) {
    if (m_updating || position == m_position)
        return;
    takeRows();
    // Scrolled-out rows are saved before the position moves.
    m_position = std::clamp(position, 0, std::max(0, m_count - 5));
    showRows();
}

void GeoScheduleDialog::clear() {
    // Only the dialog's copy is cleared; the file changes only on OK.
    m_entries.clear();
    m_count = 0;
    m_position = 0;
    showRows();
}

void GeoScheduleDialog::accept() {
    takeRows();
    // Blank entries beyond m_count, grown by takeRows, are left out of the file.
    std::vector<AutosaveEntry> out(
        m_entries.begin(),
        m_entries.begin() +
            std::min<std::size_t>(m_entries.size(), static_cast<std::size_t>(m_count)));
    AutosaveSchedule::save(out, m_path);
    QDialog::accept();
}

} // namespace reception
