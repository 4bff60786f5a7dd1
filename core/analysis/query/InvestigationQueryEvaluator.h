#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/InvestigationNodeCollector.h"
#include "core/analysis/query/InvestigationNodeResult.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/records/InvestigationQueryResult.h"
#include "core/analysis/query/records/InvestigationScope.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Runs investigation queries over immutable index snapshots, and the per-node operations that
// the age-and-size analysis and the file-kind lists reuse: turning a node into a match, testing
// it against a filter and ordering matches. Pure and synchronous: nothing is kept between
// calls, no file is read, the snapshot is never changed, so any number of evaluations may run
// at once on one snapshot.
//
// Result order is total: the sort descriptors, then the path ignoring case, then the path's
// bytes. Text comparisons ignore case (full case folding), count accents and treat canonically
// equivalent forms as equal, in code-point order; they read a name that is not UTF-8 by its
// display form, and every result keeps the name's bytes.
struct InvestigationQueryEvaluator {
  // One starting point of a walk: a node and the path it is reported under.
  struct WalkEntry {
    IndexNode node;
    std::string path;
  };

  // Validates the query, resolves its scope below `root` (whose absolute path is `rootPath`),
  // walks every node below the scope's starting nodes once and keeps the best matches.
  // `isCancelled` is asked once before the scope is resolved, then before every
  // `cancellationCheckInterval`-th node (values below 1 count as 1); a cancelled run returns no
  // partial result. Ages are measured back from `referenceInstant`.
  static std::expected<InvestigationQueryResult, InvestigationQueryExecutionError> evaluate(
      const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp referenceInstant,
      std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled);
  // The same, its matches kept as nodes, with the nodes behind them and the folders that lead to
  // them. A scope of one starting node large enough is walked in shares of about `shareFiles`
  // files (by default a few for each core; IndexSubtreeSplit) on the compute executor's threads,
  // the caller's among them, with the same result; each share asks `isCancelled` at its own
  // interval, so it may be asked from several threads at once.
  struct MarkedResult {
    InvestigationNodeResult result;
    InvestigationMatchedNodes nodes;
  };
  static std::expected<MarkedResult, InvestigationQueryExecutionError> evaluateMarked(
      const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp referenceInstant,
      std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled,
      std::optional<std::int64_t> shareFiles = std::nullopt);

  // The node at `path`: the root itself for `rootPath`, else found by name below it (names
  // compared as bytes, no "." or ".." resolution). scopePathOutsideSnapshot when the path is not
  // strictly inside the root, scopePathNotFound when a component is missing.
  static std::expected<IndexNode, InvestigationQueryExecutionError> resolveScope(std::string_view path,
                                                                                 const IndexNode& root,
                                                                                 std::string_view rootPath);
  // The starting entries of a walk over `scope`. A selection drops repeated paths and paths
  // inside another selected path, and is ordered by depth, then by code points; its first path
  // that fails stops with that path's error.
  static std::expected<std::vector<WalkEntry>, InvestigationQueryExecutionError> scopeRoots(
      const InvestigationScope& scope, const IndexNode& root, std::string_view rootPath);

  // The node as a match reported under `path`, and the same without copying.
  static InvestigationMatch makeMatch(std::string_view path, IndexNodeView node);
  static InvestigationMatchView matchView(std::string_view path, IndexNodeView node);
  // The part of a match a walk can test without reading the node's name: kind, size and date
  // (name, extension and path left empty). addName completes all but the path.
  static InvestigationMatchView measuredView(IndexNodeView node);
  static void addName(InvestigationMatchView& match, IndexNodeView node);
  // The lower-cased text after the name's last ".", for files and symbolic links; nothing for a
  // directory, a name without a dot, a name whose only dot leads it, or one ending in a dot.
  static std::optional<std::string> fileExtension(IndexNodeView node);
  // The same text as the name spells it, viewed in the node's name (what a match's view holds).
  static std::optional<std::string_view> spelledExtension(IndexNodeView node);
  // A date as seconds since 1970.
  static double unixSeconds(Timestamp date);

  // Whether the match passes the filter or the predicate; ages count back from the reference.
  // A walk over many nodes prepares the filter once instead (InvestigationFilterMatcher).
  static bool filterMatches(const InvestigationFilter& filter, const InvestigationMatchView& match,
                            double referenceSeconds);
  static bool filterMatches(const InvestigationFilter& filter, const InvestigationMatchView& match,
                            Timestamp reference);
  static bool predicateMatches(const InvestigationPredicate& predicate, const InvestigationMatchView& match,
                               double referenceSeconds);

  // `first` against `second` by one field, ascending: less, equivalent or greater.
  static std::weak_ordering compare(const InvestigationMatchView& first, const InvestigationMatchView& second,
                                    InvestigationSortField field);
  // Whether `first` comes before `second` in result order under `sort`.
  static bool precedes(const InvestigationMatchView& first, const InvestigationMatchView& second,
                       std::span<const InvestigationSortDescriptor> sort);
};

}  // namespace quorrel
