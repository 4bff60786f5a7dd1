/*
 * Answers questions about a search's matches from one of two holdings: rows that point at tree
 * nodes, or finished records. A non-null listing_ selects the first, and the accessors branch on
 * it, so callers use both in the same way. For nodes, a row leads to its folder, the folder's
 * parents lead to a walk's start, and the path is put together from that chain on each call.
 * Looking up a path goes the other way, from the path to a node and from the node to its row.
 */
#include "core/analysis/query/InvestigationNodeResult.h"

#include <algorithm>
#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "core/coverage/DescendantPath.h"

namespace quorrel {
namespace {

using Listing = InvestigationNodeResult::Listing;

// A start's row has no node pointer to follow, so the flag is tested before row.node is
// dereferenced.
IndexNodeView listedNode(const Listing& listing, const Listing::Row& row) {
  return row.isWalkStart ? IndexNodeView(listing.starts[listing.folders[row.folder].start].node) : IndexNodeView(*row.node);
}

// A child's path is its folder's path and its name joined by exactly one "/". Measured first, then
// written from its end back to its walk's start, so only the path itself is allocated.
std::string listedPath(const Listing& listing, const Listing::Row& row) {
  std::size_t namesLength = 0;
  std::size_t names = 0;
  const auto measure = [&](std::string_view name) {
    namesLength += name.size();
    ++names;
  };
  if (!row.isWalkStart) {
    measure(row.node->name());
  }
  const Listing::Folder* top = &listing.folders[row.folder];
  for (; top->parent != Listing::kNoFolder; top = &listing.folders[top->parent]) {
    measure(top->node->name());
  }
  const std::string& start = listing.starts[top->start].path;
  // A start that ends in "/" already supplies the first separator: "/" with "usr" and "bin" needs
  // 1 + 6 + 1 = 8 characters, while "/data" with the same names needs 5 + 6 + 2 = 13.
  const std::size_t separators = names > 0 && start.ends_with('/') ? names - 1 : names;
  std::string path(start.size() + namesLength + separators, '\0');
  start.copy(path.data(), start.size());
  std::size_t end = path.size();
  const auto write = [&](std::string_view name) {
    end -= name.size();
    name.copy(path.data() + end, name.size());
    // For "/usr/bin" under "/", writing "bin" leaves end at 5, so a slash goes to index 4; "usr"
    // then leaves end at 1, the length of the start, and no second slash is written.
    if (end > start.size()) {
      path[--end] = '/';
    }
  };
  if (!row.isWalkStart) {
    write(row.node->name());
  }
  for (const Listing::Folder* each = &listing.folders[row.folder]; each->parent != Listing::kNoFolder;
       each = &listing.folders[each->parent]) {
    write(each->node->name());
  }
  return path;
}

}  // namespace

InvestigationNodeResult::InvestigationNodeResult(std::int64_t matched, std::int64_t visited, bool isTruncated,
                                                 Listing listing)
    : totalMatched(matched),
      visitedNodes(visited),
      truncated(isTruncated),
      listing_(std::make_shared<const Listing>(std::move(listing))) {}

InvestigationNodeResult::InvestigationNodeResult(InvestigationQueryResult records)
    : totalMatched(records.totalMatched),
      visitedNodes(records.visitedNodes),
      truncated(records.truncated),
      matches_(std::move(records.matches)) {}

// The counts keep their defaults of zero and false, so totalMatched says nothing about the matches
// given here; size() does.
InvestigationNodeResult::InvestigationNodeResult(std::vector<InvestigationMatch> matches)
    : matches_(std::move(matches)) {}

std::size_t InvestigationNodeResult::size() const noexcept {
  return listing_ ? listing_->rows.size() : matches_.size();
}

InvestigationMatch InvestigationNodeResult::match(std::size_t row) const {
  if (!listing_) {
    return matches_[row];
  }
  const Listing::Row& listed = listing_->rows[row];
  return InvestigationQueryEvaluator::makeMatch(listedPath(*listing_, listed), listedNode(*listing_, listed));
}

std::string InvestigationNodeResult::path(std::size_t row) const {
  return listing_ ? listedPath(*listing_, listing_->rows[row]) : matches_[row].path;
}

std::optional<std::size_t> InvestigationNodeResult::rowOf(std::string_view path) const {
  if (listing_) {
    return nodeRowOf(path);
  }
  const auto found = std::ranges::find(matches_, path, &InvestigationMatch::path);
  return found == matches_.end() ? std::nullopt : std::optional<std::size_t>(found - matches_.begin());
}

// The node at `path` below the one start that holds it, then its row; the path is built once to
// turn away another spelling of it (a doubled "/").
std::optional<std::size_t> InvestigationNodeResult::nodeRowOf(std::string_view path) const {
  for (const Listing::Start& start : listing_->starts) {
    const auto node = InvestigationQueryEvaluator::resolveScope(path, start.node, start.path);
    if (!node) {
      continue;
    }
    // Compares node identity over the rows in order, so no path is built during the search, though
    // its cost grows with the number of rows.
    const auto found = std::ranges::find_if(listing_->rows, [this, &node](const Listing::Row& row) {
      return listedNode(*listing_, row).isSameNode(*node);
    });
    // The node exists below this start but is not among the kept rows; later starts are not tried.
    if (found == listing_->rows.end()) {
      return std::nullopt;
    }
    const auto row = static_cast<std::size_t>(found - listing_->rows.begin());
    return listedPath(*listing_, *found) == path ? std::optional(row) : std::nullopt;
  }
  return std::nullopt;
}

InvestigationQueryResult InvestigationNodeResult::records() const {
  InvestigationQueryResult result{
      .totalMatched = totalMatched, .visitedNodes = visitedNodes, .truncated = truncated, .matches = {}};
  if (!listing_) {
    result.matches = matches_;
    return result;
  }
  result.matches.reserve(size());
  for (std::size_t row = 0; row < size(); ++row) {
    result.matches.push_back(match(row));
  }
  return result;
}

// Counts elements in use rather than vector capacity, and leaves out the text held by the starts'
// paths and the records' strings.
std::size_t InvestigationNodeResult::retainedBytes() const noexcept {
  if (!listing_) {
    return matches_.size() * sizeof(InvestigationMatch);
  }
  return listing_->rows.size() * sizeof(Listing::Row) + listing_->folders.size() * sizeof(Listing::Folder) +
         listing_->starts.size() * sizeof(Listing::Start);
}

}  // namespace quorrel
