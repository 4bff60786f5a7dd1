// The rules a decoded investigation query must meet before it is evaluated, stored or sent.
#include <fmt/format.h>

#include <cmath>
#include <unordered_set>

#include "core/analysis/query/records/InvestigationQuery.h"

namespace quorrel {
namespace {

using Error = InvestigationQueryValidationError;
using Code = Error::Code;

// The document path of one list element: "include.filters" and 2 give "include.filters[2]".
std::string atPosition(const std::string& fieldPath, std::size_t index) {
  return fmt::format("{}[{}]", fieldPath, index);
}

// Appends and returns, so a caller can go on and find further problems in the same query.
void report(std::vector<Error>& errors, Code code, std::string field, std::string message) {
  errors.push_back(Error{code, std::move(field), std::move(message)});
}

constexpr const char* kMissingBound = "A range requires at least one bound.";
constexpr const char* kInvalidRange = "The minimum cannot exceed the maximum.";
constexpr const char* kNonFinite = "Range bounds must be finite.";

// Holds the rules for each kind of predicate; std::visit picks the overload. `path` is the
// predicate's place in the document, such as "include.predicate". A finding about one key usually
// adds that key to it, while one about a range as a whole uses it as it is. Both members are
// references, so the object should live no longer than the visit.
struct CheckPredicate {
  const std::string& path;
  std::vector<Error>& errors;

  void operator()(const InvestigationPredicate::Text& text) const {
    // Only a text of no characters is refused; a single space passes.
    if (text.value.empty()) {
      report(errors, Code::emptyText, path + ".value", "Text value cannot be empty.");
    }
  }
  void operator()(const InvestigationPredicate::NodeKinds& kinds) const {
    if (kinds.kinds.empty()) {
      report(errors, Code::emptyKinds, path + ".kinds", "At least one node kind is required.");
    }
  }
  void operator()(const InvestigationPredicate::FileExtensions& extensions) const {
    if (extensions.extensions.empty()) {
      report(errors, Code::emptyExtensions, path + ".extensions", "At least one extension is required.");
      return;
    }
    for (std::size_t index = 0; index < extensions.extensions.size(); ++index) {
      // Matching lower-cases the extension too, which can neither empty it nor add a slash.
      const std::string_view extension = InvestigationPredicate::extensionWithoutDot(extensions.extensions[index]);
      // Judged after the dot is dropped, so "." counts as empty. Further dots are allowed:
      // ".tar.gz" is judged as "tar.gz" and passes.
      if (extension.empty() || extension.contains('/')) {
        report(errors, Code::invalidExtension, atPosition(path + ".extensions", index),
               "Extensions cannot be empty or contain a slash.");
      }
    }
  }
  void operator()(const InvestigationPredicate::Size& size) const {
    // This asks whether a bound is present, not what it is: a minimum of 0 counts as a bound.
    if (!size.minBytes && !size.maxBytes) {
      report(errors, Code::missingRangeBound, path, kMissingBound);
      return;
    }
    if (size.minBytes && *size.minBytes < 0) {
      report(errors, Code::negativeRangeBound, path + ".minBytes", "Size bounds cannot be negative.");
    }
    if (size.maxBytes && *size.maxBytes < 0) {
      report(errors, Code::negativeRangeBound, path + ".maxBytes", "Size bounds cannot be negative.");
    }
    // Runs even after a negative bound was reported. A minimum of 5 with a maximum of -1 gives two
    // errors, one for "maxBytes" and one for the range. Equal bounds pass, since ranges are
    // inclusive.
    if (size.minBytes && size.maxBytes && *size.maxBytes < *size.minBytes) {
      report(errors, Code::invalidRange, path, kInvalidRange);
    }
  }
  void operator()(const InvestigationPredicate::ModifiedDate& date) const {
    if (!date.earliestUnixSeconds && !date.latestUnixSeconds) {
      report(errors, Code::missingRangeBound, path, kMissingBound);
      return;
    }
    // Dates get no test for negative values, unlike sizes and ages: seconds below zero are moments
    // before 1970.
    reportNonFinite(date.earliestUnixSeconds);
    reportNonFinite(date.latestUnixSeconds);
    // A comparison with NaN is false, so a NaN bound is reported as non-finite only. An infinite
    // earliest date with a finite latest one gets both errors.
    if (date.earliestUnixSeconds && date.latestUnixSeconds && *date.earliestUnixSeconds > *date.latestUnixSeconds) {
      report(errors, Code::invalidRange, path, kInvalidRange);
    }
  }
  void operator()(const InvestigationPredicate::ModifiedAge& age) const {
    if (!age.minSeconds && !age.maxSeconds) {
      report(errors, Code::missingRangeBound, path, kMissingBound);
      return;
    }
    reportNonFinite(age.minSeconds);
    reportNonFinite(age.maxSeconds);
    // Both bounds report under the same path and message, so two negative ages give two equal
    // errors. Negative infinity is reported twice, as non-finite and as negative.
    for (const std::optional<double>& bound : {age.minSeconds, age.maxSeconds}) {
      if (bound && *bound < 0) {  // false for a value that is not a number
        report(errors, Code::negativeRangeBound, path, "Age bounds cannot be negative.");
      }
    }
    if (age.minSeconds && age.maxSeconds && *age.minSeconds > *age.maxSeconds) {
      report(errors, Code::invalidRange, path, kInvalidRange);
    }
  }

  // An unset bound passes, as it means no limit on that side. The error carries the predicate's
  // path and does not say which bound it was.
  void reportNonFinite(const std::optional<double>& bound) const {
    if (bound && !std::isfinite(*bound)) {
      report(errors, Code::nonFiniteNumber, path, kNonFinite);
    }
  }
};

}  // namespace

// A finding does not stop the later steps, and the order of the calls is the order of the errors
// in the list.
std::vector<InvestigationQueryValidationError> InvestigationQuery::validationErrors() const {
  std::vector<Error> errors;
  if (schemaVersion != 1) {
    report(errors, Code::unsupportedSchemaVersion, "schemaVersion", "Only schemaVersion 1 is supported.");
  }
  // Both ends, 1 and 100000, are accepted. The message spells the limit out in digits, so it must
  // be changed together with kMaximumResultsLimit; the messages for selection paths and filter
  // depth do the same.
  if (maximumResults < 1 || maximumResults > kMaximumResultsLimit) {
    report(errors, Code::invalidMaximumResults, "maximumResults", "maximumResults must be between 1 and 100000.");
  }
  validateScope(scope, errors);
  if (include) {
    validateFilter(*include, "include", 0, errors);
  }
  if (exclude) {
    validateFilter(*exclude, "exclude", 0, errors);
  }
  return errors;
}

void InvestigationQuery::validateScope(const InvestigationScope& scope, std::vector<Error>& errors) {
  constexpr const char* kEmptyPath = "Scope path cannot be empty.";
  if (const auto* subtree = std::get_if<InvestigationScope::CurrentSubtree>(&scope.payload)) {
    if (subtree->path.empty()) {
      report(errors, Code::emptyScopePath, "scope.path", kEmptyPath);
    }
    return;
  }
  const auto* selection = std::get_if<InvestigationScope::CurrentVisualizationSelection>(&scope.payload);
  // A scope that is neither a subtree nor a selection has nothing to check here.
  if (selection == nullptr) {
    return;
  }
  const std::vector<std::string>& paths = selection->paths;
  if (paths.empty()) {
    // An empty and an oversized list exclude each other, but neither ends the function: the paths
    // of an oversized selection are still checked one by one.
    report(errors, Code::emptySelection, "scope.paths", "Selection must contain a path.");
  } else if (paths.size() > kMaximumSelectionPaths) {
    report(errors, Code::tooManySelectionPaths, "scope.paths", "Selection supports at most 1000 paths.");
  }
  // The set holds views into `paths`, so no path is copied. Fewer entries than paths means a
  // repeat: "/a", "/a", "/b" leave 2 of 3. However many repeats there are, one error covers the
  // list. Two empty paths give this error and one more for each of them below.
  if (std::unordered_set<std::string_view>(paths.begin(), paths.end()).size() != paths.size()) {
    report(errors, Code::duplicateSelectionPath, "scope.paths", "Selection paths must be unique.");
  }
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (paths[index].empty()) {
      report(errors, Code::emptyScopePath, atPosition("scope.paths", index), kEmptyPath);
    }
  }
}

void InvestigationQuery::validateFilter(const InvestigationFilter& filter, const std::string& fieldPath, int depth,
                                        std::vector<Error>& errors) {
  // Depths 0 to 32 pass and 33 is refused, counting from 0 at the include or exclude filter.
  // Returning here also bounds the recursion, so nothing below this filter is examined or
  // reported.
  if (depth > kMaximumFilterDepth) {
    report(errors, Code::filterTooDeep, fieldPath, "Filter nesting cannot exceed 32 levels.");
    return;
  }
  if (const auto* predicate = std::get_if<InvestigationPredicate>(&filter.payload)) {
    validatePredicate(*predicate, fieldPath + ".predicate", errors);
    return;
  }
  if (const auto* negation = std::get_if<InvestigationFilter::Not>(&filter.payload)) {
    // A negation takes up a level just as a group does. It must hold a filter, since the pointer
    // is followed without a test.
    validateFilter(*negation->filter, fieldPath + ".filter", depth + 1, errors);
    return;
  }
  const auto* all = std::get_if<InvestigationFilter::All>(&filter.payload);
  // Predicate and Not have returned above, so a payload that is not All must be Any; std::get
  // would throw for anything else. The reference binds to the filter's own list and copies
  // nothing.
  const std::vector<InvestigationFilter>& children =
      all != nullptr ? all->filters : std::get<InvestigationFilter::Any>(filter.payload).filters;
  const std::string groupPath = fieldPath + ".filters";
  if (children.empty()) {
    report(errors, Code::emptyFilterGroup, groupPath, "Filter groups cannot be empty.");
  }
  // Each child extends the path of its parent. A predicate negated inside the second member of the
  // include group is reported under "include.filters[1].filter.predicate".
  for (std::size_t index = 0; index < children.size(); ++index) {
    validateFilter(children[index], atPosition(groupPath, index), depth + 1, errors);
  }
}

void InvestigationQuery::validatePredicate(const InvestigationPredicate& predicate, const std::string& fieldPath,
                                           std::vector<Error>& errors) {
  // The visitor is a temporary that refers to `fieldPath` and `errors`, both of which outlast this
  // call to std::visit.
  std::visit(CheckPredicate{fieldPath, errors}, predicate.payload);
}

}  // namespace quorrel
