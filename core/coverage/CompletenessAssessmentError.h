/*
 * Describes why a completeness value was refused, as a variant with one small struct per rule. The
 * variant's index doubles as the error code, and the code in turn selects the text name, so the
 * enum, the name array and the variant list must keep one common order. Functions that refuse a
 * value return this type in std::unexpected, and completenessRuleViolation() carries it over into
 * the JSON decoding error.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessFilterMembership.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessScope.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"
#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// The cases of CompletenessAssessmentError, in declaration order.
enum class CompletenessAssessmentErrorCode {
  // Values come from casting the payload's index, so each position matters: inserting an
  // enumerator in the middle without placing its variant alternative at the same position shifts
  // the meaning of those after it.
  invalidReasonState,
  invalidReasonSubject,
  bindingMismatch,
  publishedVersionMismatch,
  scopeMismatch,
  filterScopeMismatch,
  duplicateSubject,
  emptyRootIdentity,
  unsafeRootIdentity,
  completeAssessmentHasReasons,
  qualifiedAssessmentNeedsReason,
};

template <>
struct RawValueNames<CompletenessAssessmentErrorCode> {
  // Paired with the enumerators by position; codeText() returns these texts and
  // completenessRuleViolation() passes them on.
  static constexpr std::array<std::string_view, 11> names{
      "invalid_reason_state",
      "invalid_reason_subject",
      "binding_mismatch",
      "published_version_mismatch",
      "scope_mismatch",
      "filter_scope_mismatch",
      "duplicate_subject",
      "empty_root_identity",
      "unsafe_root_identity",
      "complete_assessment_has_reasons",
      "qualified_assessment_needs_reason",
  };
};

// The one error of the completeness model: a value that would break a rule is refused with the
// rule it breaks and the values involved.
struct CompletenessAssessmentError {
  // Returned by CompletenessAssessment::make() with the first reason, in raw-value order, that
  // does not allow the state.
  struct InvalidReasonState {
    CompletenessReason reason;
    CompletenessState state;
    friend bool operator==(const InvalidReasonState&, const InvalidReasonState&) = default;
  };
  struct InvalidReasonSubject {
    CompletenessReason reason;
    CompletenessSubject subject;
    friend bool operator==(const InvalidReasonSubject&, const InvalidReasonSubject&) = default;
  };
  // Both sides have the same type, so swapping them compiles but makes the message name the wrong
  // one as expected.
  struct BindingMismatch {
    CompletenessBinding expected;
    CompletenessBinding actual;
    friend bool operator==(const BindingMismatch&, const BindingMismatch&) = default;
  };
  struct PublishedVersionMismatch {
    std::uint64_t expected = 0;
    std::uint64_t actual = 0;
    friend bool operator==(const PublishedVersionMismatch&, const PublishedVersionMismatch&) = default;
  };
  struct ScopeMismatch {
    CompletenessScope expected;
    CompletenessScope actual;
    friend bool operator==(const ScopeMismatch&, const ScopeMismatch&) = default;
  };
  struct FilterScopeMismatch {
    CompletenessScope scope;
    CompletenessFilterMembership membership;
    friend bool operator==(const FilterScopeMismatch&, const FilterScopeMismatch&) = default;
  };
  // Holds the subject found for the second time in the list given to
  // CompletenessAssessmentSet::make().
  struct DuplicateSubject {
    CompletenessSubject subject;
    friend bool operator==(const DuplicateSubject&, const DuplicateSubject&) = default;
  };
  // Has no fields, so two values compare equal and the choice of alternative is the whole
  // information; the same holds for the three structs after it.
  struct EmptyRootIdentity {
    friend bool operator==(const EmptyRootIdentity&, const EmptyRootIdentity&) = default;
  };
  struct UnsafeRootIdentity {
    friend bool operator==(const UnsafeRootIdentity&, const UnsafeRootIdentity&) = default;
  };
  struct CompleteAssessmentHasReasons {
    friend bool operator==(const CompleteAssessmentHasReasons&, const CompleteAssessmentHasReasons&) = default;
  };
  struct QualifiedAssessmentNeedsReason {
    friend bool operator==(const QualifiedAssessmentNeedsReason&, const QualifiedAssessmentNeedsReason&) = default;
  };

  // Alternatives in the order of CompletenessAssessmentErrorCode.
  using Payload = std::variant<InvalidReasonState, InvalidReasonSubject, BindingMismatch, PublishedVersionMismatch,
                               ScopeMismatch, FilterScopeMismatch, DuplicateSubject, EmptyRootIdentity,
                               UnsafeRootIdentity, CompleteAssessmentHasReasons, QualifiedAssessmentNeedsReason>;

  Payload payload;

  CompletenessAssessmentErrorCode code() const noexcept {
    // BindingMismatch is the third alternative: index() is 2, which casts to bindingMismatch and
    // gives the text "binding_mismatch".
    return static_cast<CompletenessAssessmentErrorCode>(payload.index());
  }
  // Stable snake_case code, such as "binding_mismatch".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for people, naming the values involved.
  std::string message() const;

  friend bool operator==(const CompletenessAssessmentError&, const CompletenessAssessmentError&) = default;
};

// The decode error of a JSON value whose fields read well but break a completeness rule.
inline JsonDecodeError completenessRuleViolation(const CompletenessAssessmentError& error) {
  // Only the code text and the finished sentence are passed on; the typed payload is not.
  return JsonDecodeError::rule(error.codeText(), error.message());
}

}  // namespace quorrel
