#pragma once

#include <nlohmann/json.hpp>

#include "core/coverage/CompletenessAnalyticsCategory.h"
#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessRootIdentity.h"
#include "core/coverage/CoverageJsonReader.h"

// JSON forms of the completeness records, keys in declaration order. Decoding runs the same
// checks as construction: a stored or received value that breaks a rule fails with ruleViolation
// carrying the CompletenessAssessmentError of that rule.
namespace quorrel {

// {"opaqueValue": "..."}
nlohmann::ordered_json toJson(const CompletenessRootIdentity& identity);
CoverageJsonResult<CompletenessRootIdentity> decodeCompletenessRootIdentity(const nlohmann::json& json);

// {"rootIdentity": {...}, "scope": "whole_root", "scanGeneration": 1, "publishedVersion": 2}
nlohmann::ordered_json toJson(const CompletenessBinding& binding);
CoverageJsonResult<CompletenessBinding> decodeCompletenessBinding(const nlohmann::json& json);

// {"binding": {...}, "subject": "...", "state": "...", "reasons": ["...", ...]}; decoding merges
// repeated reasons and re-sorts them.
nlohmann::ordered_json toJson(const CompletenessAssessment& assessment);
CoverageJsonResult<CompletenessAssessment> decodeCompletenessAssessment(const nlohmann::json& json);

// {"state": "...", "reasonCategory": "..."}
nlohmann::ordered_json toJson(const CompletenessAnalyticsCategory& category);
CoverageJsonResult<CompletenessAnalyticsCategory> decodeCompletenessAnalyticsCategory(const nlohmann::json& json);

}  // namespace quorrel
