#pragma once
// A document type: its name, file extension, file dialog filter, and how to make
// its document, its view and the frame the view lives in.

#include <QString>

#include <functional>

class QWidget;
class QMdiSubWindow;

namespace platform {

class Document;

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

    // Whether the template opens files with this path's extension (case-blind).
    bool matches(const QString& path) const;
};

} // namespace platform
