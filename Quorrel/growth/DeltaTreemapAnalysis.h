#pragma once

#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorrel/growth/DeltaTreemapAnalysisError.h"
#include "Quorrel/growth/DeltaTreemapAnalysisResult.h"
#include "Quorrel/growth/DeltaTreemapBaseline.h"
#include "Quorrel/growth/DeltaTreemapVisibleAnalysisConfiguration.h"
#include "Quorrel/growth/DeltaTreemapVisibleItem.h"
#include "Quorrel/growth/DeltaTreemapVisibleLookupInspection.h"

namespace quorrel {

// A comparison stopped on request. It is not an error: whoever asked for the stop owns what the
// viewer shows next.
struct DeltaTreemapAnalysisCancelled {
  friend bool operator==(const DeltaTreemapAnalysisCancelled&, const DeltaTreemapAnalysisCancelled&) = default;
};

using DeltaTreemapAnalysisFailure = std::variant<DeltaTreemapAnalysisCancelled, DeltaTreemapAnalysisError>;

// The Growth comparison of the visible treemap tiles with the starting scan.
//
// The tiles' paths are put in a trie below the scan root, which validates them (inside the zoomed
// folder, none repeated, none inside another) and bounds the work; then the trie is walked against
// the starting-scan tree, finding each child by binary search, so only the starting-scan nodes on
// the paths of visible tiles are ever read. Stateless; runs on the caller's worker thread.
struct DeltaTreemapAnalysis {
  DeltaTreemapAnalysis() = delete;

  // One fact per item, keyed by its path, or the first fault met (items in their order, then the
  // walk in ascending name order), or cancelled when `stop` was requested on entry, at a
  // checkpoint (every `cancellationCheckStride` counted steps) or before the result is built.
  // Never a partial result. `inspection`, when given, counts the starting-scan children read.
  static std::expected<DeltaTreemapAnalysisResult, DeltaTreemapAnalysisFailure> analyzeVisibleItems(
      std::span<const DeltaTreemapVisibleItem> items, std::string_view rootPath, std::string_view scopePath,
      const DeltaTreemapBaseline& baseline, const DeltaTreemapVisibleAnalysisConfiguration& configuration,
      std::stop_token stop, DeltaTreemapVisibleLookupInspection* inspection = nullptr);

  // The components of `path` below `base` ("/Users/a/b/c" below "/Users/a" is b, c; the path
  // itself has none), or nothing when `path` is not `base` or below it or has an empty component
  // ("/Users/a/", "/Users/a/b//c").
  static std::optional<std::vector<std::string_view>> pathComponents(std::string_view path, std::string_view base);

  // The fact of `item` against the starting-scan node at its path (or none): added with a starting
  // size of 0 when there is no node or it has another kind; otherwise grown, shrunk or unchanged by
  // the exact difference, which never overflows. Without `withPath` its path is left empty, for a
  // table that keeps the paths itself.
  static DeltaTreemapCurrentFact currentFact(const DeltaTreemapVisibleItem& item, const BaselineNode* baselineNode,
                                             bool withPath = true);
};

}  // namespace quorrel
