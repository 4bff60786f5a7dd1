#include "core/analysis/query/InvestigationQueryEvaluator.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/InvestigationFilterMatcher.h"
#include "core/analysis/query/InvestigationMatchAccumulator.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using ExecutionError = InvestigationQueryExecutionError;

// The selected paths worth walking: no repeats, and none inside another selected path; fewest
// components first, then code-point order, so that a folder comes before what lies inside it.
std::vector<std::string> keptSelectionPaths(std::vector<std::string> paths) {
  std::ranges::sort(paths);
  paths.erase(std::ranges::unique(paths).begin(), paths.end());
  std::vector<std::pair<std::size_t, std::string>> ordered;
  ordered.reserve(paths.size());
  for (std::string& path : paths) {
    ordered.emplace_back(pathComponents(path).size(), std::move(path));
  }
  std::ranges::sort(ordered);
  std::vector<std::string> kept;
  for (auto& [components, path] : ordered) {
    const bool covered =
        std::ranges::any_of(kept, [&path](const std::string& folder) { return isStrictDescendantPath(path, folder); });
    if (!covered) {
      kept.push_back(std::move(path));
    }
  }
  return kept;
}

}  // namespace

std::expected<IndexNode, ExecutionError> InvestigationQueryEvaluator::resolveScope(std::string_view path,
                                                                                   const IndexNode& root,
                                                                                   std::string_view rootPath) {
  if (path == rootPath) {
    return root;
  }
  if (!isStrictDescendantPath(path, rootPath)) {
    return std::unexpected(ExecutionError::scopePathOutsideSnapshot());
  }
  const std::vector<std::string> components = pathComponents(path);
  const std::size_t rootDepth = std::min(pathComponents(rootPath).size(), components.size());
  const IndexNode* node = &root;
  for (const std::string& name : components | std::views::drop(rootDepth)) {
    node = node->children().find(name);
    if (node == nullptr) {
      return std::unexpected(ExecutionError::scopePathNotFound());
    }
  }
  return *node;
}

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
  const std::int64_t interval = std::max<std::int64_t>(cancellationCheckInterval, 1);
  const double referenceSeconds = unixSeconds(referenceInstant);
  std::optional<InvestigationFilterMatcher> include;
  std::optional<InvestigationFilterMatcher> exclude;
  if (query.include) {
    include.emplace(*query.include);
  }
  if (query.exclude) {
    exclude.emplace(*query.exclude);
  }
  InvestigationMatchAccumulator accumulator(query.maximumResults, query.sort);
  std::int64_t visited = 0;
  std::int64_t matched = 0;
  std::int64_t untilCheck = interval;  // the test runs before every interval-th node
  // The last starting entry is walked first; no result depends on the order.
  for (const WalkEntry& entry : *entries | std::views::reverse) {
    IndexSubtreeWalk walk(entry.node, entry.path);
    while (const IndexNode* node = walk.next()) {
      if (--untilCheck == 0) {
        untilCheck = interval;
        if (isCancelled()) {
          return std::unexpected(ExecutionError::cancelled());
        }
      }
      ++visited;
      const InvestigationMatchView match = matchView(walk.path(), *node);
      if ((!include || include->matches(match, referenceSeconds)) &&
          (!exclude || !exclude->matches(match, referenceSeconds))) {
        ++matched;
        accumulator.insert(match);
      }
    }
  }
  return InvestigationQueryResult{.totalMatched = matched,
                                  .visitedNodes = visited,
                                  .truncated = matched > query.maximumResults,
                                  .matches = std::move(accumulator).sortedMatches()};
}

}  // namespace quorrel
