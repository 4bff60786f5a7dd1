#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "core/documents/savedscan/SavedScanDocumentValidationError.h"
#include "core/documents/savedscan/SavedScanExportSnapshot.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "core/documents/savedscan/SavedScanNode.h"
#include "core/documents/savedscan/SavedScanPrivacyWarning.h"
#include "core/documents/savedscan/SavedScanSourceRoot.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A completed scan as one self-contained document, to be written to a file and opened later,
// read-only, without access to the file system it describes. SavedScanDocumentCodec writes and
// reads its JSON form. A plain value.
struct SavedScanDocument {
  static constexpr std::int64_t kCurrentSchemaVersion = 1;
  static constexpr std::string_view kExpectedFormatIdentifier = "com.norrick.Quorrel.saved-scan";

  std::int64_t schemaVersion = kCurrentSchemaVersion;
  std::string formatIdentifier;
  Uuid documentID;
  Timestamp capturedAt{};
  SavedScanSourceRoot sourceRoot;
  SavedScanNode root;
  ScanCoverageSnapshot coverage;
  std::optional<StorageAccountingResult> storageAccounting;
  std::vector<SavedScanPrivacyWarning> privacyWarnings;

  // A new document of the snapshot's scan, with a new random identifier and the privacy warning,
  // after the snapshot's check (SavedScanExportSnapshot::validate); on failure nothing is built.
  static std::expected<SavedScanDocument, SavedScanDocumentValidationError> make(
      const SavedScanExportSnapshot& snapshot, const SavedScanImportPolicy& policy);

  // The checks every document passes before it is written or after it is read, in this order:
  // format identifier, schema version, a label and a root name that are not blank, then over the
  // tree (root first, then each node's children from the last to the first, each subtree whole
  // before the next): node count, depth, negative size, negative or too large file count, and
  // repeated child names. The first failure is reported. Uses maximumNodeCount and maximumDepth.
  std::expected<void, SavedScanDocumentValidationError> validate(const SavedScanImportPolicy& policy) const;

  // The checks of validate before its walk over the tree: identifier, version, label, root name.
  std::expected<void, SavedScanDocumentValidationError> validateHeader() const;
  // The checks of validate's walk that concern one node on its own, met as the `visited`-th node
  // of the walk at `depth` (the root at 1): node count, depth, size and file count. Its children
  // are not looked at.
  static std::expected<void, SavedScanDocumentValidationError> validateNode(const SavedScanNode& node,
                                                                            std::int64_t depth, std::int64_t visited,
                                                                            const SavedScanImportPolicy& policy);
  // The checks of validate's walk that concern a node's place in the tree: a node below the root
  // (`depth` above 1) is named by one path component, and only a folder has children.
  static std::expected<void, SavedScanDocumentValidationError> validatePlace(std::string_view name, NodeKind kind,
                                                                             std::size_t childCount,
                                                                             std::int64_t depth);

  friend bool operator==(const SavedScanDocument&, const SavedScanDocument&) = default;
};

}  // namespace quorrel
