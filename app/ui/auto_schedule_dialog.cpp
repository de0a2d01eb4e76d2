/*
 * Edits a copy of tracking data for automatic polar reception. The grid has one row per place
 * slot, each with a check box, a priority button, a channel label and spin box, and an options
 * button, and the elevation fields sit below. Rows with an empty name are unoccupied; they stay
 * disabled and are never written. Priorities are set by entering priority mode and clicking rows
 * in order: each click assigns the next number and pushes the row that held it, and the chain
 * after that row, one number down. The per-row options dialog writes straight into the copy, and
 * accept writes check boxes, channels and elevations before closing.
 */
#include "auto_schedule_dialog.h"

#include "polar/polar_schedule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

AutoScheduleDialog::AutoScheduleDialog(const tracking::TrackData& data, QStringList levelNames,
                                       std::array<QString, 3> typeLevelNames, QWidget* parent)
    : QDialog(parent), m_data(data), m_levelNames(std::move(levelNames)),
      m_typeLevelNames(std::move(typeLevelNames)) {
    setWindowTitle(QStringLiteral("Auto Schedule Options"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < tracking::kPlaceCount; ++i) {
        Row& r = m_rows[static_cast<std::size_t>(i)];
        const auto& name = m_data.names[static_cast<std::size_t>(i)];
        const auto& rec = m_data.reception[static_cast<std::size_t>(i)];
        r.enabled = new QCheckBox(QString::fromStdString(name), this);
        r.priority = new QPushButton(this);
        r.priority->setEnabled(false);
        r.channel = new QLabel(this);
        r.channelSpin = new QSpinBox(this);
        r.channelSpin->setRange(0, polar::kScheduleChannels - 1);
        r.options = new QPushButton(QStringLiteral("Options..."), this);
        // An unoccupied row is shown unchecked, with an empty channel label and all its controls
        // disabled, whatever its stored values.
        const bool has = occupied(i);
        r.enabled->setChecked(has && rec.enabled != 0);
        // A channel outside the schedule's range is clamped, so a stored -1 shows as 0.
        r.channelSpin->setValue(std::clamp<int>(rec.channel, 0, polar::kScheduleChannels - 1));
        r.channel->setText(has ? polar::autoChannelLabel(r.channelSpin->value()) : QString());
        for (QWidget* w :
             std::initializer_list<QWidget*>{r.enabled, r.channel, r.channelSpin, r.options})
            w->setEnabled(has);
        grid->addWidget(r.enabled, i, 0);
        grid->addWidget(r.priority, i, 1);
        grid->addWidget(r.channel, i, 2);
        grid->addWidget(r.channelSpin, i, 3);
        grid->addWidget(r.options, i, 4);
        // The label follows the spin box, so it always names the channel that accept will store.
        connect(r.channelSpin, &QSpinBox::valueChanged, this, [this, i](int v) {
            m_rows[static_cast<std::size_t>(i)].channel->setText(polar::autoChannelLabel(v));
        });
        connect(r.priority, &QPushButton::clicked, this, [this, i] { priorityClicked(i); });
        connect(r.options, &QPushButton::clicked, this, [this, i] { openOptions(i); });
    }
    // The priority buttons show numbers but stay disabled until Priorities... switches entry on.
    showPriorities();

    auto* priorities = new QPushButton(QStringLiteral("Priorities..."), this);
    connect(priorities, &QPushButton::clicked, this, &AutoScheduleDialog::togglePriorityEntry);
    m_minMax = new QSpinBox(this);
    m_minMax->setRange(0, 90);
    // The stored elevation is a double. Clamping it to 0 to 90 and then truncating shows 12.7
    // degrees as 12.
    m_minMax->setValue(static_cast<int>(std::clamp(m_data.minMaxElevationDeg, 0.0, 90.0)));
    m_startStopOn = new QCheckBox(QStringLiteral("Start and Stop Receiving at:"), this);
    m_startStopOn->setChecked(m_data.startStopAtElevation);
    m_startStop = new QSpinBox(this);
    m_startStop->setRange(0, 90);
    m_startStop->setValue(static_cast<int>(std::clamp(m_data.startStopElevationDeg, 0.0, 90.0)));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Smallest Maximum Elevation:"), m_minMax);
    form->addRow(m_startStopOn, m_startStop);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AutoScheduleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(priorities);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool AutoScheduleDialog::occupied(int row) const {
    return !m_data.names[static_cast<std::size_t>(row)].empty();
}

void AutoScheduleDialog::showPriorities() {
    for (int i = 0; i < tracking::kPlaceCount; ++i) {
        Row& r = m_rows[static_cast<std::size_t>(i)];
        // An unoccupied row's button is left blank.
        r.priority->setText(
            occupied(i)
                ? QString::asprintf("%1d", m_data.reception[static_cast<std::size_t>(i)].priority)
                : QString());
    }
}

// Each switch restarts numbering at 1. Turning entry on enables only the occupied rows' buttons;
// turning it off disables them all.
void AutoScheduleDialog::togglePriorityEntry() {
    m_priorityEntry = !m_priorityEntry;
    m_nextPriority = 1;
    for (int i = 0; i < tracking::kPlaceCount; ++i)
        m_rows[static_cast<std::size_t>(i)].priority->setEnabled(m_priorityEntry && occupied(i));
}

void AutoScheduleDialog::priorityClicked(int row) {
    if (!m_priorityEntry || !occupied(row))
        return;
    auto priorityOf = [this](int i) -> std::int32_t& {
        return m_data.reception[static_cast<std::size_t>(i)].priority;
    };
    // The row takes the next number; a row holding it moves one down, and so on.
    int number = m_nextPriority;
    int moving = row;
    // The guard allows at most one step per slot, so repeated numbers cannot make the chain loop
    // forever.
    for (int guard = 0; guard < tracking::kPlaceCount && moving >= 0; ++guard) {
        int displaced = -1;
        for (int i = 0; i < tracking::kPlaceCount; ++i)
            if (i != moving && occupied(i) && priorityOf(i) == number)
                displaced = i;
        priorityOf(moving) = number;
        moving = displaced;
        ++number;
    }
    // A clicked row cannot be clicked again during this round of entry.
    m_rows[static_cast<std::size_t>(row)].priority->setEnabled(false);
    // Once every satellite has a number, entry ends by itself and all buttons are disabled.
    if (++m_nextPriority > m_data.satelliteCount()) {
        m_priorityEntry = false;
        for (Row& r : m_rows)
            r.priority->setEnabled(false);
    }
    showPriorities();
}

void AutoScheduleDialog::openOptions(int row) {
    tracking::PlaceReception& rec = m_data.reception[static_cast<std::size_t>(row)];
    // The options dialog lives on the stack. The lambdas below capture its widgets by reference,
    // which is valid only while exec runs, and the connection on types is tied to d.
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Satellite Options"));
    auto* typeBox = new QGroupBox(QStringLiteral("Satellite Type"), &d);
    auto* types = new QButtonGroup(&d);
    auto* typeLayout = new QHBoxLayout(typeBox);
    const QStringList typeNames{QStringLiteral("NOAA"), QStringLiteral("Meteor"),
                                QStringLiteral("Okean")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(typeNames[i], typeBox);
        types->addButton(b, i);
        typeLayout->addWidget(b);
    }
    auto* syncBox = new QGroupBox(QStringLiteral("Sync Mode"), &d);
    auto* syncs = new QButtonGroup(&d);
    auto* syncLayout = new QHBoxLayout(syncBox);
    auto* variantBox = new QGroupBox(QStringLiteral("Okean / Meteor Sync"), &d);
    auto* variants = new QButtonGroup(&d);
    auto* variantLayout = new QHBoxLayout(variantBox);
    for (int i = 0; i < 2; ++i) {
        auto* s = new QRadioButton(syncBox);
        syncs->addButton(s, i);
        syncLayout->addWidget(s);
        auto* v = new QRadioButton(variantBox);
        variants->addButton(v, i);
        variantLayout->addWidget(v);
    }
    auto* level = new QComboBox(&d);
    level->addItems(m_levelNames);
    level->setEditable(false);

    auto label = [&](int type) {
        const bool noaa = type == 0;
        syncs->button(0)->setText(noaa ? QStringLiteral("Start Only")
                                       : QStringLiteral("Synchronous"));
        syncs->button(1)->setText(noaa ? QStringLiteral("Every Line")
                                       : QStringLiteral("Asynchronous"));
        variants->button(0)->setText(type == 2 ? QStringLiteral("White Bar")
                                               : QStringLiteral("Meteor 3-5 Type"));
        variants->button(1)->setText(type == 2 ? QStringLiteral("Stripes")
                                               : QStringLiteral("Meteor 2-21 Type"));
        variantBox->setEnabled(!noaa);
    };
    auto setLevel = [&](const QString& name) {
        if (level->findText(name) < 0)
            level->addItem(name);
        level->setCurrentText(name);
    };
    // Stored types 3, 4 and 5 map to the NOAA, Meteor and Okean buttons 0, 1 and 2. Any other
    // value is clamped, so 0 shows NOAA and 9 shows Okean.
    const int type = std::clamp<int>(rec.satelliteType, 3, 5) - 3;
    types->button(type)->setChecked(true);
    // Any non-zero sync mode or variant selects the second button.
    syncs->button(rec.syncMode ? 1 : 0)->setChecked(true);
    variants->button(rec.syncVariant ? 1 : 0)->setChecked(true);
    label(type);
    // A row with no level name shows its type's default level.
    setLevel(rec.levelName.empty() ? m_typeLevelNames[static_cast<std::size_t>(type)]
                                   : QString::fromStdString(rec.levelName));
    // Picking another type relabels the buttons and replaces the level with that type's default,
    // discarding a level chosen before.
    connect(types, &QButtonGroup::idClicked, &d, [&](int t) {
        label(t);
        setLevel(m_typeLevelNames[static_cast<std::size_t>(t)]);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(typeBox);
    layout->addWidget(syncBox);
    layout->addWidget(variantBox);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("Level : "), &d));
    levelRow->addWidget(level);
    layout->addLayout(levelRow);
    layout->addWidget(buttons);
    // On Cancel the row's reception options stay as they were.
    if (d.exec() != QDialog::Accepted)
        return;
    rec.satelliteType = types->checkedId() + 3;
    rec.syncMode = syncs->checkedId() == 1 ? 1 : 0;
    rec.syncVariant = variants->checkedId() == 1 ? 1 : 0;
    // The level name is cut to the stored maximum length in characters before conversion.
    rec.levelName = level->currentText().left(int(tracking::kMaxLevelNameLength)).toStdString();
}

void AutoScheduleDialog::accept() {
    for (int i = 0; i < tracking::kPlaceCount; ++i) {
        const Row& r = m_rows[static_cast<std::size_t>(i)];
        tracking::PlaceReception& rec = m_data.reception[static_cast<std::size_t>(i)];
        // Unoccupied rows keep their stored values.
        if (!occupied(i))
            continue;
        rec.enabled = r.enabled->isChecked() ? 1 : 0;
        rec.channel = r.channelSpin->value();
    }
    m_data.minMaxElevationDeg = m_minMax->value();
    m_data.startStopAtElevation = m_startStopOn->isChecked();
    // The receiving window lies within the pass's qualifying part.
    m_data.startStopElevationDeg = std::min(m_startStop->value(), m_minMax->value());
    QDialog::accept();
}

} // namespace app
