/*
 * Converts the run's counters to a JSON object and back. Writing and reading use the same seven
 * key strings, so a key renamed on one side alone breaks the round trip. Reading collects every
 * field first and checks for failure once afterwards, so a caller gets either a whole record or
 * the reader's error.
 */
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json DuplicateAnalysisProgress::toJson() const {
  return {
      {"phase", rawValue(phase)},
      {"visitedNodeCount", visitedNodeCount},
      {"observedFileCount", observedFileCount},
      {"candidateObjectCount", candidateObjectCount},
      {"sampledBytes", sampledBytes},
      {"fullyHashedBytes", fullyHashedBytes},
      {"verifiedGroupCount", verifiedGroupCount},
  };
}

JsonResult<DuplicateAnalysisProgress> DuplicateAnalysisProgress::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The values fill the struct by position, so their order must follow the member declarations.
  // Six of them share one type, and swapping two would still compile and put counts in the wrong
  // members.
  DuplicateAnalysisProgress progress{
      fields.required<DuplicateAnalysisPhase>("phase"),    fields.required<std::int64_t>("visitedNodeCount"),
      fields.required<std::int64_t>("observedFileCount"),  fields.required<std::int64_t>("candidateObjectCount"),
      fields.required<std::int64_t>("sampledBytes"),       fields.required<std::int64_t>("fullyHashedBytes"),
      fields.required<std::int64_t>("verifiedGroupCount"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return progress;
}

}  // namespace quorrel
