#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/analysis/duplicates/records/DuplicateAnalysisPhase.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The counters of a run as it goes; the command-line payloads embed this form as it is.
struct DuplicateAnalysisProgress {
  DuplicateAnalysisPhase phase = DuplicateAnalysisPhase::inventory;
  std::int64_t visitedNodeCount = 0;      // index nodes visited, roots included
  std::int64_t observedFileCount = 0;     // files whose metadata was read
  std::int64_t candidateObjectCount = 0;  // objects sharing their size with another; 0 until the inventory ends
  std::int64_t sampledBytes = 0;          // bytes digested in sample ranges
  std::int64_t fullyHashedBytes = 0;      // bytes digested in all ranges, samples included
  std::int64_t verifiedGroupCount = 0;    // groups in the result; 0 before complete

  // {"phase", "visitedNodeCount", "observedFileCount", "candidateObjectCount", "sampledBytes",
  // "fullyHashedBytes", "verifiedGroupCount"}, all required; the phase as its raw value, letter
  // case included.
  nlohmann::json toJson() const;
  static JsonResult<DuplicateAnalysisProgress> fromJson(const nlohmann::json& json);

  friend bool operator==(const DuplicateAnalysisProgress&, const DuplicateAnalysisProgress&) = default;
};

}  // namespace quorrel
