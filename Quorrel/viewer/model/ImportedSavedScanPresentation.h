#pragma once

#include <string>

#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

// What a window showing an opened saved-scan document says about it; present exactly while the
// viewer shows such a document, which makes the viewer read-only.
struct ImportedSavedScanPresentation {
  Uuid documentID;
  Timestamp capturedAt;
  std::string sourceLabel;

  // The banner of an opened saved scan.
  std::string displayText() const { return "Saved scan — read-only local document from " + displayedName(sourceLabel); }

  friend bool operator==(const ImportedSavedScanPresentation&, const ImportedSavedScanPresentation&) = default;
};

}  // namespace quorrel
