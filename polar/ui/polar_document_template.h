#pragma once
// The "Polar" document type: polar pictures in .NOA files, shown in a
// CHalvexNOAAView. The application registers it with its main window.

#include "platform/document_template.h"

namespace polar {

platform::DocumentTemplate polarDocumentTemplate();

} // namespace polar
