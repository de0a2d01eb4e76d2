#pragma once
// The "Polar" document type: polar pictures in .NOA files, shown in a
// CHalvexNOAAView. The application registers it with its main window.

#include "platform/ui/document_template.h"

namespace polar {

platform::DocumentTemplate polarDocumentTemplate();
// The "Section" document type: 1040 x 800 polar sections in .NSC files, shown
// in a geostationary picture window.
platform::DocumentTemplate sectionDocumentTemplate();

} // namespace polar
