#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessScope.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One completeness assessment as the command-line service sends it: the core assessment with its
// binding spelled out field by field and the root identity as its opaque text.
struct QuorrelCLICompletenessAssessment {
  std::int64_t schemaVersion = 1;
  std::string rootIdentity;
  CompletenessScope scope = CompletenessScope::wholeRoot;
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;
  CompletenessSubject subject = CompletenessSubject::treePathEnumeration;
  CompletenessState state = CompletenessState::complete;
  std::vector<CompletenessReason> reasons;  // in the core assessment's order (ascending raw value)

  // Never fails: a core assessment is valid by construction.
  static QuorrelCLICompletenessAssessment from(const CompletenessAssessment& assessment);

  // The core assessment this record stands for, through the core's own checks.
  std::expected<CompletenessAssessment, CompletenessAssessmentError> coreAssessment() const;

  // Every field under its own name, enumerations as their raw values.
  nlohmann::json toJson() const;
  // Strict: the schema version must be 1 and no reason may repeat (ruleViolation at the key,
  // "unsupported_schema_version" / "duplicate_reasons"), then the core's checks run and a refusal
  // comes back as a ruleViolation with the core error's code. The reasons come back sorted.
  static JsonResult<QuorrelCLICompletenessAssessment> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLICompletenessAssessment&, const QuorrelCLICompletenessAssessment&) = default;
};

}  // namespace quorrel
