#pragma once

#include <cstddef>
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

// Where a saved scan's text goes when it is written in pieces.
class SavedScanTextSink {
 public:
  virtual ~SavedScanTextSink() = default;
  // A buffer to write the next piece into: what it holds is dropped, its capacity reused.
  virtual std::string room() = 0;
  // The next piece of the text, in order.
  virtual void take(std::string piece) = 0;
};

// The same text handed to `sink` in pieces, each ending after the first node that brings it to
// `pieceBytes` or more (the last one with the document's end), so that the text is never held
// whole and its memory is the few buffers the sink passes round.
void writeSavedScanDocumentJson(const SavedScanDocument& document, SavedScanTextSink& sink, std::size_t pieceBytes);

}  // namespace quorrel
