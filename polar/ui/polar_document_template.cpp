/*
 * Builds the two document templates the application registers. "Polar" serves .noa pictures with
 * its own child frame, and takes its menus and file items from CHalvexNOAAView. "Section" serves
 * .nsc sections, which CHalvexView shows and gives menus. The platform calls each template's
 * lambdas when it creates a document, view, frame or menus.
 */
#include "polar_document_template.h"

#include "halvex_noaa_doc.h"
#include "halvex_noaa_sect_doc.h"
#include "halvex_noaa_view.h"

#include "geo/ui/halvex_view.h"

#include "platform/ui/child_frame.h"
#include "platform/ui/mdi_frame.h"

#include <QMenu>

namespace polar {

platform::DocumentTemplate polarDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Polar");
    t.typeName = QStringLiteral("NOAA/Polar Image");
    t.extension = QStringLiteral(".noa");
    t.filter = QStringLiteral("NOAA/Polar (*.noa)");
    t.makeDocument = [] { return new CHalvexNOAADoc; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // qobject_cast yields null for any other document class, so a mismatched document gets no
        // view rather than a polar view on the wrong type.
        auto* doc = qobject_cast<CHalvexNOAADoc*>(document);
        return doc ? new CHalvexNOAAView(doc, parent) : nullptr;
    };
    // The view titles its frame itself: the picture's title and the channel of
    // the half shown.
    t.makeFrame = [](QWidget* parent) -> QMdiSubWindow* {
        auto* frame = new platform::ChildFrame(parent);
        frame->setFollowsDocumentTitle(false);
        return frame;
    };
    t.makeMenus = [](platform::MdiFrame* frame) {
        // The main frame is both the frame the menus act on and their parent widget.
        return CHalvexNOAAView::createMenus(*frame, frame);
    };
    t.makeFileItems = [](platform::MdiFrame* frame) { return CHalvexNOAAView::fileItems(*frame); };
    return t;
}

platform::DocumentTemplate sectionDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Section");
    t.typeName = QStringLiteral("NOAA Section");
    t.extension = QStringLiteral(".nsc");
    t.filter = QStringLiteral("NOAA Section (*.nsc)");
    t.makeDocument = [] { return new CHalvexNOAASectDoc; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // Same guard as the Polar view: only a CHalvexNOAASectDoc gets a CHalvexView.
        auto* doc = qobject_cast<CHalvexNOAASectDoc*>(document);
        return doc ? new CHalvexView(doc, parent) : nullptr;
    };
    t.makeMenus = [](platform::MdiFrame* frame) { return CHalvexView::createMenus(*frame, frame); };
    t.makeFileItems = [](platform::MdiFrame* frame) { return CHalvexView::fileItems(*frame); };
    return t;
}

} // namespace polar
