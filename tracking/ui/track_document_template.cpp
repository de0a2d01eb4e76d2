/*
 * Describes the Track document type: its names, the .trk extension and filter, and makers for a
 * CTrackDoc, for a CTrackView over it, and for the tracking menus parented to the frame.
 */
#include "track_document_template.h"

#include "track_doc.h"
#include "track_view.h"

#include "platform/ui/mdi_frame.h"

#include <QMenu>

namespace tracking {

platform::DocumentTemplate trackDocumentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Track");
    t.typeName = QStringLiteral("Tracking Window");
    t.extension = QStringLiteral(".trk");
    t.filter = QStringLiteral("Tracking Window (*.trk)");
    t.makeDocument = [] { return new CTrackDoc; };
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        // A view is made only for a CTrackDoc; for any other document the maker returns nullptr.
        auto* doc = qobject_cast<CTrackDoc*>(document);
        return doc ? new CTrackView(doc, parent) : nullptr;
    };
    t.makeMenus = [](platform::MdiFrame* frame) { return CTrackDoc::createMenus(*frame, frame); };
    return t;
}

} // namespace tracking
