#pragma once
// The polar picture's own "Elements" dialog: the element set attached to the
// picture, edited field by field with the ranges each keeps, the epoch shown as
// a date as it is typed, and "&Calculate" to take the values and grid at once.

#include "polar/polar_elements_form.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

// Owned by the user-interface thread; modal.
class NoaaElementsDialog : public QDialog {
    Q_OBJECT
public:
    NoaaElementsDialog(const polar::ElementValues& initial, QWidget* parent = nullptr);

    // The values taken by OK or "&Calculate".
    const polar::ElementValues& values() const { return m_values; }
    // "&Calculate" was used to close the dialog.
    bool calculateChosen() const { return m_calculate; }

    QLineEdit* field(polar::ElementField f) const { return m_fields[static_cast<std::size_t>(f)]; }
    QLineEdit* epochDate() const { return m_epochDate; }
    QPushButton* calculateButton() const { return m_calculateButton; }

    void accept() override;
    void calculate();

private:
    bool takeValues();
    void updateEpochDate();

    std::array<QLineEdit*, polar::kElementFieldCount> m_fields{};
    QLineEdit* m_epochDate;
    QPushButton* m_calculateButton;
    polar::ElementValues m_values;
    bool m_calculate = false;
};
