// Turning nodes into matches and testing them against filters.
#include <chrono>

#include "core/analysis/query/InvestigationFilterMatcher.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {
namespace {

// The extension as the name spells it.
std::optional<std::string_view> extensionOf(std::string_view name, NodeKind kind) {
  // Checked first, so a directory called "photos.old" reports no extension even though its name
  // has a dot.
  if (kind == NodeKind::directory) {
    return std::nullopt;
  }
  const std::size_t dot = name.rfind('.');  // '.' never occurs inside a multi-byte character
  // Three cases give no extension: no dot ("README"), the last dot in front (".profile"), and
  // nothing after the dot ("draft."). For "a.tar.gz" the last dot is at index 5 of 8, so the text
  // from index 6, "gz", is returned. The result is a slice of `name` and lives no longer than the
  // characters it views.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    return std::nullopt;
  }
  return name.substr(dot + 1);
}

}  // namespace

// The conversion to a floating-point duration keeps fractions of a second, so 1500 ms after the
// epoch gives 1.5, and dates before the epoch give negative numbers.
double InvestigationQueryEvaluator::unixSeconds(Timestamp date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

InvestigationMatchView InvestigationQueryEvaluator::measuredView(IndexNodeView node) {
  InvestigationMatchView match;
  match.nodeKind = node.kind();
  match.sizeBytes = node.size();
  match.modifiedAtUnixSeconds = unixSeconds(node.mtime());
  return match;
}

// Takes the kind from the match, not from the node, so `nodeKind` must already be set, as
// measuredView does; otherwise a directory could be given an extension.
void InvestigationQueryEvaluator::addName(InvestigationMatchView& match, IndexNodeView node) {
  match.name = node.name();
  match.fileExtension = extensionOf(match.name, match.nodeKind);
}

InvestigationMatchView InvestigationQueryEvaluator::matchView(std::string_view path, IndexNodeView node) {
  InvestigationMatchView match = measuredView(node);
  addName(match, node);
  match.path = path;
  return match;
}

// Builds the borrowing view first and lets `record()` turn it into the owning match, so both forms
// get their fields from the same code.
InvestigationMatch InvestigationQueryEvaluator::makeMatch(std::string_view path, IndexNodeView node) {
  return matchView(path, node).record();
}

std::optional<std::string_view> InvestigationQueryEvaluator::spelledExtension(IndexNodeView node) {
  return extensionOf(node.name(), node.kind());
}

// Lower-cases through the match view's own conversion, so "Photo.JPG" gives "jpg" here, while
// spelledExtension keeps "JPG".
std::optional<std::string> InvestigationQueryEvaluator::fileExtension(IndexNodeView node) {
  const auto extension = extensionOf(node.name(), node.kind());
  return extension ? std::optional(InvestigationMatchView::recordedExtension(*extension)) : std::nullopt;
}

// Builds a matcher for this one call, so the cost of preparing the filter is paid for each match
// tested.
bool InvestigationQueryEvaluator::filterMatches(const InvestigationFilter& filter, const InvestigationMatchView& match,
                                                double referenceSeconds) {
  return InvestigationFilterMatcher(filter).matches(match, referenceSeconds);
}

bool InvestigationQueryEvaluator::filterMatches(const InvestigationFilter& filter, const InvestigationMatchView& match,
                                                Timestamp reference) {
  // unixSeconds returns a double, which selects the other overload; passing the Timestamp on would
  // call this one again.
  return filterMatches(filter, match, unixSeconds(reference));
}

// Wraps the predicate in a filter with a single leaf, so a lone predicate and one inside a tree
// are judged by the same matcher.
bool InvestigationQueryEvaluator::predicateMatches(const InvestigationPredicate& predicate,
                                                   const InvestigationMatchView& match, double referenceSeconds) {
  return filterMatches(InvestigationFilter::matching(predicate), match, referenceSeconds);
}

}  // namespace quorrel
