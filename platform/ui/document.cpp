/*
 * Implements the Document base's saving steps. save falls back to saveAs when there is no path;
 * saveAs asks for a path with a dialog built from the document template; both finish in writeTo.
 * writeTo calls the subclass's saveFile, shows the framework failure message, and on success takes
 * the path and clears the modified flag. saveModified asks the user before a close. The title and
 * modified setters emit their signals only on a real change, and onCommand routes Save and Save
 * As.
 */
#include "document.h"

#include "document_template.h"
#include "named_file_dialog.h"

#include "framework_messages.h"
#include "mdi_frame.h"
#include "message_box.h"

#include <QFileInfo>

namespace platform {

bool DocumentTemplate::matches(const QString& path) const {
    // An empty extension never matches; without this check endsWith("") would accept every path.
    return !extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive);
}

void Document::setPath(const QString& path) {
    m_path = path;
    // The title follows the file name, so "/data/a.dat" is shown as "a.dat".
    setTitle(QFileInfo(path).fileName());
}

void Document::setTitle(const QString& title) {
    // Unchanged values emit nothing, so frames are not retitled for no reason.
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void Document::setModified(bool modified) {
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool Document::writeTo(QWidget* dialogParent, const QString& path, bool adoptPath) {
    QString error;
    if (!saveFile(path, &error)) {
        // The path and saveFile's error fill %1 and %2 of the failure text.
        showMessage(dialogParent, frameworkMessages(), fwmsg::kFailedToSave,
                    {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {path, error}});
        return false;
    }
    // An export leaves the path, title and modified flag as they were and emits no savedAs.
    if (!adoptPath)
        return true;
    // Compared before setPath overwrites m_path; saving again under the same path emits no
    // savedAs.
    const bool newPath = path != m_path;
    setPath(path);
    setModified(false);
    if (newPath)
        emit savedAs(path);
    return true;
}

bool Document::save(QWidget* dialogParent) {
    if (m_path.isEmpty())
        return saveAs(dialogParent);
    return writeTo(dialogParent, m_path, true);
}

bool Document::saveAs(QWidget* dialogParent) {
    // The extension without its dot (".dat" gives "dat"); the filter becomes, say, "Geostationary
    // (*.dat)|*.dat||".
    const QString ext = m_template ? m_template->extension.mid(1) : QString();
    const QString filter =
        m_template ? QStringLiteral("%1|*%2||").arg(m_template->filter, m_template->extension)
                   : QStringLiteral("All Files (*.*)|*.*||");
    CNamedFileDialog dialog(CNamedFileDialog::Mode::Save, QStringLiteral("Save As"), ext, filter);
    // The dialog starts from the current path, or from the title for a document never saved.
    dialog.setFileName(m_path.isEmpty() ? m_title : m_path);
    if (!dialog.exec(dialogParent))
        return false;
    return writeTo(dialogParent, dialog.path(), true);
}

bool Document::saveModified(QWidget* dialogParent) {
    if (!m_modified)
        return true;
    const auto answer = showMessage(dialogParent, frameworkMessages(), fwmsg::kAskToSave,
                                    {QMessageBox::Question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Yes,
                                     {m_title}});
    // Cancel stops the close; Yes lets it go on only if the save succeeds; No discards the
    // changes.
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return save(dialogParent);
    return true;
}

bool Document::onCommand(int id) {
    // Dialogs and messages of Save and Save As belong to the main window.
    if (id == cmd::kFileSave) {
        save(MdiFrame::instance());
        return true;
    }
    if (id == cmd::kFileSaveAs) {
        saveAs(MdiFrame::instance());
        return true;
    }
    return false;
}

bool Document::onUpdateCommand(CommandState& state) {
    // Save and Save As stay enabled even for an unmodified document.
    if (state.id == cmd::kFileSave || state.id == cmd::kFileSaveAs) {
        state.enabled = true;
        return true;
    }
    return false;
}

} // namespace platform
