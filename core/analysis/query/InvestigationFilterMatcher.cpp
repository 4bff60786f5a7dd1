/*
 * Prepares a filter as a tree of Test nodes once, then walks that tree for each match. passes
 * handles the groups and negations by recursion, sends text and extension predicates to their own
 * methods and leaves the others to RangeTest. The tests point into the filter they were made from,
 * so that filter must outlive the matcher and stay unchanged.
 */
#include "core/analysis/query/InvestigationFilterMatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

CaseSensitivity sensitivityOf(const InvestigationPredicate::Text& text) {
  return text.caseSensitive ? CaseSensitivity::sensitive : CaseSensitivity::insensitive;
}

template <typename T>
bool within(T value, const std::optional<T>& lower, const std::optional<T>& upper) {
  // Both bounds are inclusive and an absent one does not limit: with a lower bound of 10 and no
  // upper, 10 passes and 9 fails. A NaN value fails any bound that is set.
  return (!lower || value >= *lower) && (!upper || value <= *upper);
}

struct RangeTest {
  const InvestigationMatchView& match;
  double referenceSeconds;

  bool operator()(const InvestigationPredicate::NodeKinds& kinds) const {
    // An empty list of kinds passes nothing.
    return std::ranges::find(kinds.kinds, match.nodeKind) != kinds.kinds.end();
  }
  bool operator()(const InvestigationPredicate::Size& size) const {
    return within(match.sizeBytes, size.minBytes, size.maxBytes);
  }
  bool operator()(const InvestigationPredicate::ModifiedDate& date) const {
    return within(match.modifiedAtUnixSeconds, date.earliestUnixSeconds, date.latestUnixSeconds);
  }
  bool operator()(const InvestigationPredicate::ModifiedAge& age) const {
    double seconds = referenceSeconds - match.modifiedAtUnixSeconds;
    // The negated test also catches NaN, which "seconds < 0" would let through. With a reference
    // of 1000 and a modification at 1010, the age of -10 becomes 0: it passes a maximum of 60 and
    // fails a minimum of 1.
    if (!(seconds >= 0)) {  // modified after the reference instant, or not a number
      seconds = 0;
    }
    return within(seconds, age.minSeconds, age.maxSeconds);
  }
  // Text and extensions need the matcher's prepared forms.
  bool operator()(const InvestigationPredicate::Text&) const { return false; }
  // std::visit needs an overload for each alternative; passes deals with text and extensions
  // before it visits.
  bool operator()(const InvestigationPredicate::FileExtensions&) const { return false; }
};

}  // namespace

InvestigationFilterMatcher::InvestigationFilterMatcher(const InvestigationFilter& filter) : root_(prepare(filter)) {}

InvestigationFilterMatcher::Test InvestigationFilterMatcher::prepare(const InvestigationFilter& filter) {
  Test test{filter.operation(), nullptr, {}, {}};
  if (const auto* predicate = std::get_if<InvestigationPredicate>(&filter.payload)) {
    test.predicate = predicate;
    if (const auto* text = std::get_if<InvestigationPredicate::Text>(&predicate->payload)) {
      test.forms.push_back(matchingForm(text->value, sensitivityOf(*text)));
      // Or-ed with the earlier value, so that a later test on the name does not undo what an
      // earlier path test set.
      readsPath_ = readsPath_ || text->field == InvestigationTextField::path;
    } else if (const auto* extensions = std::get_if<InvestigationPredicate::FileExtensions>(&predicate->payload)) {
      readsExtension_ = true;
      for (const std::string& extension : extensions->extensions) {
        const std::string lowered = lowercased(InvestigationPredicate::extensionWithoutDot(extension));
        // Folded with the same sensitivity extensionMatches uses for its subject, since the two
        // forms are compared byte for byte.
        test.forms.push_back(matchingForm(lowered, CaseSensitivity::insensitive));
      }
    }
  } else if (const auto* negation = std::get_if<InvestigationFilter::Not>(&filter.payload)) {
    test.children.push_back(prepare(*negation->filter));
  } else {
    // What is neither a predicate nor a negation is a group: All if the pointer is set, otherwise
    // Any.
    const auto* all = std::get_if<InvestigationFilter::All>(&filter.payload);
    for (const InvestigationFilter& child :
         all != nullptr ? all->filters : std::get<InvestigationFilter::Any>(filter.payload).filters) {
      test.children.push_back(prepare(child));
    }
  }
  return test;
}

bool InvestigationFilterMatcher::matches(const InvestigationMatchView& match, double referenceSeconds) {
  return passes(root_, match, referenceSeconds);
}

bool InvestigationFilterMatcher::passes(const Test& test, const InvestigationMatchView& match,
                                        double referenceSeconds) {
  switch (test.operation) {
    case InvestigationFilter::Operation::predicate:
      if (const auto* text = std::get_if<InvestigationPredicate::Text>(&test.predicate->payload)) {
        return textMatches(test, *text, match);
      }
      if (std::holds_alternative<InvestigationPredicate::FileExtensions>(test.predicate->payload)) {
        return extensionMatches(test, match);
      }
      return std::visit(RangeTest{match, referenceSeconds}, test.predicate->payload);
    case InvestigationFilter::Operation::all:
      // Stops at the first child that fails. A group without children passes here, while an empty
      // "any" below fails.
      return std::ranges::all_of(test.children,
                                 [&](const Test& child) { return passes(child, match, referenceSeconds); });
    case InvestigationFilter::Operation::any:
      return std::ranges::any_of(test.children,
                                 [&](const Test& child) { return passes(child, match, referenceSeconds); });
    case InvestigationFilter::Operation::negation:
      // prepare gives a negation exactly one child, so front() is there to read.
      return !passes(test.children.front(), match, referenceSeconds);
  }
  return false;
}

// Brings the name or path into the form the prepared value has, then compares the two. Name forms
// are rebuilt at each call; path forms come from an object kept between calls.
bool InvestigationFilterMatcher::textMatches(const Test& test, const InvestigationPredicate::Text& text,
                                             const InvestigationMatchView& match) {
  const CaseSensitivity sensitivity = sensitivityOf(text);
  std::string_view subject;
  if (text.field == InvestigationTextField::name) {
    // appendMatchingForm adds to the text, so the last name must go first. The view taken below
    // points into subject_, which must not change until the comparison is done.
    subject_.clear();
    appendMatchingForm(match.name, sensitivity, subject_);
    subject = subject_;
  } else {
    // The enum's value is the index into an array of two, so a further CaseSensitivity would need
    // a larger array.
    std::optional<InvestigationPathForms>& forms = pathForms_[static_cast<std::size_t>(sensitivity)];
    if (!forms) {
      forms.emplace(sensitivity);
    }
    subject = forms->formOf(match.path);
  }
  const std::string& value = test.forms.front();
  switch (text.match) {
    case InvestigationTextMatch::equals:
      return subject == value;
    case InvestigationTextMatch::contains:
      return containsMatchingForm(subject, value, TextAnchor::anywhere);
    case InvestigationTextMatch::startsWith:
      return containsMatchingForm(subject, value, TextAnchor::start);
    case InvestigationTextMatch::endsWith:
      return containsMatchingForm(subject, value, TextAnchor::end);
  }
  return false;
}

bool InvestigationFilterMatcher::extensionMatches(const Test& test, const InvestigationMatchView& match) {
  // A node without an extension fails whatever the list holds, so a negated extension test passes
  // it.
  if (!match.fileExtension) {
    return false;
  }
  subject_.clear();
  appendMatchingForm(*match.fileExtension, CaseSensitivity::insensitive, subject_);
  return std::ranges::find(test.forms, subject_) != test.forms.end();
}

}  // namespace quorrel
