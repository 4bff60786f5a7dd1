#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/cliprotocol/QuorrelCLICompletenessAssessment.h"
#include "core/coverage/CompletenessAssessmentSet.h"

namespace quorrel {

// How complete the figures of one published version of a scan root are, subject by subject: the
// `completeness` of a volume status the command-line service sends. Its absence from a status
// means that completeness is not known, never that the figures are complete.
struct QuorrelCLICompletenessReport {
  static constexpr std::int64_t currentSchemaVersion = 1;

  std::int64_t schemaVersion = currentSchemaVersion;
  std::vector<QuorrelCLICompletenessAssessment> assessments;

  // The set's assessments in the set's order. Never fails.
  static QuorrelCLICompletenessReport from(const CompletenessAssessmentSet& assessmentSet);

  nlohmann::json toJson() const;
  // Strict: the schema version must be 1 (checked before the assessments are read), every
  // assessment decodes strictly, and together they must form a valid assessment set (one binding,
  // one per subject; the core error's code as a ruleViolation). The array's order is kept.
  static JsonResult<QuorrelCLICompletenessReport> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLICompletenessReport&, const QuorrelCLICompletenessReport&) = default;
};

}  // namespace quorrel
