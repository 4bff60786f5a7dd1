#pragma once

#include <cstdint>

namespace quorrel {

// The limits that bound every saved-scan export and import: the largest document in bytes, the
// most nodes in its tree, and the depth from which the nesting limit of the text and the tree
// depth limits are derived. Import reads files from anywhere, so each step checks its limit
// before the next one starts.
struct SavedScanImportPolicy {
  // JSON text never nests deeper than this, whatever maximumDepth says.
  static constexpr std::int64_t kMaximumTextNesting = 512;
  static constexpr std::int64_t kDefaultMaximumNodeCount = 2'000'000;

  std::int64_t maximumBytes = 0;
  std::int64_t maximumNodeCount = 0;
  std::int64_t maximumDepth = 0;

  // Each negative limit becomes 0.
  static SavedScanImportPolicy make(std::int64_t maximumBytes, std::int64_t maximumNodeCount,
                                    std::int64_t maximumDepth) noexcept;
  // 64 MiB, 2,000,000 nodes, depth 1024: the policy of every save and open in the app.
  static SavedScanImportPolicy defaultPolicy() noexcept;

  // How deep the brackets of a document's text may nest: min(maximumDepth, 512).
  std::int64_t textNestingLimit() const noexcept;
  // How deep a tree may be to be exported: a node at depth t is an object nested 2t deep in the
  // text and its children array 2t + 1, so max(0, (textNestingLimit() - 1) / 2) keeps the text
  // within the nesting limit.
  std::int64_t exportTreeDepthLimit() const noexcept;

  friend bool operator==(const SavedScanImportPolicy&, const SavedScanImportPolicy&) = default;
};

}  // namespace quorrel
