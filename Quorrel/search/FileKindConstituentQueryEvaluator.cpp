/*
 * Runs a file-kind list query from validation to the finished page. The scope is resolved to a
 * start node and path, and the walk from there is split into shares. Each worker gathers its
 * shares in its own tally, so the one thing workers write in common is the atomic cancel flag.
 * Once the walk is over the tallies are folded into one. Its sorted matches are cut to the page,
 * while the count and the byte sum still cover every match.
 */
#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/search/FileKindItemWalk.h"
#include "core/analysis/query/InvestigationFilterMatcher.h"
#include "core/analysis/query/InvestigationMatchAccumulator.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {
namespace {

using ExecutionError = FileKindConstituentQueryExecutionError;

std::int64_t saturatingAdd(std::int64_t total, std::int64_t value) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(total, value, &sum)) {
    // Overflow needs two operands of the same sign, so the sign of `value` alone tells which limit
    // was passed: max + 1 stays at max.
    return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

// A scope without a subtree starts at the root itself. For a subtree, each resolving error other
// than "outside the snapshot" is reported as a path not found, with the resolver's message kept.
std::expected<InvestigationQueryEvaluator::WalkEntry, ExecutionError> constituentScopeStart(
    const FileKindConstituentScope& scope, const IndexNode& root, std::string_view rootPath) {
  const auto* subtree = std::get_if<FileKindConstituentScope::CurrentSubtree>(&scope.payload);
  if (subtree == nullptr) {
    return InvestigationQueryEvaluator::WalkEntry{root, std::string(rootPath)};
  }
  auto node = InvestigationQueryEvaluator::resolveScope(subtree->path, root, rootPath);
  if (!node) {
    const bool outside = node.error().code == InvestigationQueryExecutionError::Code::scopePathOutsideSnapshot;
    return std::unexpected(ExecutionError{outside ? ExecutionError::Code::scopePathOutsideSnapshot
                                                  : ExecutionError::Code::scopePathNotFound,
                                          "scope", node.error().message, {}});
  }
  return InvestigationQueryEvaluator::WalkEntry{std::move(*node), subtree->path};
}

// What one worker's shares of the walk found: its items of the kind that pass the include filter, counted,
// summed, and the first of them kept.
struct ConstituentShareTally {
  // The page can be cut only after the tallies are merged, so every worker has to keep offset +
  // limit matches: with offset 100 and limit 50, a single worker may hold all of the first 150.
  explicit ConstituentShareTally(const FileKindConstituentQuery& query)
      : accumulator(query.offset + query.limit, query.sort) {
    if (query.include) {
      include.emplace(*query.include);
    }
  }

  void take(FileKindItemWalk& walk, FileKindCategory category, double referenceSeconds) {
    while (const std::optional<IndexNodeView> node = walk.next()) {
      // The cheap test on the kind comes first, so no match is built for the other kinds.
      if (walk.category() != category) {
        continue;
      }
      // The path is made only for a filter that reads it and for a match that may be kept.
      InvestigationMatchView match = InvestigationQueryEvaluator::measuredView(*node);
      InvestigationQueryEvaluator::addName(match, *node);
      const bool filterReadsPath = include && include->readsPath();
      if (filterReadsPath) {
        match.path = walk.path();
      }
      if (include && !include->matches(match, referenceSeconds)) {
        continue;
      }
      // Counted before the accumulator may drop the match, so the totals include matches that no
      // page row shows.
      ++count;
      bytes = saturatingAdd(bytes, node->size());
      if (!accumulator.dropsByFirstKey(match)) {
        if (!filterReadsPath) {
          match.path = walk.path();
        }
        accumulator.insert(match);
      }
    }
    // Added, not assigned, because one worker may take several shares in turn.
    visitedNodes += walk.walkedNodes();
  }

  void absorb(ConstituentShareTally&& other) {
    count += other.count;
    // Two sums that each fit may pass the limit together, so merging saturates too.
    bytes = saturatingAdd(bytes, other.bytes);
    visitedNodes += other.visitedNodes;
    accumulator.absorb(std::move(other.accumulator));
  }

  std::optional<InvestigationFilterMatcher> include;
  InvestigationMatchAccumulator accumulator;
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  std::int64_t visitedNodes = 0;
};

}  // namespace

std::expected<FileKindConstituentQueryResult, ExecutionError> FileKindConstituentQueryEvaluator::evaluate(
    const FileKindConstituentQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp now,
    std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled) {
  // Validation runs before the first cancellation check, so an invalid query is reported as such
  // even when it is already cancelled.
  if (auto problems = query.validationErrors(); !problems.empty()) {
    return std::unexpected(ExecutionError::invalidQuery(std::move(problems)));
  }
  if (isCancelled && isCancelled()) {
    return std::unexpected(ExecutionError::cancelled());
  }
  auto start = constituentScopeStart(query.scope, root, rootPath);
  if (!start) {
    return std::unexpected(start.error());
  }
  const double referenceSeconds = InvestigationQueryEvaluator::unixSeconds(now);
  const FileKindItemWalk::Split split = FileKindItemWalk::splitForThreads(start->node, start->path);
  std::vector<ConstituentShareTally> tallies;
  // One tally for each worker index, all built before the walk starts, so the vector does not
  // change while workers write to its elements.
  tallies.reserve(split.workerCount());
  for (std::size_t index = 0; index < split.workerCount(); ++index) {
    tallies.emplace_back(query);
  }
  std::atomic<bool> cancelled = false;
  FileKindItemWalk::walkShares(split, [&](const FileKindItemWalk::Share& share, std::size_t worker) {
    FileKindItemWalk walk(share, cancellationCheckInterval, isCancelled);
    tallies[worker].take(walk, query.category, referenceSeconds);
    if (walk.cancelled()) {
      cancelled = true;
    }
  });
  // A cancelled walk leaves partial tallies, so they are given up and no partial result is
  // returned.
  if (cancelled) {
    return std::unexpected(ExecutionError::cancelled());
  }
  ConstituentShareTally all(query);
  // A share made of some of a folder's children does not count the folder, so the nodes the split
  // itself walked are the starting value.
  all.visitedNodes = split.walkedNodes;
  for (ConstituentShareTally& tally : tallies) {
    all.absorb(std::move(tally));
  }
  const std::int64_t totalCount = all.count;
  std::vector<InvestigationMatch> kept = std::move(all.accumulator).sortedMatches();
  // Both ends are clamped to what was kept. With 50 matches, offset 40 and limit 20 give the range
  // 40 to 50, so ten rows; offset 80 gives 50 to 50, an empty page.
  const auto first = static_cast<std::int64_t>(std::min<std::size_t>(query.offset, kept.size()));
  const auto last = static_cast<std::int64_t>(std::min<std::size_t>(query.offset + query.limit, kept.size()));
  FileKindConstituentQueryResult result;
  result.category = query.category;
  result.totalCount = totalCount;
  result.totalBytes = all.bytes;
  result.visitedNodes = all.visitedNodes;
  result.offset = query.offset;
  result.limit = query.limit;
  result.rows.assign(std::make_move_iterator(kept.begin() + first), std::make_move_iterator(kept.begin() + last));
  const auto shownEnd = query.offset + static_cast<std::int64_t>(result.rows.size());
  result.hasPrevious = query.offset != 0 && totalCount > 0;
  // The window limit ends paging: once the rows shown reach `maximumWindow`, this is false even if
  // more matches were counted.
  result.hasMore = shownEnd < totalCount && shownEnd < FileKindConstituentQuery::maximumWindow;
  result.truncated = result.hasPrevious || result.hasMore;
  return result;
}

}  // namespace quorrel
