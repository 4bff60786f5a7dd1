#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanDocumentReader.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "platform/fs/AtomicFileWrite.h"

namespace quorrel {

// What writing a document's text in pieces found: the length of the whole text, what the pieces
// read back as (checkSavedScanDocumentJson), and the temporary file beside the destination that
// holds them, flushed to disk but not yet in place.
struct SavedScanPipedText {
  std::int64_t length = 0;
  JsonResult<SavedScanReadBack> readBack;
  std::expected<StagedFileReplacement, FileError> staged;
};

// Writes the document's text (SavedScanDocumentWriter.h) on this thread in pieces of 256 KiB that
// two threads take at once, one writing them to a temporary file beside `path` and one reading
// them back with the policy, so that the text is never held whole and writing, the disk's work
// and the check overlap. A text longer than the policy's maximumBytes is no longer passed on once
// it is found to be: its read-back and file are then incomplete. Nothing, and nothing written,
// when BlockingWorkExecutor has no thread free for the file.
std::optional<SavedScanPipedText> pipeSavedScanText(const SavedScanDocument& document, const std::string& path,
                                                    const SavedScanImportPolicy& policy);

}  // namespace quorrel
