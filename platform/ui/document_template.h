#pragma once
// A document type: its name, file extension, file dialog filter, and how to make
// its document, its view and the frame the view lives in.

#include <QString>

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class QMdiSubWindow;

namespace platform {

class Document;
class MdiFrame;

class DocumentTemplate {
public:
    // e.g. "Image", "Geostationary Image", ".dat", "Geostationary (*.dat)".
    QString name;
    QString typeName;
    QString extension;
    QString filter;
    // Makes an empty document.
    std::function<Document*()> makeDocument;
    // Makes a view of the document. The view is a widget that may also derive
    // from CommandTarget to take part in command routing.
    std::function<QWidget*(Document* document, QWidget* parent)> makeView;
    // Optional: the frame for the view; a plain child frame when empty.
    std::function<QMdiSubWindow*(QWidget* parent)> makeFrame;
    // Optional: the document type's own menus (e.g. "&View", "&Colour"), made
    // once with actions from MdiFrame::commandAction. The main window shows them
    // while a document of this type is active, between its own menus, and runs
    // their update handlers each time one opens.
    std::function<QList<QMenu*>(MdiFrame* frame)> makeMenus;
    // Optional: items the type adds to the "&File" menu while it is active (for
    // example "Save Co&ntents..."), placed after Save As.
    std::function<QList<QAction*>(MdiFrame* frame)> makeFileItems;

    // Whether the template opens files with this path's extension (case-blind).
    bool matches(const QString& path) const;
};

} // namespace platform
