#pragma once
// "Elements": one satellite's name, catalogue number and orbital elements as
// editable fields, with the epoch also shown as a calendar date. In edit mode
// name and catalogue number are fixed. OK checks each field's range, then the
// caller's validator (unique name and number for a new satellite), and stays
// open with a message while anything is wrong.
//
// A modal dialog of the hosts' user-interface thread.

#include "skorval/elements_form.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;

namespace skorval {

class ElementsDialog : public QDialog {
public:
    enum Field {
        Name,
        CatalogueNumber,
        Epoch,
        Inclination,
        AscendingNode,
        Eccentricity,
        ArgPerigee,
        MeanAnomaly,
        MeanMotion,
        Decay,
        FieldCount
    };

    ElementsDialog(const ElementsForm& initial, ElementsMode mode, ElementsValidator validate,
                   QWidget* parent = nullptr);

    QLineEdit* field(Field f) const { return m_fields[f]; }
    QLineEdit* epochDateLine() const { return m_epochDate; }
    // How old the set is, so that a stale one shows.
    QLabel* epochAgeLabel() const { return m_epochAge; }
    // The form accepted by OK.
    const ElementsForm& form() const { return m_form; }

    void accept() override;

private:
    // The form from the fields, or nothing after a range message for the first
    // field that is wrong (which then has the focus).
    std::optional<ElementsForm> readFields();
    void updateEpochDate();

    ElementsMode m_mode;
    ElementsValidator m_validate;
    std::array<QLineEdit*, FieldCount> m_fields{};
    QLineEdit* m_epochDate = nullptr;
    QLabel* m_epochAge = nullptr;
    ElementsForm m_form;
};

} // namespace skorval
