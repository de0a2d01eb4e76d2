#pragma once
// The base of every document: one file's worth of data shown by one or more views.

#include "command_target.h"

#include <QObject>
#include <QString>

namespace platform {

class DocumentTemplate;

// Owned by the user-interface thread.
class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr) : QObject(parent) {}

    // A new, empty document (for a reception or a new sequence).
    virtual bool newDocument() { return true; }
    // Reads the file at path; on failure error says why (shown to the user).
    virtual bool openFile(const QString& path, QString* error) = 0;
    // Writes the file at path; on failure error says why.
    virtual bool saveFile(const QString& path, QString* error) = 0;

    // "Save": writes to the current path, or asks for one like "Save As" when the
    // document has none. Documents with their own rules (questions, bitmap
    // exports) override these. Return false when the user cancelled or it failed.
    virtual bool save(QWidget* dialogParent);
    virtual bool saveAs(QWidget* dialogParent);
    // Asked before the document closes: offers to save a modified document.
    // Returns false when the user cancelled the close.
    virtual bool saveModified(QWidget* dialogParent);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    // The name shown in window titles: the file name, or a given title.
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool isModified() const { return m_modified; }
    void setModified(bool modified = true);

    const DocumentTemplate* documentTemplate() const { return m_template; }
    void setDocumentTemplate(const DocumentTemplate* t) { m_template = t; }

    // Framework commands: Save and Save As.
protected:
    // Writes the document to path, showing the failure message when it cannot.
    // With adoptPath the document then takes the path (a "Save As"); without it
    // the write was an export and the document keeps its name and path.
    bool writeTo(QWidget* dialogParent, const QString& path, bool adoptPath);

public:
    bool onCommand(int id) override;
    bool onUpdateCommand(CommandState& state) override;

signals:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);
    // Views repaint on this.
    void contentsChanged();
    // Emitted after a successful save under a new path, for the recent-file list.
    void savedAs(const QString& path);
    // The last window of the document is closing (by the user, or because the
    // program quits), before the document is asked whether to save: work that
    // fills the document (a reception) ends here, so that what it gathered is
    // kept or offered rather than lost.
    void closing();

private:
    QString m_path;
    QString m_title;
    bool m_modified = false;
    const DocumentTemplate* m_template = nullptr;
};

} // namespace platform
