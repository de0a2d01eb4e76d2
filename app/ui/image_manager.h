#pragma once
// The Image Manager: lists the station's polar pictures (.NOA) and radiofax
// charts (.png), all of them or the polar pictures the polar autosave will
// delete next, and opens, deletes, renames and moves them. A picture open in a
// window is left alone.

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace app {

struct ImageManagerSettings {
    QString directory;
    bool deleteOldFiles = false;
    int filesToKeep = 20;
};

// The list of files for the display choice: every .NOA file of the directory
// and after them every chart (.png), or (showDue) the names the autosave's record holds that still
// exist, when the autosave deletes old files at all.
QStringList imageManagerFiles(const ImageManagerSettings& settings, bool showDue);

class CImageManagerDialog : public QDialog {
    Q_OBJECT
public:
    // openPaths gives the paths of the pictures open in picture windows.
    CImageManagerDialog(ImageManagerSettings settings, bool showDue,
                        std::function<QStringList()> openPaths, QWidget* parent = nullptr);
    // Adds "Open": the selected file goes to open (the main window's File >
    // Open) and the dialog closes.
    void setOpener(std::function<void(const QString&)> open);

    bool showDue() const;
    QStringList files() const { return m_files; }
    QString selectedFile() const;
    QString disabledReason() const;
    void select(int index);

    // The buttons' actions (Delete asks first).
    void deleteSelected();
    void renameSelected();
    void moveSelected();
    void openSelected();

private:
    void refill();
    void updateButtons();

    ImageManagerSettings m_settings;
    std::function<QStringList()> m_openPaths;
    std::function<void(const QString&)> m_open;
    QStringList m_files;
    QComboBox* m_list = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_due = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_openButton = nullptr;
    // Why the buttons are greyed, when they are.
    QLabel* m_reason = nullptr;
};

} // namespace app
