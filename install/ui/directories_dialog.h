#pragma once
// The "Install" dialog of GETDIRS: where the disks are and where the suite goes.

#include <QDialog>

class QLineEdit;

namespace installer {

// Owned by the user-interface thread.
class DirectoriesDialog : public QDialog {
    Q_OBJECT
public:
    DirectoriesDialog(const QString& source, const QString& destination, QWidget* parent = nullptr);

    QString source() const;
    QString destination() const;

private:
    QLineEdit* m_source;
    QLineEdit* m_destination;
};

} // namespace installer
