#pragma once

#include <string>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "platform/json/JsonEventReader.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// Reads the JSON text of a saved scan (SavedScanDocumentWriter.h) into a document, building the
// nodes directly from the text: no JSON tree of the nodes is ever held, and every children array
// gets a vector of exactly its size. Keys may come in any order; unknown keys are skipped unread;
// a repeated key keeps its last value; a key holding null counts as missing. Only
// "storageAccounting" may be missing. Fails with the first fault in text order, its key path
// naming where ("root.children[2].sizeBytes"): invalidJson for text that is not JSON, else
// missingKey, wrongType, valueOutOfRange, unknownRawValue or malformedText (dates, UUIDs, name
// bytes), or the storage accounting's own error under "storageAccounting". Checks no rule of the
// format (SavedScanDocument::validate does) and no limit: callers bound the text's size and
// nesting first.
JsonResult<SavedScanDocument> readSavedScanDocumentJson(const std::string& text);
// The same, reading the strings where they stand, which overwrites `text`: for import, which
// drops the text once read.
JsonResult<SavedScanDocument> readSavedScanDocumentJsonInPlace(std::string& text);

// What reading a document's text again, without keeping its tree, found out about its rules.
enum class SavedScanReadBack {
  valid,  // the document the text stands for passes SavedScanDocument::validate(policy)
  // It may not: a node fails one of validate's checks of a node on its own, children are not in
  // ascending name order (which could hide a repeated name), the header fails, or the text nests
  // deeper than the policy's textNestingLimit(). Which rule is broken, if any, takes reading the
  // document whole and validating it.
  mayBreakARule,
};

// Reads `text` exactly as readSavedScanDocumentJson does and fails with the same error, but keeps
// no node below the root, so that export can check that what it wrote reads back without holding
// a second tree. Each node is checked as it closes instead.
JsonResult<SavedScanReadBack> checkSavedScanDocumentJson(const std::string& text, const SavedScanImportPolicy& policy);
// The same over a text that comes in pieces and is never held whole.
JsonResult<SavedScanReadBack> checkSavedScanDocumentJson(JsonTextPieces& text, const SavedScanImportPolicy& policy);

}  // namespace quorrel
