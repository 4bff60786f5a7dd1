/*
 * Turns a completeness error into an English sentence. message() visits the payload, and the
 * visitor has one overload per alternative, so a new alternative without an overload does not
 * compile. Enum values appear as their raw texts, and bindings go through one shared helper.
 */
#include "core/coverage/CompletenessAssessmentError.h"

#include <fmt/format.h>

namespace quorrel {
namespace {

// Gives all four fields, since two bindings can differ in just one of them. Scope whole_root,
// generation 1 and version 2 read as the root's opaque value followed by "whole_root generation 1
// version 2".
std::string describe(const CompletenessBinding& binding) {
  return fmt::format("{} {} generation {} version {}", binding.rootIdentity.opaqueValue(), rawValue(binding.scope),
                     binding.scanGeneration, binding.publishedVersion);
}

struct MessageOf {
  using E = CompletenessAssessmentError;

  std::string operator()(const E::InvalidReasonState& e) const {
    return fmt::format("The reason \"{}\" cannot qualify a \"{}\" assessment.", rawValue(e.reason), rawValue(e.state));
  }
  std::string operator()(const E::InvalidReasonSubject& e) const {
    return fmt::format("The reason \"{}\" cannot qualify the subject \"{}\".", rawValue(e.reason), rawValue(e.subject));
  }
  std::string operator()(const E::BindingMismatch& e) const {
    // The actual binding comes first in the sentence, the reverse of the field order in the
    // struct.
    return fmt::format("The evidence belongs to {}, not to the expected {}.", describe(e.actual), describe(e.expected));
  }
  std::string operator()(const E::PublishedVersionMismatch& e) const {
    return fmt::format("The evidence describes published version {}, not the expected version {}.", e.actual,
                       e.expected);
  }
  std::string operator()(const E::ScopeMismatch& e) const {
    return fmt::format("The evidence covers the scope \"{}\", not the expected \"{}\".", rawValue(e.actual),
                       rawValue(e.expected));
  }
  std::string operator()(const E::FilterScopeMismatch& e) const {
    return fmt::format("The filter membership \"{}\" contradicts the scope \"{}\".", rawValue(e.membership),
                       rawValue(e.scope));
  }
  std::string operator()(const E::DuplicateSubject& e) const {
    return fmt::format("The subject \"{}\" is assessed more than once.", rawValue(e.subject));
  }
  std::string operator()(const E::EmptyRootIdentity&) const { return "The root identity is empty."; }
  // The alternative holds no text, so the refused identity does not appear in the message.
  std::string operator()(const E::UnsafeRootIdentity&) const {
    return "The root identity contains a path and cannot bind an assessment.";
  }
  std::string operator()(const E::CompleteAssessmentHasReasons&) const {
    return "A complete assessment cannot carry reasons.";
  }
  std::string operator()(const E::QualifiedAssessmentNeedsReason&) const {
    return "An assessment short of complete needs at least one reason.";
  }
};

}  // namespace

std::string CompletenessAssessmentError::message() const { return std::visit(MessageOf{}, payload); }

}  // namespace quorrel
