#pragma once

#include <string>

#include "core/documents/savedscan/SavedScanDocument.h"

namespace quorrel {

// The JSON text of a saved scan: compact, the keys of every object (embedded records included)
// in ascending order, dates in the one date form (platform/format/DateText.h), names through the
// file-name helper (platform/json/FileNameJson.h) so that a name that is not UTF-8 keeps its
// bytes. Streams the tree straight into the text: no JSON tree of the nodes is built. Recursive
// over the tree, whose depth the codec checks first. Checks nothing.
//
//   {"capturedAt":"…","coverage":{…},"documentID":"…","formatIdentifier":"…","privacyWarnings":[…],
//    "root":{"children":[…],"fileCount":1,"kind":"file","modifiedAt":"…","name":"…","sizeBytes":0},
//    "schemaVersion":1,"sourceRoot":{"kind":"directory","label":"…"},"storageAccounting":{…}}
std::string writeSavedScanDocumentJson(const SavedScanDocument& document);

}  // namespace quorrel
