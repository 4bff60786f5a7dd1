/*
 * Copies selected fields of a saved scan document into a separate summary value and turns only
 * that value into text. The methods nest: write calls encode, and encode calls summary, so what
 * may leave the document is chosen in one place. The export time comes from the caller, and the
 * full text exists before the file write begins.
 */
#include "core/documents/savedscan/SavedScanRedactedSummaryExporter.h"

#include "platform/fs/AtomicFileWrite.h"
#include "platform/json/JsonText.h"

namespace quorrel {

SavedScanRedactedSummary SavedScanRedactedSummaryExporter::summary(const SavedScanDocument& document,
                                                                   Timestamp exportedAt) {
  SavedScanRedactedSummary summary;
  summary.exportedAt = exportedAt;
  summary.capturedAt = document.capturedAt;
  // Takes the kind alone: the label stays behind because it can be a whole path.
  summary.sourceRoot = {document.sourceRoot.kind};
  summary.scan = {document.root.kind, document.root.sizeBytes, document.root.fileCount,
                  static_cast<std::int64_t>(document.root.childCount())};
  summary.coverage = RedactedCoverage::make(document.coverage);
  if (document.storageAccounting) {
    summary.storageAccounting = RedactedStorageAccounting::make(*document.storageAccounting);
  }
  return summary;
}

std::string SavedScanRedactedSummaryExporter::encode(const SavedScanDocument& document, Timestamp exportedAt) {
  return jsonText(summary(document, exportedAt).toJson());
}

std::expected<void, FileError> SavedScanRedactedSummaryExporter::write(const SavedScanDocument& document,
                                                                       const std::string& path,
                                                                       Timestamp exportedAt) {
  return writeFileAtomically(path, encode(document, exportedAt));
}

}  // namespace quorrel
