#include "core/documents/savedscan/SavedScanExportSnapshot.h"

#include <utility>
#include <vector>

namespace quorrel {
namespace {

// A lower bound of the text of one node without its name: the keys, punctuation and values of a
// node with an empty name are already longer.
constexpr std::int64_t kEstimatedBytesPerNode = 80;

using ExportLimitError = SavedScanDocumentValidationError;

}  // namespace

std::expected<void, SavedScanDocumentValidationError> SavedScanExportSnapshot::validate(
    const SavedScanImportPolicy& policy) const {
  const std::int64_t depthLimit = policy.exportTreeDepthLimit();
  std::vector<std::pair<const IndexNodeStorage*, std::int64_t>> stack{{&root.storage(), 1}};
  std::int64_t visited = 0;
  std::int64_t estimate = 0;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    visited += 1;
    if (visited > policy.maximumNodeCount) {
      return std::unexpected(ExportLimitError{ExportLimitError::TooManyNodes{policy.maximumNodeCount}});
    }
    if (depth > depthLimit) {
      return std::unexpected(ExportLimitError{ExportLimitError::TreeTooDeep{depthLimit}});
    }
    // Compared without overflow: what is left must hold the node's share and its name.
    const std::int64_t remaining = policy.maximumBytes - estimate;
    const auto nameBytes = static_cast<std::int64_t>(node->name().size());
    if (remaining < kEstimatedBytesPerNode || remaining - kEstimatedBytesPerNode < nameBytes) {
      return std::unexpected(ExportLimitError{ExportLimitError::InputTooLarge{policy.maximumBytes}});
    }
    estimate += kEstimatedBytesPerNode + nameBytes;
    for (const IndexNodeView child : node->children()) {
      stack.emplace_back(&child.storage(), depth + 1);
    }
  }
  return {};
}

}  // namespace quorrel
