#include "core/analysis/query/InvestigationQueryEvaluator.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/InvestigationFilterMatcher.h"
#include "core/analysis/query/InvestigationNodeCollector.h"
#include "core/coverage/DescendantPath.h"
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

// The filters and the collector of one evaluation, applied node by node. A node's name is read
// only when a filter needs it, its extension and path only when a filter reads them, so most
// nodes of a large walk cost neither.
class NodeSieve {
 public:
  NodeSieve(const InvestigationQuery& query, double referenceSeconds)
      : collector_(query.maximumResults, query.sort), referenceSeconds_(referenceSeconds) {
    if (query.include) {
      include_.emplace(*query.include);
    }
    if (query.exclude) {
      exclude_.emplace(*query.exclude);
    }
    readsPath_ = (include_ && include_->readsPath()) || (exclude_ && exclude_->readsPath());
    readsExtension_ = (include_ && include_->readsExtension()) || (exclude_ && exclude_->readsExtension());
  }

  // Tests the walk's current node and offers it to the collector when it passes.
  void take(const IndexNode& node, IndexSubtreeWalk& walk) {
    const std::uint32_t folder = enter(node, walk);
    InvestigationMatchView match = InvestigationQueryEvaluator::measuredView(node);
    const bool filtered = include_ || exclude_;
    if (filtered) {
      if (readsExtension_) {
        InvestigationQueryEvaluator::addName(match, node);
      } else {
        match.name = node.name();
      }
      if (readsPath_) {
        match.path = walk.path();
      }
      if ((include_ && !include_->matches(match, referenceSeconds_)) ||
          (exclude_ && exclude_->matches(match, referenceSeconds_))) {
        return;
      }
    }
    ++matched_;
    collector_.offer(match, node, folder, walk.depth() == 0);
  }

  std::int64_t matched() const noexcept { return matched_; }
  InvestigationNodeCollector::Sorted sorted() && { return std::move(collector_).sorted(); }

 private:
  // The folder the node lies in (its own for a walk's start), after naming a directory to the
  // collector as the folder of what lies below it.
  std::uint32_t enter(const IndexNode& node, IndexSubtreeWalk& walk) {
    const std::size_t depth = walk.depth();
    folders_.resize(depth);  // the folders of the node's ancestors below the walk's start
    const std::uint32_t folder = depth == 0 ? collector_.addWalkStart(node, walk.path()) : folders_.back();
    if (node.kind() == NodeKind::directory) {
      folders_.push_back(depth == 0 ? folder : collector_.addFolder(node, folder));
    }
    return folder;
  }

  std::optional<InvestigationFilterMatcher> include_;
  std::optional<InvestigationFilterMatcher> exclude_;
  InvestigationNodeCollector collector_;
  std::vector<std::uint32_t> folders_;
  double referenceSeconds_;
  bool readsPath_ = false;
  bool readsExtension_ = false;
  std::int64_t matched_ = 0;
};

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
  auto marked = evaluateMarked(query, root, rootPath, referenceInstant, cancellationCheckInterval, isCancelled);
  if (!marked) {
    return std::unexpected(std::move(marked.error()));
  }
  return marked->result.records();
}

std::expected<InvestigationQueryEvaluator::MarkedResult, ExecutionError> InvestigationQueryEvaluator::evaluateMarked(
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
  NodeSieve sieve(query, unixSeconds(referenceInstant));
  std::int64_t visited = 0;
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
      sieve.take(*node, walk);
    }
  }
  const std::int64_t matched = sieve.matched();
  InvestigationNodeCollector::Sorted sorted = std::move(sieve).sorted();
  return MarkedResult{
      .result = InvestigationNodeResult(matched, visited, matched > query.maximumResults, std::move(sorted.listing)),
      .nodes = std::move(sorted.nodes)};
}

}  // namespace quorrel
