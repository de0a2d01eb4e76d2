/*
 * Edits a schedule of up to PolarScheduleFile::kMaxEntries passes, one at a time. m_entries holds
 * every slot, filled first with defaults and then with the stored entries. m_count says how many
 * slots are real and m_index says which one the widgets show. showEntry writes an entry into the
 * widgets and the scroll bar while m_updating is set, so their change signals are ignored, and
 * touched and takeTimeFields read the widgets back into the shown entry. On OK the first m_count
 * entries are saved to the file.
 */
#include "polar_schedule_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace polar {

namespace {

// Button ids equal the label index and fill the grid row by row: with 4 columns, label 5 goes to
// row 1, column 1.
QButtonGroup* radioRow(QWidget* owner, QGroupBox* box, const QStringList& labels, int columns) {
    auto* group = new QButtonGroup(owner);
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QRadioButton(labels[i], box);
        group->addButton(b, i);
        layout->addWidget(b, i / columns, i % columns);
    }
    return group;
}

} // namespace

PolarScheduleDialog::PolarScheduleDialog(PolarScheduleDefaults defaults, const QString& path,
                                         QWidget* parent)
    : QDialog(parent), m_defaults(defaults), m_path(path) {
    setWindowTitle(QStringLiteral("NOAA / Polar Schedule"));
    auto* typeBox = new QGroupBox(QStringLiteral("Satellite Type"), this);
    m_type =
        radioRow(this, typeBox,
                 {QStringLiteral("NOAA"), QStringLiteral("Meteor"), QStringLiteral("Okean")}, 3);
    auto* syncBox = new QGroupBox(QStringLiteral("Sync Mode"), this);
    m_sync =
        radioRow(this, syncBox,
                 {QStringLiteral("Start Only / Sync"), QStringLiteral("Every Line / Async")}, 2);
    auto* timeBox = new QGroupBox(QStringLiteral("Reception Time"), this);
    auto* timeLayout = new QHBoxLayout(timeBox);
    m_date = new QLineEdit(timeBox);
    m_time = new QLineEdit(timeBox);
    timeLayout->addWidget(new QLabel(QStringLiteral("Date:"), timeBox));
    timeLayout->addWidget(m_date);
    timeLayout->addWidget(new QLabel(QStringLiteral("Time:"), timeBox));
    timeLayout->addWidget(m_time);
    auto* directionBox = new QGroupBox(QStringLiteral("Direction"), this);
    m_direction = radioRow(this, directionBox,
                           {QStringLiteral("Ascending"), QStringLiteral("Descending")}, 2);
    auto* channelBox = new QGroupBox(QStringLiteral("Channel"), this);
    QStringList channels;
    for (int i = 0; i < kScheduleChannels; ++i)
        channels << scheduleChannelLabel(i);
    m_channel = radioRow(this, channelBox, channels, 4);
    m_total = new QLabel(this);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // One scroll step or page moves by exactly one entry.
    m_scroll->setPageStep(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* clearButton =
        buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &PolarScheduleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clearButton, &QPushButton::clicked, this, &PolarScheduleDialog::clear);

    auto* fields = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{typeBox, syncBox, timeBox, directionBox,
                                                      channelBox, m_total})
        fields->addWidget(w);
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addWidget(m_scroll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // Any radio click or typed character counts as an edit of the shown entry.
    for (QButtonGroup* g : {m_type, m_sync, m_direction, m_channel})
        connect(g, &QButtonGroup::idClicked, this, [this] { touched(); });
    for (QLineEdit* e : {m_date, m_time}) {
        connect(e, &QLineEdit::textEdited, this, [this] { touched(); });
        // The date and time are parsed only when editing of a field finishes.
        connect(e, &QLineEdit::editingFinished, this, [this] { takeTimeFields(); });
    }
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        // Value changes made by updateTotal or showEntry themselves are ignored, so they do not
        // call showEntry again.
        if (!m_updating)
            showEntry(v);
    });

    // Every slot starts as a default entry, and the stored entries overwrite the front of the
    // list.
    m_entries.assign(PolarScheduleFile::kMaxEntries, defaultEntry());
    const auto stored = PolarScheduleFile::load(m_defaults.sync, m_path);
    std::copy(stored.begin(), stored.end(), m_entries.begin());
    m_count = static_cast<int>(stored.size());
    updateTotal();
    showEntry(0);
}

PolarScheduleEntry PolarScheduleDialog::defaultEntry() const {
    PolarScheduleEntry e;
    e.direction = m_defaults.ascendingPass ? 0 : 1;
    e.channel = 5;
    e.time = m_defaults.now;
    // Satellite types 3, 4 and 5 match the NOAA, Meteor and Okean buttons with ids 0 to 2; any
    // other value is clamped into that range, so 7 becomes Okean.
    e.satelliteType = std::clamp(m_defaults.satelliteType, 3, 5);
    // Sync mode and sync variant come from the defaults of the chosen type; NOAA gets variant 0.
    e.syncMode = e.satelliteType == 3   ? m_defaults.noaaEveryLine
                 : e.satelliteType == 4 ? m_defaults.meteorAsync
                                        : m_defaults.okeanAsync;
    e.syncVariant = e.satelliteType == 4   ? m_defaults.sync.meteorSyncType
                    : e.satelliteType == 5 ? m_defaults.sync.okeanSyncStripes
                                           : 0;
    return e;
}

void PolarScheduleDialog::updateTotal() {
    m_total->setText(QStringLiteral("Total Entries:\t%1").arg(m_count));
    m_updating = true;
    // Never beyond the hundredth entry.
    m_scroll->setRange(0, std::min(m_count, PolarScheduleFile::kMaxEntries - 1));
    m_scroll->setValue(m_index);
    m_updating = false;
}

void PolarScheduleDialog::showEntry(int index) {
    // Clamped so the index never reaches past the fixed array.
    index = std::clamp(index, 0, PolarScheduleFile::kMaxEntries - 1);
    m_index = index;
    const PolarScheduleEntry& e = m_entries[static_cast<std::size_t>(index)];
    m_updating = true;
    m_type->button(e.satelliteType - 3)->setChecked(true);
    m_sync->button(e.syncMode ? 1 : 0)->setChecked(true);
    m_direction->button(e.direction ? 1 : 0)->setChecked(true);
    m_channel->button(std::clamp(e.channel, 0, kScheduleChannels - 1))->setChecked(true);
    m_date->setText(scheduleDateText(e.time, m_defaults.localTime));
    m_time->setText(scheduleTimeText(e.time, m_defaults.localTime));
    m_scroll->setValue(index);
    m_updating = false;
}

void PolarScheduleDialog::touched() {
    if (m_updating)
        return;
    PolarScheduleEntry& e = m_entries[static_cast<std::size_t>(m_index)];
    // checkedId is -1 when no button is checked, which falls back to NOAA (type 3).
    const int type = std::max(0, m_type->checkedId()) + 3;
    // The variant is reset from the defaults only when the type changes, so other edits keep a
    // stored variant.
    if (type != e.satelliteType)
        e.syncVariant = type == 4   ? m_defaults.sync.meteorSyncType
                        : type == 5 ? m_defaults.sync.okeanSyncStripes
                                    : 0;
    e.satelliteType = type;
    e.syncMode = m_sync->checkedId() == 1 ? 1 : 0;
    e.direction = m_direction->checkedId() == 1 ? 1 : 0;
    e.channel = std::max(0, m_channel->checkedId());
    // Editing the slot after the last one appends it: with m_count at 3, an edit at index 3 makes
    // the count 4.
    if (m_index >= m_count) {
        m_count = m_index + 1;
        updateTotal();
    }
}

void PolarScheduleDialog::takeTimeFields() {
    if (m_updating)
        return;
    PolarScheduleEntry& e = m_entries[static_cast<std::size_t>(m_index)];
    // Text that does not parse becomes the dialog's current time, and both fields are rewritten in
    // their standard form.
    e.time = parseScheduleDateTime(m_date->text(), m_time->text(), m_defaults.localTime)
                 .value_or(m_defaults.now);
    m_updating = true;
    m_date->setText(scheduleDateText(e.time, m_defaults.localTime));
    m_time->setText(scheduleTimeText(e.time, m_defaults.localTime));
    m_updating = false;
}

void PolarScheduleDialog::clear() {
    // Clearing refills every slot with defaults and returns to the first slot.
    m_entries.assign(PolarScheduleFile::kMaxEntries, defaultEntry());
    m_count = 0;
    m_index = 0;
    updateTotal();
    showEntry(0);
}

void PolarScheduleDialog::accept() {
    // Time fields still being typed are taken first, since editingFinished may not have fired for
    // them.
    takeTimeFields();
    std::vector<PolarScheduleEntry> list(
        m_entries.begin(), m_entries.begin() + std::min(m_count, int(m_entries.size())));
    PolarScheduleFile::save(list, m_path);
    QDialog::accept();
}

} // namespace polar
