#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/coverage/CompletenessAssessmentError.h"
#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// One qualified figure: its state and the reasons for anything short of complete, bound to one
// publication. Made only through make(), so an assessment that breaks a rule never exists.
class CompletenessAssessment {
 public:
  // Sorts the reasons by raw value and checks, in this order: a complete assessment has no
  // reason, a qualified one has at least one; every reason allows the state (first offender in
  // raw-value order); every reason may qualify the subject (likewise). The binding is not checked.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> make(
      CompletenessBinding binding, CompletenessSubject subject, CompletenessState state,
      const std::set<CompletenessReason>& reasons);

  const CompletenessBinding& binding() const noexcept { return binding_; }
  CompletenessSubject subject() const noexcept { return subject_; }
  CompletenessState state() const noexcept { return state_; }
  // Distinct, ascending by raw value; empty exactly when the state is complete.
  const std::vector<CompletenessReason>& reasons() const noexcept { return reasons_; }

  // {"binding": {...}, "subject": "...", "state": "...", "reasons": ["...", ...]}. Decoding merges
  // repeated reasons and runs make(): a rule the value breaks fails as a ruleViolation.
  nlohmann::ordered_json toJson() const;
  static std::expected<CompletenessAssessment, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const CompletenessAssessment&, const CompletenessAssessment&) = default;

 private:
  CompletenessAssessment(CompletenessBinding binding, CompletenessSubject subject, CompletenessState state,
                         std::vector<CompletenessReason> reasons)
      : binding_(std::move(binding)), subject_(subject), state_(state), reasons_(std::move(reasons)) {}

  CompletenessBinding binding_;
  CompletenessSubject subject_;
  CompletenessState state_;
  std::vector<CompletenessReason> reasons_;
};

// Reasons in ascending order of their raw values.
std::vector<CompletenessReason> sortedByRawValue(const std::set<CompletenessReason>& reasons);

}  // namespace quorrel

template <>
struct std::hash<quorrel::CompletenessAssessment> {
  std::size_t operator()(const quorrel::CompletenessAssessment& assessment) const noexcept {
    std::size_t seed = std::hash<quorrel::CompletenessBinding>{}(assessment.binding());
    auto mix = [&seed](std::size_t part) { seed ^= part + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2); };
    mix(static_cast<std::size_t>(assessment.subject()));
    mix(static_cast<std::size_t>(assessment.state()));
    for (quorrel::CompletenessReason reason : assessment.reasons()) {
      mix(static_cast<std::size_t>(reason));
    }
    return seed;
  }
};
