#include "core/documents/savedscan/SavedScanRedactedSummaryExporter.h"

#include "platform/fs/AtomicFileWrite.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// The document's storage accounting as the record it stands for.
JsonResult<std::optional<RedactedStorageAccounting>> redactedStorageAccounting(const SavedScanDocument& document) {
  if (!document.storageAccounting) {
    return std::nullopt;
  }
  auto result = StorageAccountingResult::fromJson(document.storageAccounting->toJson());
  if (!result) {
    return std::unexpected(result.error().inside("storageAccounting"));
  }
  return RedactedStorageAccounting::make(*result);
}

}  // namespace

JsonResult<SavedScanRedactedSummary> SavedScanRedactedSummaryExporter::summary(const SavedScanDocument& document,
                                                                               Timestamp exportedAt) {
  auto storageAccounting = redactedStorageAccounting(document);
  if (!storageAccounting) {
    return std::unexpected(storageAccounting.error());
  }
  SavedScanRedactedSummary summary;
  summary.exportedAt = exportedAt;
  summary.capturedAt = document.capturedAt;
  summary.sourceRoot = {document.sourceRoot.kind};
  summary.scan = {document.root.kind, document.root.sizeBytes, document.root.fileCount,
                  static_cast<std::int64_t>(document.root.childCount())};
  summary.coverage = RedactedCoverage::make(document.coverage);
  summary.storageAccounting = std::move(*storageAccounting);
  return summary;
}

JsonResult<std::string> SavedScanRedactedSummaryExporter::encode(const SavedScanDocument& document,
                                                                 Timestamp exportedAt) {
  auto built = summary(document, exportedAt);
  if (!built) {
    return std::unexpected(built.error());
  }
  return jsonText(built->toJson());
}

std::expected<void, SavedScanCodecError> SavedScanRedactedSummaryExporter::write(const SavedScanDocument& document,
                                                                                 const std::string& path,
                                                                                 Timestamp exportedAt) {
  auto text = encode(document, exportedAt);
  if (!text) {
    return std::unexpected(SavedScanCodecError{text.error()});
  }
  if (auto written = writeFileAtomically(path, *text); !written) {
    return std::unexpected(SavedScanCodecError{written.error()});
  }
  return {};
}

}  // namespace quorrel
