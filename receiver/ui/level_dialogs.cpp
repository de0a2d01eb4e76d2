#include "level_dialogs.h"

#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace reception {

namespace {

constexpr int kRefreshMs = 250;
constexpr int kMaxEntryNameChars = 20;
const QString kHint = QStringLiteral("Set peak level to 245-250 for best results");

} // namespace

// --- indicator ------------------------------------------------------------------

LevelIndicator::LevelIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Level"));
    setMinimumSize(160, 20);
}

void LevelIndicator::setPeak(int peak) {
    peak = std::clamp(peak, 0, 255);
    if (peak == m_peak)
        return;
    m_peak = peak;
    update();
}

void LevelIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    const int red = r.width() * m_peak / 256;
    painter.fillRect(QRect(r.left(), r.top(), red, r.height()), Qt::red);
    painter.fillRect(QRect(r.left() + red, r.top(), r.width() - red, r.height()), Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(r, Qt::AlignCenter, QString::number(m_peak));
}

// --- Level ----------------------------------------------------------------------

LevelDialog::LevelDialog(LevelTarget target, bool full, QWidget* parent)
    : QDialog(parent), m_target(std::move(target)) {
    setWindowTitle(m_target.geostationary ? QStringLiteral("Level - Geostationary")
                                          : QStringLiteral("Level - Polar"));
    m_indicator = new LevelIndicator;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_indicator);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &LevelDialog::accept);
    if (full && m_target.control) {
        receiver::LevelControl* control = m_target.control;
        m_reference = control->level();
        m_spin = new LevelSpin;
        m_spin->setRange(0, 99);
        m_spin->setValue(control->level());
        connect(m_spin, &LevelSpin::stepRequested, this,
                [control](int delta) { control->requestStep(delta); });
        m_autoSet = new QPushButton(QStringLiteral("Auto Set"));
        connect(m_autoSet, &QPushButton::clicked, this, [this, control] {
            control->requestAutoSearch();
            refresh();
        });
        m_store = new QPushButton(QStringLiteral("Store..."));
        connect(m_store, &QPushButton::clicked, this, [this] { store(); });
        m_load = new QPushButton(QStringLiteral("Load..."));
        connect(m_load, &QPushButton::clicked, this, &LevelDialog::load);
        auto* row = new QHBoxLayout;
        row->addWidget(m_spin);
        row->addWidget(new QLabel(kHint));
        layout->addLayout(row);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {m_autoSet, m_store, m_load, ok})
            buttons->addWidget(b);
        layout->addLayout(buttons);
        m_refresh = new QTimer(this);
        m_refresh->setInterval(kRefreshMs);
        connect(m_refresh, &QTimer::timeout, this, &LevelDialog::refresh);
        m_refresh->start();
    } else {
        layout->addWidget(new QLabel(kHint));
        layout->addWidget(ok, 0, Qt::AlignCenter);
    }
}

LevelDialog::~LevelDialog() = default;

void LevelDialog::refresh() {
    if (!m_target.control || !m_spin)
        return;
    m_spin->setValue(m_target.control->level());
    m_autoSet->setEnabled(!m_target.control->autoSearchRunning());
}

void LevelDialog::load() {
    LevelsListDialog list(LevelsListDialog::Mode::Choose, 0, this);
    if (list.exec() != QDialog::Accepted || list.chosenLevel() <= 0 || !m_target.control)
        return;
    m_target.control->requestSet(list.chosenLevel());
    if (m_target.setEntryName)
        m_target.setEntryName(list.chosenName());
    m_reference = list.chosenLevel();
}

bool LevelDialog::store() {
    if (!m_target.control)
        return false;
    const int current = m_target.control->level();
    LevelsListDialog list(LevelsListDialog::Mode::Store, current, this);
    if (list.exec() != QDialog::Accepted)
        return false;
    if (m_target.setEntryName)
        m_target.setEntryName(list.chosenName());
    m_reference = current;
    return true;
}

void LevelDialog::accept() {
    if (m_target.control && m_spin && m_target.control->level() != m_reference) {
        platform::MessageBoxOptions options;
        options.icon = QMessageBox::Question;
        options.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        switch (platform::showMessage(this, halvex::msg::table(), halvex::msg::kStoreNewLevel,
                                      options)) {
        case QMessageBox::Yes:
            store();
            break;
        case QMessageBox::No:
            break;
        default:
            return;
        }
    }
    QDialog::accept();
}

void LevelDialog::done(int result) {
    // Nothing the window asked for outlives it, the automatic search included.
    if (m_target.control)
        m_target.control->clearRequest();
    if (m_refresh)
        m_refresh->stop();
    QDialog::done(result);
}

// --- Levels ---------------------------------------------------------------------

LevelsListDialog::LevelsListDialog(Mode mode, int levelToStore, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_levelToStore(levelToStore) {
    setWindowTitle(QStringLiteral("Levels"));
    m_list = new QTreeWidget;
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Level")});
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    for (const receiver::LevelEntry& e : receiver::LevelList::instance().entries())
        addRow(e.name, e.level);
    m_add = new QPushButton(QStringLiteral("Add..."));
    m_delete = new QPushButton(QStringLiteral("Delete"));
    m_add->setEnabled(mode == Mode::Store);
    m_delete->setEnabled(mode == Mode::Store);
    connect(m_add, &QPushButton::clicked, this, &LevelsListDialog::addEntry);
    connect(m_delete, &QPushButton::clicked, this, &LevelsListDialog::deleteSelected);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &LevelsListDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LevelsListDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_delete);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void LevelsListDialog::addRow(const QString& name, int level) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, name);
    item->setData(1, Qt::DisplayRole, level);
}

bool LevelsListDialog::select(const QString& name) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->text(0) == name) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            return true;
        }
    }
    return false;
}

void LevelsListDialog::addEntry() {
    // The level list holds at most 50 entries.
    if (m_list->topLevelItemCount() >= receiver::LevelList::kMaxEntries)
        return;
    AddLevelDialog add(m_levelToStore, this);
    if (add.exec() != QDialog::Accepted || add.name().isEmpty())
        return;
    addRow(add.name(), add.level());
    select(add.name());
}

void LevelsListDialog::deleteSelected() {
    delete m_list->currentItem();
}

void LevelsListDialog::accept() {
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_chosenName = item->text(0);
    m_chosenLevel = item->data(1, Qt::DisplayRole).toInt();
    if (m_mode == Mode::Store) {
        item->setData(1, Qt::DisplayRole, m_levelToStore);
        m_chosenLevel = m_levelToStore;
        std::vector<receiver::LevelEntry> entries;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = m_list->topLevelItem(i);
            entries.push_back({row->text(0), row->data(1, Qt::DisplayRole).toInt()});
        }
        receiver::LevelList::instance().setEntries(std::move(entries));
    }
    QDialog::accept();
}

AddLevelDialog::AddLevelDialog(int level, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add new level entry"));
    m_name = new QLineEdit;
    m_name->setMaxLength(kMaxEntryNameChars);
    // The spin box keeps the value inside 0 to 99.
    m_level = new QSpinBox;
    m_level->setRange(0, 99);
    m_level->setValue(std::clamp(level, 0, 99));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name : "), m_name);
    form->addRow(QStringLiteral("Level : "), m_level);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddLevelDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddLevelDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString AddLevelDialog::name() const {
    return m_name->text().trimmed();
}

int AddLevelDialog::level() const {
    return m_level->value();
}

// --- Default Level Settings -------------------------------------------------------

DefaultLevelsDialog::DefaultLevelsDialog(std::array<QString, 6>& names, int& autoLevelSet,
                                         QWidget* parent)
    : QDialog(parent), m_names(names), m_autoLevelSet(autoLevelSet) {
    setWindowTitle(QStringLiteral("Default Level Settings"));
    static const char* const kLabels[6] = {"Meteosat", "GOES", "GMS", "NOAA", "Meteor", "Okean"};
    QStringList listNames;
    for (const receiver::LevelEntry& e : receiver::LevelList::instance().entries())
        listNames << e.name;
    auto* geo = new QGroupBox(QStringLiteral("Geostationary"));
    auto* polar = new QGroupBox(QStringLiteral("Polar"));
    auto* geoForm = new QFormLayout(geo);
    auto* polarForm = new QFormLayout(polar);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QComboBox;
        box->addItems(listNames);
        const QString& name = names[static_cast<std::size_t>(i)];
        int at = box->findText(name);
        if (at < 0 && !name.isEmpty()) {
            // A name the list does not hold stays as it is until one is chosen.
            box->addItem(name);
            at = box->count() - 1;
        }
        box->setCurrentIndex(at);
        m_boxes[static_cast<std::size_t>(i)] = box;
        (i < 3 ? geoForm : polarForm)->addRow(QString::fromLatin1(kLabels[i]), box);
    }
    m_auto = new QCheckBox(QStringLiteral("Set Levels Automatically"));
    m_auto->setChecked(autoLevelSet != 0);
    auto* listButton = new QPushButton(QStringLiteral("Level List..."));
    connect(listButton, &QPushButton::clicked, this, [this] {
        LevelsListDialog list(LevelsListDialog::Mode::Choose, 0, this);
        list.exec();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(listButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &DefaultLevelsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DefaultLevelsDialog::reject);
    auto* groups = new QHBoxLayout;
    groups->addWidget(geo);
    groups->addWidget(polar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(m_auto);
    layout->addWidget(buttons);
}

void DefaultLevelsDialog::accept() {
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->currentIndex() >= 0)
            m_names[i] = m_boxes[i]->currentText();
    m_autoLevelSet = m_auto->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace reception
