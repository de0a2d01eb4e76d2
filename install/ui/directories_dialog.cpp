/*
 * Builds the GETDIRS dialog: two line edits prefilled with the offered source and destination,
 * each capped at kMaxPathLength characters, with OK and Cancel wired to accept and reject. After
 * the dialog closes, callers read the edited text through source() and destination(). Focus starts
 * in the destination field.
 */
#include "directories_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace installer {

namespace {
// Drive letters made 32 characters plenty; directory paths here are longer.
constexpr int kMaxPathLength = 4095;
} // namespace

DirectoriesDialog::DirectoriesDialog(const QString& source, const QString& destination,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Install"));
    m_source = new QLineEdit(source, this);
    m_source->setObjectName(QStringLiteral("source"));
    m_source->setMaxLength(kMaxPathLength);
    m_destination = new QLineEdit(destination, this);
    m_destination->setObjectName(QStringLiteral("destination"));
    m_destination->setMaxLength(kMaxPathLength);
    m_source->setMinimumWidth(320);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Source Drive :"), m_source);
    form->addRow(QStringLiteral("Destination Path :"), m_destination);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Focus goes to the destination field, the one a user normally changes.
    m_destination->setFocus();
}

// The text is returned as typed, with no trimming or checks.
QString DirectoriesDialog::source() const {
    return m_source->text();
}

QString DirectoriesDialog::destination() const {
    return m_destination->text();
}

} // namespace installer
