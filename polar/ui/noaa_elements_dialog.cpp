/*
 * Builds a modal editor for the element values: one line edit per element field, labelled from
 * that field's range entry, with a read-only date box beside the first row that follows the epoch
 * field as it is typed. OK and Calculate both run takeValues, which parses every field in the C
 * locale and checks the ranges; the first field out of range raises a warning and keeps the dialog
 * open with that field selected. Only a clean pass stores the values and closes the dialog as
 * accepted, and Calculate also sets the flag that calculateChosen reports.
 */
#include "noaa_elements_dialog.h"

#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QString number(double v) {
    // Up to 15 significant digits in the shortest form, so 0.5 shows as "0.5" and 1e20 as "1e+20".
    return QString::number(v, 'g', 15);
}

} // namespace

NoaaElementsDialog::NoaaElementsDialog(const polar::ElementValues& initial, QWidget* parent)
    : QDialog(parent), m_values(initial) {
    setWindowTitle(QStringLiteral("Elements"));
    auto* grid = new QGridLayout;
    for (int f = 0; f < polar::kElementFieldCount; ++f) {
        const auto field = static_cast<polar::ElementField>(f);
        auto* edit = new QLineEdit(number(initial[static_cast<std::size_t>(f)]), this);
        m_fields[static_cast<std::size_t>(f)] = edit;
        // The buddy link lets the label's mnemonic move focus to its edit.
        auto* label = new QLabel(QString::fromLatin1(polar::elementFieldRange(field).label), this);
        label->setBuddy(edit);
        grid->addWidget(label, f, 0);
        grid->addWidget(edit, f, 1);
    }
    m_epochDate = new QLineEdit(this);
    m_epochDate->setReadOnly(true);
    grid->addWidget(m_epochDate, 0, 2);
    // Connected before the first update, so the date follows every later edit of the epoch field.
    connect(field(polar::ElementField::Epoch), &QLineEdit::textChanged, this,
            &NoaaElementsDialog::updateEpochDate);
    updateEpochDate();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // An action-role button does not close the dialog by itself; calculate closes it only after
    // the values pass.
    m_calculateButton =
        buttons->addButton(QStringLiteral("&Calculate"), QDialogButtonBox::ActionRole);
    // Connected to the override, so OK runs the range check before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &NoaaElementsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_calculateButton, &QPushButton::clicked, this, &NoaaElementsDialog::calculate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    field(polar::ElementField::Epoch)->setFocus();
}

void NoaaElementsDialog::updateEpochDate() {
    bool ok = false;
    const double epoch =
        QLocale::c().toDouble(field(polar::ElementField::Epoch)->text().trimmed(), &ok);
    m_epochDate->setText(ok ? polar::epochDateText(epoch) : QString());
}

// A field outside its range is refused with the range message; the dialog stays.
bool NoaaElementsDialog::takeValues() {
    polar::ElementValues values{};
    for (int f = 0; f < polar::kElementFieldCount; ++f) {
        bool ok = false;
        const double v =
            QLocale::c().toDouble(m_fields[static_cast<std::size_t>(f)]->text().trimmed(), &ok);
        // Unparseable text is stored as NaN for the range check to judge.
        values[static_cast<std::size_t>(f)] = ok ? v : std::numeric_limits<double>::quiet_NaN();
    }
    if (const auto bad = polar::firstFieldOutOfRange(values)) {
        const polar::ElementFieldRange& range = polar::elementFieldRange(*bad);
        platform::MessageBoxOptions options;
        options.icon = QMessageBox::Warning;
        // The message shows the range of the first bad field only.
        options.args = {number(range.low), number(range.high)};
        platform::showMessage(this, platform::frameworkMessages(), platform::fwmsg::kNumberRange,
                              options);
        field(*bad)->setFocus();
        field(*bad)->selectAll();
        return false;
    }
    // After a refusal m_values keeps its earlier contents, so values() still returns the initial
    // set.
    m_values = values;
    return true;
}

void NoaaElementsDialog::accept() {
    if (takeValues())
        QDialog::accept();
}

void NoaaElementsDialog::calculate() {
    if (!takeValues())
        return;
    // The flag is set only after the values pass, and the dialog closes as accepted either way, so
    // the caller tells the two buttons apart through calculateChosen.
    m_calculate = true;
    QDialog::accept();
}
