#pragma once
// The input level dialogs: the level indicator, the "Level" dialog in its small
// form (indicator only, interfaces without level control) and its full form,
// the "Levels" list with "Add new level entry", and "Default Level Settings".
// The dialogs only post requests to the link; the link carries them out on its
// own thread at its next block.

#include "receiver/level_control.h"
#include "receiver/level_list.h"

#include <QDialog>
#include <QSpinBox>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace reception {

// The displayed peak as a bar: the left peak/256 red, the rest black, the value
// centred in white.
class LevelIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LevelIndicator(QWidget* parent = nullptr);
    int peak() const { return m_peak; }
    void setPeak(int peak);
    QSize sizeHint() const override { return {256, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_peak = 0;
};

// A spin control whose arrows ask for a step instead of changing the value: the
// value shows the level the link last commanded.
class LevelSpin : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override { emit stepRequested(steps > 0 ? 1 : -1); }

signals:
    void stepRequested(int delta);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// What a level dialog works on: one reception's link.
struct LevelTarget {
    receiver::LevelControl* control = nullptr;
    std::function<void(const QString&)> setEntryName;
    bool geostationary = true;
};

class LevelDialog : public QDialog {
    Q_OBJECT
public:
    // full: the interface has level control (type C).
    LevelDialog(LevelTarget target, bool full, QWidget* parent = nullptr);
    ~LevelDialog() override;

    LevelIndicator* indicator() const { return m_indicator; }
    LevelSpin* spin() const { return m_spin; }
    QPushButton* autoSetButton() const { return m_autoSet; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* storeButton() const { return m_store; }
    int referenceLevel() const { return m_reference; }

    void load();
    // True when the list was confirmed.
    bool store();
    void accept() override;

protected:
    void done(int result) override;

private:
    void refresh();

    LevelTarget m_target;
    LevelIndicator* m_indicator;
    LevelSpin* m_spin = nullptr;
    QPushButton* m_autoSet = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_store = nullptr;
    QTimer* m_refresh = nullptr;
    int m_reference = 0;
};

// "Levels": the level list, sorted by name, to choose from or to store into.
class LevelsListDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Choose, Store };
    LevelsListDialog(Mode mode, int levelToStore, QWidget* parent = nullptr);

    void accept() override;
    void addEntry();
    void deleteSelected();
    // Selects the entry of that name; false when there is none.
    bool select(const QString& name);

    QString chosenName() const { return m_chosenName; }
    int chosenLevel() const { return m_chosenLevel; }
    QTreeWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    void addRow(const QString& name, int level);

    Mode m_mode;
    int m_levelToStore;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_delete;
    QString m_chosenName;
    int m_chosenLevel = 0;
};

// "Add new level entry".
class AddLevelDialog : public QDialog {
    Q_OBJECT
public:
    AddLevelDialog(int level, QWidget* parent = nullptr);
    QString name() const;
    int level() const;
    QLineEdit* nameEdit() const { return m_name; }
    QSpinBox* levelBox() const { return m_level; }

private:
    QLineEdit* m_name;
    QSpinBox* m_level;
};

// "Default Level Settings": the ReceiveLevels names of the six satellite types
// (Meteosat, GOES, GMS, NOAA, Meteor, Okean) and AutoLevelSet.
class DefaultLevelsDialog : public QDialog {
    Q_OBJECT
public:
    DefaultLevelsDialog(std::array<QString, 6>& names, int& autoLevelSet,
                        QWidget* parent = nullptr);
    void accept() override;
    QComboBox* nameBox(int type) const { return m_boxes[static_cast<std::size_t>(type)]; }
    QCheckBox* autoBox() const { return m_auto; }

private:
    std::array<QString, 6>& m_names;
    int& m_autoLevelSet;
    std::array<QComboBox*, 6> m_boxes{};
    QCheckBox* m_auto;
};

} // namespace reception
