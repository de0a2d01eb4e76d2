#pragma once
// "About Halvex": the program's name, version and maker, with a few hidden lines
// that a click on the icon steps through.

#include <QDialog>
#include <QStringList>

class QLabel;

namespace app {

// Owned by the user-interface thread.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    // The hidden line shown now (empty before the first click on the icon).
    QString hiddenLine() const;
    // Steps to the next hidden line, as a press and release inside the icon does.
    void stepHiddenLine();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_hidden;
    QStringList m_hiddenLines;
    int m_hiddenIndex = -1;
    bool m_pressedOnIcon = false;
};

} // namespace app
