#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/cliprotocol/QuorrelCLIDuplicateCoverage.h"
#include "core/cliprotocol/QuorrelCLIDuplicateGroup.h"
#include "core/cliprotocol/QuorrelCLIScanCoverage.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// A verified-duplicates job of one root as the command-line tool sees it: its state and progress,
// the coverage of the scan it reads, and, for a results page, the page's groups.
struct QuorrelCLIDuplicateAnalysis {
  static constexpr std::int64_t currentSchemaVersion = 3;

  std::int64_t schemaVersion = currentSchemaVersion;
  std::string rootPath;
  std::uint64_t publishedVersion = 0;
  std::string state;  // "running", "completed", "cancelled" or "failed"; read back as any text
  std::string phase;  // "inventory", "partialHash", "fullHash" or "complete"; likewise
  std::int64_t minimumLogicalBytes = 0;
  DuplicateAnalysisProgress progress;
  std::optional<QuorrelCLIScanCoverage> sourceScanCoverage;
  std::optional<QuorrelCLIDuplicateCoverage> coverage;  // once the job holds a result
  std::optional<std::vector<QuorrelCLIDuplicateGroup>> groups;  // results replies only
  std::optional<std::string> nextCursor;                         // absent on the last page
  double startedAtUnixSeconds = 0;
  std::optional<double> finishedAtUnixSeconds;

  // Absent optional fields are left out, never written as null. Decoding checks types only: the
  // schema version, state, phase and issue codes are kept as they come.
  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIDuplicateAnalysis> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIDuplicateAnalysis&, const QuorrelCLIDuplicateAnalysis&) = default;
};

}  // namespace quorrel
