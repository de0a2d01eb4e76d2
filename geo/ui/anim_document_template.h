#pragma once
// The "Anim" document type: animation sequences in .ANM files.

#include "platform/ui/document_template.h"

namespace imaging {

platform::DocumentTemplate animDocumentTemplate();

} // namespace imaging
