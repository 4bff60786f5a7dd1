#pragma once

#include <string_view>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// Reads the JSON text of a saved scan (SavedScanDocumentWriter.h) into a document, building the
// nodes directly from the text: no JSON tree of the nodes is ever held. Keys may come in any
// order; unknown keys are skipped unread; a repeated key keeps its last value; a key holding null
// counts as missing. Only "storageAccounting" may be missing. Fails with the first fault in text
// order, its key path naming where ("root.children[2].sizeBytes"): invalidJson for text that is
// not JSON, else missingKey, wrongType, valueOutOfRange, unknownRawValue or malformedText (dates,
// UUIDs, name bytes). Checks no rule of the format (SavedScanDocument::validate does) and no
// limit: callers bound the text's size and nesting first.
JsonResult<SavedScanDocument> readSavedScanDocumentJson(std::string_view text);

}  // namespace quorrel
