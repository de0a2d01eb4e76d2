/*
 * Builds the address prompt: a wrapped instruction, an editable combo box filled with the given
 * entries in order, and OK and Cancel buttons. The caller runs the dialog and, after OK, reads
 * url(), which takes whatever text the box shows, picked or typed.
 */
#include "internet_location_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace skorval {

InternetLocationDialog::InternetLocationDialog(const std::vector<std::string>& entries,
                                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Internet File Location"));
    auto* prompt = new QLabel(QStringLiteral("Select the location of the file that you want to "
                                             "use to update your elements. Click on OK to "
                                             "update."),
                              this);
    prompt->setWordWrap(true);
    m_locations = new QComboBox(this);
    m_locations->setEditable(true);
    // NoInsert keeps a typed address out of the list, so the items stay exactly the given entries
    // and the typed text lives only in the edit line.
    m_locations->setInsertPolicy(QComboBox::NoInsert);
    m_locations->lineEdit()->setMaxLength(kMaxTypedUrlLength);
    m_locations->setMinimumContentsLength(50);
    for (const std::string& entry : entries)
        m_locations->addItem(QString::fromStdString(entry));
    // With no entries, index -1 leaves the edit line empty for typing; otherwise the first entry
    // is preselected.
    m_locations->setCurrentIndex(entries.empty() ? -1 : 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_locations);
    layout->addWidget(buttons);
    m_locations->setFocus();
}

std::string InternetLocationDialog::url() const {
    // Leading and trailing blanks are dropped; an empty box gives an empty string.
    return m_locations->currentText().trimmed().toStdString();
}

} // namespace skorval
