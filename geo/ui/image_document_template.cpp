/*
 * Builds the two document types as templates of factory functions: geostationary .dat images and
 * radiofax PNG charts. Both open in a CHalvexView and take its menus and file items, so the
 * templates differ only in their names, extension, filter and the document they create.
 */
#include "image_document_template.h"

#include "halvex_view.h"

#include "fax_chart_document.h"
#include "halvex_doc.h"
#include "platform/ui/mdi_frame.h"

#include <QMenu>

namespace imaging {

platform::DocumentTemplate imageDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Image");
    t.typeName = QStringLiteral("Geostationary Image");
    t.extension = QStringLiteral(".dat");
    t.filter = QStringLiteral("Geostationary (*.dat)");
    t.makeDocument = [] { return new CHalvexDoc; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // The view factory returns null when the document handed in is not a CHalvexDoc, so an
        // image view is never put on another document type.
        auto* doc = qobject_cast<CHalvexDoc*>(document);
        return doc ? new CHalvexView(doc, parent) : nullptr;
    };
    t.makeMenus = [](platform::MdiFrame* frame) { return CHalvexView::createMenus(*frame, frame); };
    t.makeFileItems = [](platform::MdiFrame* frame) { return CHalvexView::fileItems(*frame); };
    return t;
}

platform::DocumentTemplate chartDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Chart");
    t.typeName = QStringLiteral("Radiofax Chart");
    t.extension = QStringLiteral(".png");
    t.filter = QStringLiteral("Radiofax Chart (*.png)");
    t.makeDocument = [] { return new fax::FaxChartDocument; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // CHalvexView is built here from a FaxChartDocument. A document of any other type gets no
        // view.
        auto* doc = qobject_cast<fax::FaxChartDocument*>(document);
        return doc ? new CHalvexView(doc, parent) : nullptr;
    };
    t.makeMenus = [](platform::MdiFrame* frame) { return CHalvexView::createMenus(*frame, frame); };
    t.makeFileItems = [](platform::MdiFrame* frame) { return CHalvexView::fileItems(*frame); };
    return t;
}

} // namespace imaging
