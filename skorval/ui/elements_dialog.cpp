/*
 * Builds the Elements form: one labelled line edit per field in kSpecs order, plus a read-only
 * epoch date and an age label that follow the epoch text as it is typed. On OK, readFields parses
 * each field in the C locale and checks it against its range, focusing the first bad one. The
 * caller's validator then gives its verdict before the form is kept and the dialog closes, so
 * m_form holds the initial values until an OK that passes both checks.
 */
#include "elements_dialog.h"

#include "skorval/element_record.h"
#include "skorval/skorval_messages.h"

#include "platform/ui/message_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <ctime>

namespace skorval {

namespace {

// low and high are inclusive bounds. The name row's zeros are never checked, because the loop in
// readFields starts at Epoch.
struct FieldSpec {
    const char* label;
    double low;
    double high;
};

// Labels and the ranges OK enforces, in the dialog's order.
constexpr FieldSpec kSpecs[ElementsDialog::FieldCount] = {
    {"Satellite Name", 0, 0},   {"Cat Number", 1, 65535}, {"Epoch Time", 0, 99367},
    {"Inclination", 0, 180},    {"RA of Node", 0, 360},   {"Eccentricity", 0, 1},
    {"Arg of Perigee", 0, 360}, {"Mean Anomaly", 0, 360}, {"Mean Motion", 0, 20},
    {"Decay Rate", -0.1, 0.1},
};

// Up to fifteen significant digits without trailing zeros: 98.7 shows as "98.7" and 0.0001 as
// "0.0001".
QString number(double v) {
    return QString::number(v, 'g', 15);
}

// The C locale makes '.' the decimal point whatever the user's locale; surrounding spaces are
// ignored, and empty text fails.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

ElementsDialog::ElementsDialog(const ElementsForm& initial, ElementsMode mode,
                               ElementsValidator validate, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_validate(std::move(validate)), m_form(initial) {
    setWindowTitle(QStringLiteral("Elements"));
    auto* grid = new QGridLayout;
    // Row f of the grid holds field f, so the enum values double as row numbers; the epoch date
    // and age sit in columns 2 and 3 of the Epoch row.
    for (int f = 0; f < FieldCount; ++f) {
        auto* edit = new QLineEdit(this);
        m_fields[f] = edit;
        auto* label = new QLabel(QString::fromLatin1(kSpecs[f].label), this);
        label->setBuddy(edit);
        grid->addWidget(label, f, 0);
        grid->addWidget(edit, f, 1);
    }
    m_epochDate = new QLineEdit(this);
    m_epochDate->setReadOnly(true);
    m_epochDate->setFocusPolicy(Qt::NoFocus);
    // Wide enough for a full date and time in the current font, plus a margin.
    m_epochDate->setMinimumWidth(
        m_epochDate->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00.00")) +
        12);
    grid->addWidget(m_epochDate, Epoch, 2);
    m_epochAge = new QLabel(this);
    grid->addWidget(m_epochAge, Epoch, 3);

    m_fields[Name]->setMaxLength(8);
    m_fields[Name]->setText(QString::fromStdString(initial.name));
    // A new satellite with number 0 shows an empty box rather than "0".
    m_fields[CatalogueNumber]->setText(mode == ElementsMode::New && initial.catalogueNumber == 0
                                           ? QString()
                                           : QString::number(initial.catalogueNumber));
    // Names and numbers identify a satellite to the imports; they are set once.
    if (mode == ElementsMode::Edit) {
        m_fields[Name]->setReadOnly(true);
        m_fields[CatalogueNumber]->setReadOnly(true);
    }
    m_fields[Epoch]->setText(number(initial.epoch));
    m_fields[Inclination]->setText(number(initial.inclinationDeg));
    m_fields[AscendingNode]->setText(number(initial.ascendingNodeDeg));
    m_fields[Eccentricity]->setText(number(initial.eccentricity));
    m_fields[ArgPerigee]->setText(number(initial.argPerigeeDeg));
    m_fields[MeanAnomaly]->setText(number(initial.meanAnomalyDeg));
    m_fields[MeanMotion]->setText(number(initial.meanMotionRevPerDay));
    m_fields[Decay]->setText(number(initial.decayRevPerDay2));
    // The epoch text was set before this connection, so the explicit call below fills the date for
    // the initial value.
    connect(m_fields[Epoch], &QLineEdit::textChanged, this, [this] { updateEpochDate(); });
    updateEpochDate();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ElementsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A new satellite starts at the name; an edited one at the epoch, since its name and number
    // are read-only.
    m_fields[mode == ElementsMode::New ? Name : Epoch]->setFocus();
}

// Text that does not parse blanks both the date and the age; the age is measured against the
// current clock.
void ElementsDialog::updateEpochDate() {
    const auto epoch = parseNumber(m_fields[Epoch]->text());
    m_epochDate->setText(epoch ? QString::fromStdString(epochDateText(*epoch)) : QString());
    m_epochAge->setText(epoch ? QString::fromStdString(epochAgeText(*epoch, std::time(nullptr)))
                              : QString());
}

// Checks fields in dialog order and reports only the first bad one, then returns empty.
std::optional<ElementsForm> ElementsDialog::readFields() {
    ElementsForm form;
    form.name = m_fields[Name]->text().toLatin1().toStdString();
    const auto rangeError = [this](int f, int messageId) {
        platform::MessageBoxOptions options;
        options.icon = QMessageBox::Warning;
        // The message receives the field's bounds as its two arguments.
        options.args = {number(kSpecs[f].low), number(kSpecs[f].high)};
        platform::showMessage(this, messages(), messageId, options);
        m_fields[f]->setFocus();
        m_fields[f]->selectAll();
        // Returning nullopt lets each failure return the lambda's result as readFields' own.
        return std::nullopt;
    };
    // An empty number is no number: the new-satellite check reports it.
    const QString catalogue = m_fields[CatalogueNumber]->text().trimmed();
    if (!catalogue.isEmpty()) {
        bool ok = false;
        // toUInt refuses signs, fractions and values too large for uint; anything above
        // kMaxCatalogueNumber is refused as well.
        const uint n = catalogue.toUInt(&ok);
        if (!ok || n > kMaxCatalogueNumber)
            return rangeError(CatalogueNumber, kMessageIntegerRange);
        form.catalogueNumber = n;
    }
    // Indexed by field like kSpecs; the null entries belong to the name and catalogue rows, which
    // the loop skips.
    double* const targets[FieldCount] = {nullptr,
                                         nullptr,
                                         &form.epoch,
                                         &form.inclinationDeg,
                                         &form.ascendingNodeDeg,
                                         &form.eccentricity,
                                         &form.argPerigeeDeg,
                                         &form.meanAnomalyDeg,
                                         &form.meanMotionRevPerDay,
                                         &form.decayRevPerDay2};
    for (int f = Epoch; f < FieldCount; ++f) {
        const auto v = parseNumber(m_fields[f]->text());
        // The negated in-range test refuses any value that fails either comparison, NaN included.
        if (!v || !(*v >= kSpecs[f].low && *v <= kSpecs[f].high))
            return rangeError(f, kMessageNumberRange);
        *targets[f] = *v;
    }
    return form;
}

void ElementsDialog::accept() {
    const auto form = readFields();
    if (!form)
        return;
    // With no validator the form counts as valid. A positive verdict is a message id shown as an
    // error; a negative one keeps the dialog open without a message; only 0 accepts.
    const int verdict = m_validate ? m_validate(*form) : 0;
    if (verdict > 0) {
        platform::MessageBoxOptions options;
        options.icon = QMessageBox::Critical;
        platform::showMessage(this, messages(), verdict, options);
        return;
    }
    if (verdict != 0)
        return;
    // m_form changes only here, so a cancelled dialog keeps the initial values.
    m_form = *form;
    QDialog::accept();
}

} // namespace skorval
