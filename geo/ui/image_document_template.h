#pragma once
// The "Image" document type: geostationary pictures in .DAT files, shown in a
// CHalvexView. The application registers it with its main window.

#include "platform/ui/document_template.h"

namespace imaging {

platform::DocumentTemplate imageDocumentTemplate();

} // namespace imaging
