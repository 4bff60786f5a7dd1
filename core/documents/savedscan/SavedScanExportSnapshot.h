#pragma once

#include <expected>
#include <optional>

#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "core/documents/savedscan/SavedScanDocumentValidationError.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "core/documents/savedscan/SavedScanSourceRoot.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the viewer hands over when a completed scan is to be saved: the scanned tree (shared, never
// changed here), what was scanned, when, and the scan's coverage and storage accounting.
struct SavedScanExportSnapshot {
  Timestamp capturedAt{};
  SavedScanSourceRoot sourceRoot;
  IndexNode root;
  ScanCoverageSnapshot coverage;
  std::optional<StorageAccountingResult> storageAccounting;

  // The check before anything is built: walks the tree once with an explicit stack and refuses
  // it when it has more than maximumNodeCount nodes (tooManyNodes), a node deeper than the export
  // depth limit (treeTooDeep, the root at depth 1), or names so many that even 80 bytes per node
  // plus the name's bytes exceed maximumBytes (inputTooLarge). The first failure met is reported.
  std::expected<void, SavedScanDocumentValidationError> validate(const SavedScanImportPolicy& policy) const;
};

}  // namespace quorrel
