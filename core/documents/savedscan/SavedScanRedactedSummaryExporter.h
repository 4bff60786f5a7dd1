#pragma once

#include <expected>
#include <string>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanRedactedSummary.h"
#include "platform/fs/FileError.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Builds, encodes and writes the redacted summary of a saved scan: its totals, coverage counts
// and storage-accounting figures, with nothing that names a path, file, label or pattern. Reads
// only the document's own fields and its root's direct child count, never the tree below, so a
// summary costs the same for any scan. No state; any thread.
class SavedScanRedactedSummaryExporter {
 public:
  SavedScanRedactedSummaryExporter() = delete;

  // Every number copied unchanged; evidence codes the storage accounting does not produce become
  // "unrecognized_storage_evidence". The document is not validated.
  static SavedScanRedactedSummary summary(const SavedScanDocument& document, Timestamp exportedAt);

  // The summary's JSON text: compact, keys in ascending order at every level.
  static std::string encode(const SavedScanDocument& document, Timestamp exportedAt);

  // encode, then replaces `path` atomically (platform/fs/AtomicFileWrite.h): the file holds its
  // former content or the whole summary. Creates no folder. Fails with the file system's error.
  static std::expected<void, FileError> write(const SavedScanDocument& document, const std::string& path,
                                              Timestamp exportedAt);
};

}  // namespace quorrel
