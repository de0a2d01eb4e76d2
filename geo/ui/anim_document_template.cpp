/*
 * Builds the platform document template for animation sequences: its name, type, .ANM extension
 * and filter, and the factories the frame calls to make a CHalvexAnimDoc, its CHalvexAnimView, the
 * view's menus and its File-menu items.
 */
#include "anim_document_template.h"

#include "halvex_anim_doc.h"
#include "halvex_anim_view.h"

#include "platform/ui/mdi_frame.h"

#include <QMenu>

namespace imaging {

platform::DocumentTemplate animDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Anim");
    t.typeName = QStringLiteral("Animation Sequence");
    t.extension = QStringLiteral(".ANM");
    t.filter = QStringLiteral("Animation (*.ANM)");
    t.makeDocument = [] { return new CHalvexAnimDoc; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // The view is made only for a CHalvexAnimDoc; any other document gets a null view.
        auto* doc = qobject_cast<CHalvexAnimDoc*>(document);
        return doc ? new CHalvexAnimView(doc, parent) : nullptr;
    };
    t.makeMenus = [](platform::MdiFrame* frame) {
        return CHalvexAnimView::createMenus(*frame, frame);
    };
    t.makeFileItems = [](platform::MdiFrame* frame) { return CHalvexAnimView::fileItems(*frame); };
    return t;
}

} // namespace imaging
