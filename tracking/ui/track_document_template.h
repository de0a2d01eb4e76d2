#pragma once
// The "Track" document type: tracking windows in .trk files, a CTrackDoc shown
// in a CTrackView. The host program registers it with its main window.

#include "platform/ui/document_template.h"

namespace tracking {

platform::DocumentTemplate trackDocumentTemplate();

} // namespace tracking
