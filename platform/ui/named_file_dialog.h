#pragma once
// The program's open and save dialogs: the system file dialog with an explicit
// title, default extension, filter list and initial directory.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

// Filters are given in the "Text|*.EXT|Text|*.EXT||" form of the programs'
// resources; each pair becomes one entry of the dialog's filter list.
struct FileFilter {
    QString text;
    QStringList patterns;
};
std::vector<FileFilter> parseFilterList(const QString& filterList);

class CNamedFileDialog {
public:
    enum class Mode { Open, Save };
    CNamedFileDialog(Mode mode, const QString& title, const QString& defaultExtension,
                     const QString& filterList, const QString& initialDirectory = {});

    void setFileName(const QString& name) { m_fileName = name; }
    QString fileName() const { return m_fileName; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    void setConfirmOverwrite(bool on) { m_confirmOverwrite = on; }

    // Shows the dialog; false when the user cancelled.
    bool exec(QWidget* parent);
    QString path() const { return m_path; }
    // The zero-based filter entry the user chose.
    int filterIndex() const { return m_filterIndex; }
    QString title() const { return m_title; }
    // The directory shown first: the one given, else the station directory.
    QString initialDirectory() const { return m_initialDirectory; }
    QString filterList() const { return m_filterList; }

    // Tests answer dialogs without showing them: the answerer gets the dialog
    // (title, filters) and returns the chosen path and filter index, or nothing
    // for Cancel.
    struct Answer {
        QString path;
        int filterIndex = 0;
    };
    using Answerer = std::function<std::optional<Answer>(const CNamedFileDialog&)>;
    static void setAnswerer(Answerer answerer);

private:
    Mode m_mode;
    QString m_title;
    QString m_defaultExtension;
    QString m_filterList;
    QString m_initialDirectory;
    QString m_fileName;
    QString m_path;
    int m_filterIndex = 0;
    bool m_confirmOverwrite = true;
};

} // namespace platform
