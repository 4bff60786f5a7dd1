/*
 * Turns a filter tree into a short line of condition labels and builds the accessible names of the
 * rows from it. The tree is walked depth first into one shared list of labels, which stops growing
 * at the limit, so a large filter costs little more than a small one.
 */
#include "Quorrel/search/SavedFilterSummary.h"

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// One more than is shown: a fourth label proves that there are others, without walking the rest.
constexpr std::size_t kSummaryLabelLimit = 4;
constexpr std::size_t kShownLabels = 3;
// Counts characters, not bytes. A text of 48 is shown whole; one of 49 becomes 47 and the
// ellipsis, which is 48 again.
constexpr std::size_t kWholeTextBelow = 49;
constexpr std::size_t kCutTextTo = 47;

std::string summaryTextValue(const std::string& value) {
  const std::vector<std::size_t> ends = graphemeEnds(value);
  if (ends.size() < kWholeTextBelow) {
    return value;
  }
  return value.substr(0, ends[kCutTextTo - 1]) + "\u2026";
}

}  // namespace

std::string SavedFilterSummary::of(const InvestigationFilter& filter) {
  std::vector<std::string> labels;
  appendConditionLabels(filter, labels, kSummaryLabelLimit);
  if (labels.empty()) {
    return "Saved search";
  }
  std::string summary;
  for (std::size_t index = 0; index < labels.size() && index < kShownLabels; ++index) {
    summary += (index == 0 ? "" : ", ") + labels[index];
  }
  // A filter with five conditions yields four labels here, of which three are printed, followed by
  // " + more".
  return labels.size() > kShownLabels ? summary + " + more" : summary;
}

void SavedFilterSummary::appendConditionLabels(const InvestigationFilter& filter, std::vector<std::string>& labels,
                                               std::size_t limit) {
  // A predicate adds exactly one label, so this check on entry is enough to keep the list within
  // the limit.
  if (labels.size() >= limit) {
    return;
  }
  const auto visitAll = [&](const std::vector<InvestigationFilter>& members) {
    for (const InvestigationFilter& member : members) {
      // Ends the loop over the siblings as well, instead of calling into each one just to return.
      if (labels.size() >= limit) {
        return;
      }
      appendConditionLabels(member, labels, limit);
    }
  };
  switch (filter.operation()) {
    case InvestigationFilter::Operation::predicate:
      labels.push_back(conditionLabel(std::get<InvestigationPredicate>(filter.payload)));
      return;
    case InvestigationFilter::Operation::all:
      visitAll(std::get<InvestigationFilter::All>(filter.payload).filters);
      return;
    case InvestigationFilter::Operation::any:
      visitAll(std::get<InvestigationFilter::Any>(filter.payload).filters);
      return;
    case InvestigationFilter::Operation::negation: {
      // The list may already hold labels from earlier conditions, so the position where this
      // negation's own labels start is noted first.
      const std::size_t before = labels.size();
      appendConditionLabels(*std::get<InvestigationFilter::Not>(filter.payload).filter, labels, limit);
      // A negated group without conditions adds nothing, and then there is no label at `before` to
      // mark. A negated group of item kind and size reads "Not Item kind, Allocated size".
      if (labels.size() > before) {
        labels[before] = "Not " + labels[before];
      }
      return;
    }
  }
}

// Only text conditions show their value. The others name just the kind of condition, so limits of
// 1 GB and 10 GB both read "Allocated size".
std::string SavedFilterSummary::conditionLabel(const InvestigationPredicate& predicate) {
  switch (predicate.type()) {
    case InvestigationPredicate::PredicateType::text: {
      const auto& text = std::get<InvestigationPredicate::Text>(predicate.payload);
      return std::string(text.field == InvestigationTextField::name ? "Name" : "Path") + ": " +
             summaryTextValue(text.value);
    }
    case InvestigationPredicate::PredicateType::nodeKind:
      return "Item kind";
    case InvestigationPredicate::PredicateType::fileExtension:
      return "File extension";
    case InvestigationPredicate::PredicateType::size:
      return "Allocated size";
    case InvestigationPredicate::PredicateType::modifiedDate:
      return "Modified date";
    case InvestigationPredicate::PredicateType::modifiedAge:
      return "Modified age";
  }
  return {};
}

std::string SavedFilterSummary::savedRowAccessibleName(const SavedInvestigationFilter& saved) {
  return "Apply saved filter " + saved.name + ", " + std::string(title(saved.mode)) + " mode";
}

// A recent search has no name of its own, so the summary of its filter stands in for one.
std::string SavedFilterSummary::recentRowAccessibleName(const RecentInvestigationSearch& recent) {
  return "Recent search, " + of(recent.filter) + ", " + std::string(title(recent.mode)) + " mode";
}

}  // namespace quorrel
