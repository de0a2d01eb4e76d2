#pragma once
// The "Image" document type: geostationary pictures in .DAT files, shown in a
// CHalvexView. The application registers it with its main window.

#include "platform/ui/document_template.h"

namespace imaging {

platform::DocumentTemplate imageDocumentTemplate();
// The "Chart" document type: radiofax charts in grey PNG files, of any size,
// shown in the same picture window.
platform::DocumentTemplate chartDocumentTemplate();

} // namespace imaging
