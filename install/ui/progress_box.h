#pragma once
// The modeless "Install" box that shows which file is being copied and how far
// the installation has come.

#include <QDialog>

class QLabel;

namespace installer {

class CPercentBox;

// Owned by the user-interface thread.
class ProgressBox : public QDialog {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setPercent(int percent);
    CPercentBox* percentBox() const { return m_bar; }
    QString text() const;

private:
    QLabel* m_text;
    CPercentBox* m_bar;
};

} // namespace installer
