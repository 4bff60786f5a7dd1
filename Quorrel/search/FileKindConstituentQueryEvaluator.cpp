#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"

#include <algorithm>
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
    return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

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

}  // namespace

std::expected<FileKindConstituentQueryResult, ExecutionError> FileKindConstituentQueryEvaluator::evaluate(
    const FileKindConstituentQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp now,
    std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled) {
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
  std::optional<InvestigationFilterMatcher> include;
  if (query.include) {
    include.emplace(*query.include);
  }
  const double referenceSeconds = InvestigationQueryEvaluator::unixSeconds(now);
  InvestigationMatchAccumulator accumulator(query.offset + query.limit, query.sort);
  std::int64_t totalCount = 0;
  std::int64_t totalBytes = 0;
  FileKindItemWalk walk(start->node, start->path, cancellationCheckInterval, isCancelled);
  while (const IndexNode* node = walk.next()) {
    if (walk.category() != query.category) {
      continue;
    }
    const InvestigationMatchView match = InvestigationQueryEvaluator::matchView(walk.path(), *node);
    if (include && !include->matches(match, referenceSeconds)) {
      continue;
    }
    ++totalCount;
    totalBytes = saturatingAdd(totalBytes, node->size());
    accumulator.insert(match);
  }
  if (walk.cancelled()) {
    return std::unexpected(ExecutionError::cancelled());
  }
  std::vector<InvestigationMatch> kept = std::move(accumulator).sortedMatches();
  const auto first = static_cast<std::int64_t>(std::min<std::size_t>(query.offset, kept.size()));
  const auto last = static_cast<std::int64_t>(std::min<std::size_t>(query.offset + query.limit, kept.size()));
  FileKindConstituentQueryResult result;
  result.category = query.category;
  result.totalCount = totalCount;
  result.totalBytes = totalBytes;
  result.visitedNodes = walk.walkedNodes();
  result.offset = query.offset;
  result.limit = query.limit;
  result.rows.assign(std::make_move_iterator(kept.begin() + first), std::make_move_iterator(kept.begin() + last));
  const auto shownEnd = query.offset + static_cast<std::int64_t>(result.rows.size());
  result.hasPrevious = query.offset != 0 && totalCount > 0;
  result.hasMore = shownEnd < totalCount && shownEnd < FileKindConstituentQuery::maximumWindow;
  result.truncated = result.hasPrevious || result.hasMore;
  return result;
}

}  // namespace quorrel
