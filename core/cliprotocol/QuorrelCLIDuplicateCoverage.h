#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One kind of trouble a duplicates pass met, with how often. The code is the engine's issue name,
// read back as any text.
struct QuorrelCLIDuplicateIssue {
  std::string code;
  std::int64_t count = 0;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIDuplicateIssue> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIDuplicateIssue&, const QuorrelCLIDuplicateIssue&) = default;
};

// How much of the tree a duplicates pass examined and whether its groups can be trusted as all
// there are.
struct QuorrelCLIDuplicateCoverage {
  bool isComplete = false;
  std::int64_t visitedNodeCount = 0;
  std::int64_t observedFileCount = 0;
  std::int64_t candidateObjectCount = 0;
  std::int64_t sampledBytes = 0;
  std::int64_t fullyHashedBytes = 0;
  std::vector<QuorrelCLIDuplicateIssue> issues;  // one per issue code, in the engine's order
  std::int64_t physicalExtentUnattributedGroupCount = 0;
  std::optional<std::int64_t> verifiedGroupCountBeforeLimit;

  // Complete only when the pass was complete and the scan it read (`sourceScan`) ended complete,
  // fully readable and without any exclusion; without a recorded scan it is not complete.
  static QuorrelCLIDuplicateCoverage from(const DuplicateAnalysisResult& result,
                                          const std::optional<ScanCoverageSnapshot>& sourceScan);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIDuplicateCoverage> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIDuplicateCoverage&, const QuorrelCLIDuplicateCoverage&) = default;
};

}  // namespace quorrel
