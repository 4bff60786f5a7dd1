/*
 * Runs a query over an index tree: the scope is resolved to starting nodes, their subtrees are
 * walked through a sieve, and the matches kept are returned with the counts. With a single
 * starting node the tree may be split into shares walked at once; if their matches cannot be
 * merged, the same tree is walked again whole. Several starting nodes go through one sieve in
 * turn. Cancellation is polled during the walks and ends the evaluation with an error, never with
 * a partial result.
 */
#include "core/analysis/query/InvestigationQueryEvaluator.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <ranges>

#include "core/analysis/IndexSubtreeSplit.h"
#include "core/analysis/query/InvestigationNodeCollector.h"
#include "core/analysis/query/InvestigationNodeSieve.h"
#include "core/coverage/DescendantPath.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using ExecutionError = InvestigationQueryExecutionError;

// The selected paths worth walking: no repeats, and none inside another selected path; fewest
// components first, then code-point order, so that a folder comes before what lies inside it.
std::vector<std::string> keptSelectionPaths(std::vector<std::string> paths) {
  // std::unique removes only neighbouring repeats, so the paths have to be sorted first.
  std::ranges::sort(paths);
  paths.erase(std::ranges::unique(paths).begin(), paths.end());
  std::vector<std::pair<std::size_t, std::string>> ordered;
  ordered.reserve(paths.size());
  for (std::string& path : paths) {
    // std::move is only a cast here; the string is moved from when the pair is constructed, after
    // its components have been counted.
    ordered.emplace_back(pathComponents(path).size(), std::move(path));
  }
  std::ranges::sort(ordered);
  std::vector<std::string> kept;
  for (auto& [components, path] : ordered) {
    // Checking against the kept paths is enough, as an enclosing folder has fewer components and
    // was handled earlier. From "/a/c", "/b" and "/a" the order is "/a", "/b", "/a/c", and the
    // last is dropped as lying inside "/a".
    const bool covered =
        std::ranges::any_of(kept, [&path](const std::string& folder) { return isStrictDescendantPath(path, folder); });
    if (!covered) {
      kept.push_back(std::move(path));
    }
  }
  return kept;
}

// The walk of `entry` split into shares that the compute executor's threads walk at once, each
// share keeping its own best matches; nothing when the split's matches cannot be merged without
// a whole ranking (InvestigationNodeCollector::mergeShares), and the walk is better taken whole.
std::optional<std::expected<InvestigationQueryEvaluator::MarkedResult, ExecutionError>> splitEvaluation(
    const InvestigationQuery& query, const IndexSubtreeSplit& split, double referenceSeconds, std::int64_t interval,
    const std::function<bool()>& isCancelled) {
  // Shared by the check of the entered folders and by those of all shares, so it has to outlive
  // walkShares.
  std::atomic<bool> stopped = false;
  InvestigationNodeSieve entered(query, referenceSeconds);
  InvestigationCancellationCheck check(interval, isCancelled, stopped);
  for (const IndexSubtreeSplit::Folder& folder : split.entered) {
    if (check.cancelledBeforeNext()) {
      return std::unexpected(ExecutionError::cancelled());
    }
    const bool isStart = folder.parent == IndexSubtreeSplit::kNoFolder;
    // A parent's index in split.entered is used directly as its folder number in the collector.
    // That relies on this loop registering exactly one folder for each entry, in the same order;
    // skipping an entry would attach later folders to the wrong parent.
    const std::uint32_t lyingIn = isStart ? entered.collector().addWalkStart(folder.node, folder.path)
                                          : static_cast<std::uint32_t>(folder.parent);
    if (!isStart) {
      entered.collector().addFolder(folder.node, lyingIn);
    }
    entered.take(folder.node, folder.path, lyingIn, isStart);
  }
  std::vector<InvestigationNodeSieve> shares;
  // The sieves are all built before the walk begins, so the vector does not change size while the
  // threads hold references to its elements.
  shares.reserve(split.shares.size());
  for (std::size_t share = 0; share < split.shares.size(); ++share) {
    shares.emplace_back(query, referenceSeconds);
  }
  split.walkShares([&](std::size_t index, std::size_t) {
    const IndexSubtreeSplit::Share& share = split.shares[index];
    InvestigationNodeSieve& sieve = shares[index];
    // The countdown inside a check is a plain integer, so each share needs its own; only the stop
    // flag is atomic.
    InvestigationCancellationCheck shareCheck(interval, isCancelled, stopped);
    // Registers the folder so that the children's paths can be traced to it, but does not take it,
    // so the share neither tests nor counts it.
    const std::uint32_t folder = sieve.collector().addWalkStart(share.folder, share.folderPath);
    std::string childPath;
    for (const IndexNodeView child : share.children) {
      childPath = share.folderPath;
      // Keeps a single slash at the join: "/" and "usr" give "/usr", while "/data" and "usr" give
      // "/data/usr".
      if (!childPath.ends_with('/')) {
        childPath += '/';
      }
      childPath += child.name();
      // Leaving the lambda ends this share only. The check has already set stopped, which makes
      // the other shares end at their next check and is tested again after the walk.
      if (!sieve.walk(child, childPath, shareCheck, folder)) {
        return;
      }
    }
    // Ranks on the thread that walked the share, so this work also runs in parallel and is
    // finished before the merge.
    sieve.collector().rankShare();
  });
  // Tested before the counts and collectors are read, because a stopped share holds only part of
  // its matches.
  if (stopped) {
    return std::unexpected(ExecutionError::cancelled());
  }
  std::int64_t matched = entered.matched();
  std::int64_t visited = entered.visited();
  std::vector<InvestigationNodeCollector*> collectors;
  for (InvestigationNodeSieve& sieve : shares) {
    matched += sieve.matched();
    visited += sieve.visited();
    collectors.push_back(&sieve.collector());
  }
  std::optional<InvestigationNodeCollector::Sorted> sorted = std::move(entered.collector()).mergeShares(collectors, split);
  // An empty optional means "walk it whole" and is not an error; cancellation is returned as an
  // error inside a filled optional.
  if (!sorted) {
    return std::nullopt;
  }
  return InvestigationQueryEvaluator::MarkedResult{
      .result = InvestigationNodeResult(matched, visited, matched > query.maximumResults, std::move(sorted->listing)),
      .nodes = std::move(sorted->nodes)};
}

}  // namespace

std::expected<IndexNode, ExecutionError> InvestigationQueryEvaluator::resolveScope(std::string_view path,
                                                                                   const IndexNode& root,
                                                                                   std::string_view rootPath) {
  // Equality is handled first because a path is not a strict descendant of itself and would
  // otherwise be reported as outside the snapshot.
  if (path == rootPath) {
    return root;
  }
  if (!isStrictDescendantPath(path, rootPath)) {
    return std::unexpected(ExecutionError::scopePathOutsideSnapshot());
  }
  const std::vector<std::string> components = pathComponents(path);
  // Skips the components the root accounts for: for "/data/a/b" under "/data", only "a" and "b"
  // are looked up, one level at a time. The minimum keeps the number skipped within the path's own
  // components.
  const std::size_t rootDepth = std::min(pathComponents(rootPath).size(), components.size());
  std::optional<IndexNodeView> node = root;
  for (const std::string& name : components | std::views::drop(rootDepth)) {
    node = node->children().find(name);
    if (!node) {
      return std::unexpected(ExecutionError::scopePathNotFound());
    }
  }
  return IndexNode(*node);
}

// One path that cannot be resolved fails the whole scope, so a selection is not silently searched
// in part. The returned entries hold IndexNode handles and their own copies of the paths.
std::expected<std::vector<InvestigationQueryEvaluator::WalkEntry>, ExecutionError>
InvestigationQueryEvaluator::scopeRoots(const InvestigationScope& scope, const IndexNode& root,
                                        std::string_view rootPath) {
  std::vector<std::string> paths;
  switch (scope.type()) {
    case InvestigationScope::ScopeType::wholeScan:
      return std::vector<WalkEntry>{{root, std::string(rootPath)}};
    case InvestigationScope::ScopeType::currentSubtree:
      paths.push_back(std::get<InvestigationScope::CurrentSubtree>(scope.payload).path);
      break;
    case InvestigationScope::ScopeType::currentVisualizationSelection:
      paths = keptSelectionPaths(std::get<InvestigationScope::CurrentVisualizationSelection>(scope.payload).paths);
      break;
  }
  std::vector<WalkEntry> entries;
  entries.reserve(paths.size());
  for (std::string& path : paths) {
    auto node = resolveScope(path, root, rootPath);
    if (!node) {
      return std::unexpected(node.error());
    }
    entries.push_back({std::move(*node), std::move(path)});
  }
  return entries;
}

std::expected<InvestigationQueryResult, ExecutionError> InvestigationQueryEvaluator::evaluate(
    const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp referenceInstant,
    std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled) {
  // Goes through the node form and then builds a record for every kept match, which costs a path
  // string for each.
  auto marked = evaluateMarked(query, root, rootPath, referenceInstant, cancellationCheckInterval, isCancelled);
  if (!marked) {
    return std::unexpected(std::move(marked.error()));
  }
  return marked->result.records();
}

std::expected<InvestigationQueryEvaluator::MarkedResult, ExecutionError> InvestigationQueryEvaluator::evaluateMarked(
    const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp referenceInstant,
    std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled,
    std::optional<std::int64_t> shareFiles) {
  // Validation comes before the first cancellation poll, so an invalid query is reported as such
  // even when the evaluation has been cancelled.
  if (auto problems = query.validationErrors(); !problems.empty()) {
    return std::unexpected(ExecutionError::invalidQuery(std::move(problems)));
  }
  if (isCancelled()) {
    return std::unexpected(ExecutionError::cancelled());
  }
  auto entries = scopeRoots(query.scope, root, rootPath);
  if (!entries) {
    return std::unexpected(entries.error());
  }
  // A check counts down and fires on reaching exactly zero. An interval of 0 would step to -1 and
  // pass zero by, so the least value is 1, which polls before every node.
  const std::int64_t interval = std::max<std::int64_t>(cancellationCheckInterval, 1);
  const double referenceSeconds = unixSeconds(referenceInstant);
  if (entries->size() == 1) {
    const WalkEntry& entry = entries->front();
    const IndexSubtreeSplit split = shareFiles ? IndexSubtreeSplit::of(entry.node, entry.path, *shareFiles)
                                               : IndexSubtreeSplit::forThreads(entry.node, entry.path);
    // A single share would gain nothing from being walked apart, so it falls through to the plain
    // walk below.
    if (split.shares.size() > 1) {
      if (auto result = splitEvaluation(query, split, referenceSeconds, interval, isCancelled)) {
        return std::move(*result);
      }
    }
  }
  // Starts with fresh counts and an empty collector, so nothing from a split that could not be
  // merged is counted twice.
  InvestigationNodeSieve sieve(query, referenceSeconds);
  std::atomic<bool> stopped = false;
  InvestigationCancellationCheck check(interval, isCancelled, stopped);
  // The last starting entry is walked first; no result depends on the order.
  for (const WalkEntry& entry : *entries | std::views::reverse) {
    if (!sieve.walk(entry.node, entry.path, check)) {
      return std::unexpected(ExecutionError::cancelled());
    }
  }
  const std::int64_t matched = sieve.matched();
  // Sorting consumes the collector, but the sieve's counts are separate members, so visited() can
  // still be read afterwards.
  InvestigationNodeCollector::Sorted sorted = std::move(sieve.collector()).sorted();
  return MarkedResult{
      .result = InvestigationNodeResult(matched, sieve.visited(), matched > query.maximumResults, std::move(sorted.listing)),
      .nodes = std::move(sorted.nodes)};
}

}  // namespace quorrel
