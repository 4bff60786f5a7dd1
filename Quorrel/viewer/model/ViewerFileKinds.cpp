/*
 * Counts a zoomed folder's files by kind and pages through the files of one selected kind,
 * publishing both through observable fields. The counts and the list have a pipeline each, and
 * both take the same path: a request builds a key from the shown tree, the pipeline may answer
 * with a start, a background task computes from copied inputs, and a reply brings the result back
 * to a finish method. That method checks that its key is still the active one, publishes,
 * completes the run and starts the next request if the pipeline hands one over. Setters for scope,
 * sort and filter store the choice first and then ask for the list again from its first page.
 */
#include "Quorrel/viewer/model/ViewerFileKinds.h"

#include <exception>
#include <utility>

#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"
#include "Quorrel/viewer/model/CanonicalJson.h"
#include "Quorrel/viewer/model/ViewerPaths.h"

namespace quorrel {
namespace {

using ConstituentOutcome =
    std::expected<std::pair<FileKindConstituentQueryResult, std::int64_t>, FileKindConstituentQueryExecutionError>;

// The return after the switch covers a value outside the enumerators, which sorts by size.
InvestigationSortField sortFieldOf(FileKindConstituentSortChoice choice) {
  switch (choice) {
    case FileKindConstituentSortChoice::name: return InvestigationSortField::name;
    case FileKindConstituentSortChoice::path: return InvestigationSortField::path;
    case FileKindConstituentSortChoice::sizeBytes: return InvestigationSortField::sizeBytes;
    case FileKindConstituentSortChoice::modifiedAt: return InvestigationSortField::modifiedAt;
  }
  return InvestigationSortField::sizeBytes;
}

// The list's page, then, after a completed scan and an empty filtered page, how many files of the
// kind the scope holds without the filter (whether the kind is empty there at all).
ConstituentOutcome evaluateConstituents(const FileKindConstituentPipelineRequest& request, const std::string& rootPath,
                                        Timestamp now, const std::stop_token& stop) {
  // Both evaluations below share this stop check, the interval and `now`, so a stop request
  // reaches the second count as well.
  const auto cancelled = [&stop] { return stop.stop_requested(); };
  const std::int64_t interval = investigationCancellationInterval;
  auto page =
      FileKindConstituentQueryEvaluator::evaluate(request.query, request.snapshot, rootPath, now, interval, cancelled);
  if (!page) {
    return std::unexpected(page.error());
  }
  // Stays 0 when the query has no filter: an empty page then already proves that the scope holds
  // no file of the kind.
  std::int64_t unfiltered = 0;
  if (request.key.reconcilesEmptySelection && page->totalCount == 0 && request.query.include) {
    FileKindConstituentQuery whole = request.query;
    whole.include.reset();
    whole.offset = 0;
    // Just the total is read from this result, so one row is enough. The offset goes back to 0 so
    // that the count does not depend on the page that was asked for.
    whole.limit = 1;
    auto count =
        FileKindConstituentQueryEvaluator::evaluate(whole, request.snapshot, rootPath, now, interval, cancelled);
    if (!count) {
      return std::unexpected(count.error());
    }
    unfiltered = count->totalCount;
  }
  // A stop that arrives after the last evaluation still turns the finished result into a
  // cancellation.
  if (stop.stop_requested()) {
    return std::unexpected(FileKindConstituentQueryExecutionError::cancelled());
  }
  return std::pair{std::move(*page), unfiltered};
}

}  // namespace

// `replies_` is built from `context_.mainQueue`, so the class must declare `context_` before
// `replies_`: members are initialized in declaration order, whatever the order of this list.
ViewerFileKinds::ViewerFileKinds(ObjectWillChange& willChange, Context context)
    : selectedFileKindCategory(willChange, std::nullopt),
      fileKindConstituentScope(willChange, FileKindConstituentScopeChoice::currentZoom),
      fileKindConstituentSort(willChange, FileKindConstituentSortChoice::sizeBytes),
      fileKindConstituentSortDirection(willChange, InvestigationSortDirection::descending),
      fileKindConstituentUsesCurrentFilter(willChange, false),
      currentInvestigationFilter(willChange, std::nullopt),
      fileKindStats(willChange, std::nullopt),
      fileKindConstituentRows(willChange, {}),
      fileKindConstituentTotalCount(willChange, 0),
      fileKindConstituentTotalBytes(willChange, 0),
      fileKindConstituentHasMore(willChange, false),
      fileKindConstituentIsLoading(willChange, false),
      fileKindConstituentError(willChange, std::nullopt),
      context_(std::move(context)),
      replies_(context_.mainQueue, *this) {}

// Ends both pipelines and drops their results. The selected kind goes too, through
// clearFileKindConstituents, while the scope, sort and filter choices stay.
void ViewerFileKinds::stop() {
  fileKindStatsPipeline_.cancel();
  fileKindStats.set(std::nullopt);
  context_.retainedDataDidChange();
  clearFileKindConstituents();
}

// Sets just the fields that are given; the others keep their values. The pipelines and the
// published-result flag are not touched, so no request follows from it.
void ViewerFileKinds::showForTesting(ShownForTesting shown) {
  const auto store = [](auto& field, auto& value) {
    if (value) {
      field.set(std::move(*value));
    }
  };
  store(fileKindStats, shown.stats);
  store(fileKindConstituentRows, shown.rows);
  store(fileKindConstituentTotalCount, shown.totalCount);
  store(fileKindConstituentTotalBytes, shown.totalBytes);
  store(fileKindConstituentHasMore, shown.hasMore);
  store(fileKindConstituentIsLoading, shown.isLoading);
  store(fileKindConstituentError, shown.error);
}

void ViewerFileKinds::requestFileKindStats(const std::string& zoomedPath) {
  const ViewerShownTree tree = context_.shownTree();
  if (!tree.root) {
    return;
  }
  // While a scan runs, new trees keep arriving, and the list is asked for again only until it has
  // a first result or error. After that it stays put, with any further pages the user loaded,
  // until the completed scan's tree refreshes it from the first page.
  if (selectedFileKindCategory->has_value() && (tree.scanComplete || !fileKindConstituentHasPublishedResult_)) {
    requestFileKindConstituents(true);
  }
  const std::string rootPath(tree.rootPath);
  // The tree version is part of the key, so the same folder in a newer tree is a new request.
  FileKindStatsAggregationKey key{rootPath, zoomedPath, tree.version};
  const IndexNode node(findSubtreeNode(*tree.root, rootPath, zoomedPath));
  auto submission = fileKindStatsPipeline_.submit(key, {key, node, zoomedPath}, false);
  if (const auto* start = std::get_if<decltype(fileKindStatsPipeline_)::Start>(&submission)) {
    startFileKindStatsTask(start->entry.request);
  }
}

void ViewerFileKinds::startFileKindStatsTask(const FileKindStatsAggregationRequest& request) {
  ViewerTask task;
  // The closure owns copies of the request and the token and does not capture `this`; the object
  // arrives as the reply's argument. The token has to be taken before the task is moved into the
  // pipeline below.
  context_.backgroundWork.post([reply = replies_.reply(), token = task.token(), request] {
    std::vector<FileKindStatsRow> rows = computeFileKindStats(request.root, request.zoomedPath);
    // A stopped count sends no reply, so finishFileKindStats does not run for it.
    if (token.stop_requested()) {
      return;
    }
    reply([key = request.key, rows = std::move(rows)](ViewerFileKinds& kinds) mutable {
      kinds.finishFileKindStats(key, std::move(rows));
    });
  });
  fileKindStatsPipeline_.attachTask(std::move(task), request.key);
}

void ViewerFileKinds::finishFileKindStats(const FileKindStatsAggregationKey& key, std::vector<FileKindStatsRow> rows) {
  if (!fileKindStatsPipeline_.isActive(key)) {
    return;
  }
  // A newer tree of the same folder is still worth showing while its own rows are computed.
  const std::optional<FileKindStatsAggregationKey>& requested = fileKindStatsPipeline_.requestedKey();
  // The version is left out of this comparison. Rows counted from version 7 are shown even if
  // version 8 is already requested for the same folder, but rows for /a are dropped once /a/b has
  // been requested.
  const bool publishes = requested && requested->rootPath == key.rootPath && requested->zoomedPath == key.zoomedPath;
  if (publishes) {
    fileKindStatsPipeline_.recordCompletion(key);
    fileKindStats.set(std::move(rows));
    context_.retainedDataDidChange();
  }
  // Runs for dropped rows too, since this call is what hands over the next request to start.
  const auto completion = fileKindStatsPipeline_.complete(key, publishes);
  if (const auto* start = std::get_if<decltype(fileKindStatsPipeline_)::Start>(&completion)) {
    startFileKindStatsTask(start->entry.request);
  }
}

void ViewerFileKinds::selectFileKindCategory(FileKindCategory category) {
  if (*selectedFileKindCategory == category) {
    return;
  }
  selectedFileKindCategory.set(category);
  requestFileKindConstituents(true);
}

// With `resetPaging` the first page is requested; without it, the page after the rows already
// shown. Does nothing without a tree or a selected kind, so setters may call it freely.
void ViewerFileKinds::requestFileKindConstituents(bool resetPaging) {
  const ViewerShownTree tree = context_.shownTree();
  if (!tree.root || !selectedFileKindCategory->has_value()) {
    return;
  }
  FileKindConstituentQuery query;
  query.category = **selectedFileKindCategory;
  query.scope = *fileKindConstituentScope == FileKindConstituentScopeChoice::wholeScan
                    ? FileKindConstituentScope::wholeScan()
                    : FileKindConstituentScope::currentSubtree(context_.zoomedPath());
  if (*fileKindConstituentUsesCurrentFilter) {
    query.include = *currentInvestigationFilter;
  }
  query.sort = {{sortFieldOf(*fileKindConstituentSort), *fileKindConstituentSortDirection}};
  // With 200 rows shown, the next page starts at offset 200.
  query.offset = resetPaging ? 0 : static_cast<std::int64_t>(fileKindConstituentRows->size());
  // The same query at offset 0 identifies the list whatever the page: requests at offsets 0 and
  // 200 differ in their canonical bytes but share the semantic ones.
  FileKindConstituentQuery firstPage = query;
  firstPage.offset = 0;
  std::optional<std::vector<std::uint8_t>> canonical = canonicalJsonBytes(query.toJson());
  std::optional<std::vector<std::uint8_t>> semantic = canonicalJsonBytes(firstPage.toJson());
  // Nothing has been submitted yet, so the rows shown and a run in progress are left as they are.
  if (!canonical || !semantic) {
    fileKindConstituentError.set(std::string(fileKindRequestUnpreparedText));
    return;
  }
  FileKindConstituentPipelineKey key{std::string(tree.rootPath), tree.version, std::move(*canonical),
                                     std::move(*semantic), tree.scanComplete};
  const std::optional<FileKindConstituentPipelineKey>& requested = fileKindConstituentPipeline_.requestedKey();
  // Worked out before submit, which may change the requested key that `requested` refers to. Just
  // the query is compared, so a newer tree version still counts as the same list.
  const bool sameList = requested && requested->semanticQuery == key.semanticQuery;
  FileKindConstituentPipelineRequest request{key, *tree.root, std::move(query), !resetPaging};
  auto submission = fileKindConstituentPipeline_.submit(
      key, std::move(request), false, [&key](const decltype(fileKindConstituentPipeline_)::Entry& active) {
        // True when the active run lists something else, such as another kind, sort or filter;
        // false for a further page or a newer tree of the same list.
        return active.key.semanticQuery != key.semanticQuery;
      });
  if (std::holds_alternative<decltype(fileKindConstituentPipeline_)::Duplicate>(submission)) {
    return;
  }
  // Rows of another list must not stand under the new choice. A refresh of the same list keeps its
  // old rows on show until the new ones replace them.
  if (resetPaging && !sameList) {
    clearFileKindConstituentRows();
  }
  fileKindConstituentError.set(std::nullopt);
  // Set even when the pipeline does not start the request right away. It goes off when the
  // pipeline reports that it has finished, or when the list is cleared.
  fileKindConstituentIsLoading.set(true);
  if (const auto* start = std::get_if<decltype(fileKindConstituentPipeline_)::Start>(&submission)) {
    startFileKindConstituentTask(start->entry.request);
  }
}

void ViewerFileKinds::startFileKindConstituentTask(const FileKindConstituentPipelineRequest& request) {
  ViewerTask task;
  // The date is read here, not in the background, so the worker never touches `context_` and both
  // evaluations use one moment.
  context_.backgroundWork.post([reply = replies_.reply(), token = task.token(), request,
                                rootPath = request.key.rootPath, now = context_.currentDate()] {
    ConstituentOutcome outcome = std::unexpected(FileKindConstituentQueryExecutionError{});
    try {
      outcome = evaluateConstituents(request, rootPath, now, token);
    } catch (const std::exception&) {
      // Whatever else stops the evaluation (running out of memory on a huge tree) is told in
      // general words, and the pipeline goes on.
      FileKindConstituentQueryExecutionError failure;
      failure.message = fileKindListFailedText;
      outcome = std::unexpected(std::move(failure));
    }
    reply([request, outcome = std::move(outcome)](ViewerFileKinds& kinds) mutable {
      kinds.finishFileKindConstituents(request, std::move(outcome));
    });
  });
  fileKindConstituentPipeline_.attachTask(std::move(task), request.key);
}

void ViewerFileKinds::finishFileKindConstituents(const FileKindConstituentPipelineRequest& request,
                                                 ConstituentOutcome outcome) {
  const FileKindConstituentPipelineKey& key = request.key;
  if (!fileKindConstituentPipeline_.isActive(key)) {
    return;
  }
  bool published = false;
  if (outcome) {
    auto& [page, unfiltered] = *outcome;
    // With a filter that hides all 12 files of the kind, the page total is 0 but `unfiltered` is
    // 12, so an empty list is published and the kind stays selected. With 0 and 0 after a
    // completed scan, the selection itself is cleared. That also cancels the pipeline, which is
    // why this path returns without completing the run.
    if (key.reconcilesEmptySelection && page.totalCount == 0 && unfiltered == 0) {
      // The completed scan holds no file of this kind in the scope: nothing to list.
      clearFileKindConstituents();
      return;
    }
    fileKindConstituentPipeline_.recordCompletion(key);
    fileKindConstituentHasPublishedResult_ = true;
    // A further page goes behind the rows shown, while a first page replaces them, which is how a
    // refresh swaps old rows for new.
    if (request.appendsPage) {
      fileKindConstituentRows.modify([&page](std::vector<InvestigationMatch>& rows) {
        rows.insert(rows.end(), std::make_move_iterator(page.rows.begin()), std::make_move_iterator(page.rows.end()));
      });
    } else {
      fileKindConstituentRows.set(std::move(page.rows));
    }
    context_.retainedDataDidChange();
    fileKindConstituentTotalCount.set(page.totalCount);
    fileKindConstituentTotalBytes.set(page.totalBytes);
    fileKindConstituentHasMore.set(page.hasMore);
    fileKindConstituentError.set(std::nullopt);
    published = true;
  } else if (outcome.error().code != FileKindConstituentQueryExecutionError::Code::cancelled) {
    // The rows already shown stay beside the message. Setting the flag keeps a running scan from
    // repeating the failed request with each new tree. A cancelled run changes neither.
    fileKindConstituentError.set(outcome.error().message);
    fileKindConstituentHasPublishedResult_ = true;
  }
  const auto completion = fileKindConstituentPipeline_.complete(key, published);
  // If another request follows, the loading flag stays on across both runs.
  if (const auto* start = std::get_if<decltype(fileKindConstituentPipeline_)::Start>(&completion)) {
    startFileKindConstituentTask(start->entry.request);
  } else if (std::holds_alternative<decltype(fileKindConstituentPipeline_)::Finished>(completion)) {
    fileKindConstituentIsLoading.set(false);
  }
}

void ViewerFileKinds::loadMoreFileKindConstituents() {
  // The loading check matters because the offset comes from the row count: a second request before
  // the first page arrived would ask for the same rows again.
  if (selectedFileKindCategory->has_value() && *fileKindConstituentHasMore && !*fileKindConstituentIsLoading) {
    requestFileKindConstituents(false);
  }
}

// Forgetting the requested key lets an unchanged query be submitted again. With no rows shown the
// first page is requested, otherwise the page after them.
void ViewerFileKinds::retryFileKindConstituents() {
  if (!selectedFileKindCategory->has_value()) {
    return;
  }
  fileKindConstituentPipeline_.forgetRequestedKey();
  requestFileKindConstituents(fileKindConstituentRows->empty());
}

void ViewerFileKinds::clearFileKindConstituents() {
  // Cancelled first, so that a late reply no longer finds its key active and cannot refill the
  // cleared list.
  fileKindConstituentPipeline_.cancel();
  selectedFileKindCategory.set(std::nullopt);
  clearFileKindConstituentRows();
  fileKindConstituentIsLoading.set(false);
  fileKindConstituentError.set(std::nullopt);
}

// Leaves the selected kind, the loading flag and the error to the caller. Resetting the
// published-result flag lets requestFileKindStats ask for the list again while a scan is still
// running.
void ViewerFileKinds::clearFileKindConstituentRows() {
  fileKindConstituentRows.set({});
  context_.retainedDataDidChange();
  fileKindConstituentTotalCount.set(0);
  fileKindConstituentTotalBytes.set(0);
  fileKindConstituentHasMore.set(false);
  fileKindConstituentHasPublishedResult_ = false;
}

void ViewerFileKinds::setFileKindConstituentScope(FileKindConstituentScopeChoice scope) {
  if (scope != *fileKindConstituentScope) {
    fileKindConstituentScope.set(scope);
    requestFileKindConstituents(true);
  }
}

// Choosing the current sort again flips its direction; a new one starts in its own. From size
// descending, choosing size gives ascending, then name gives ascending, then modification date
// gives descending.
void ViewerFileKinds::setFileKindConstituentSort(FileKindConstituentSortChoice sort) {
  if (sort == *fileKindConstituentSort) {
    fileKindConstituentSortDirection.set(*fileKindConstituentSortDirection == InvestigationSortDirection::ascending
                                             ? InvestigationSortDirection::descending
                                             : InvestigationSortDirection::ascending);
  } else {
    fileKindConstituentSort.set(sort);
    const bool largestOrNewestFirst =
        sort == FileKindConstituentSortChoice::sizeBytes || sort == FileKindConstituentSortChoice::modifiedAt;
    fileKindConstituentSortDirection.set(largestOrNewestFirst ? InvestigationSortDirection::descending
                                                              : InvestigationSortDirection::ascending);
  }
  requestFileKindConstituents(true);
}

void ViewerFileKinds::setFileKindConstituentSortDirection(InvestigationSortDirection direction) {
  if (direction != *fileKindConstituentSortDirection) {
    fileKindConstituentSortDirection.set(direction);
    requestFileKindConstituents(true);
  }
}

void ViewerFileKinds::setFileKindConstituentUsesCurrentFilter(bool uses) {
  // Without a filter to apply, a request to use it is stored as false, so the flag does not claim
  // a filter that is absent.
  const bool stored = uses && currentInvestigationFilter->has_value();
  if (stored != *fileKindConstituentUsesCurrentFilter) {
    fileKindConstituentUsesCurrentFilter.set(stored);
    requestFileKindConstituents(true);
  }
}

void ViewerFileKinds::updateCurrentInvestigationFilter(const InvestigationFilter& filter,
                                                       InvestigationFilterMode mode) {
  // The query can only include matches, so an excluding filter is negated here and stored as the
  // files to keep.
  InvestigationFilter effective =
      mode == InvestigationFilterMode::excludeMatches ? InvestigationFilter::negating(filter) : filter;
  // A filter that merely highlights is still remembered, but the list is not narrowed by it.
  const bool uses = mode != InvestigationFilterMode::highlightOnly;
  const bool usesChanged = uses != *fileKindConstituentUsesCurrentFilter;
  // Set before the filter, because setCurrentInvestigationFilter may send the request at once and
  // the query reads this flag.
  fileKindConstituentUsesCurrentFilter.set(uses);
  // setCurrentInvestigationFilter returns early for an equal filter, so a change of mode alone,
  // such as from narrowing to highlighting, has to request the list here.
  if (*currentInvestigationFilter == effective) {
    if (usesChanged && selectedFileKindCategory->has_value()) {
      requestFileKindConstituents(true);
    }
    return;
  }
  setCurrentInvestigationFilter(std::move(effective));
}

void ViewerFileKinds::setCurrentInvestigationFilter(std::optional<InvestigationFilter> filter) {
  if (filter == *currentInvestigationFilter) {
    return;
  }
  // Noted before the move below, and the flag is turned off before the request, so the new query
  // is built without a filter.
  const bool cleared = !filter;
  currentInvestigationFilter.set(std::move(filter));
  if (cleared) {
    fileKindConstituentUsesCurrentFilter.set(false);
  }
  if (selectedFileKindCategory->has_value()) {
    requestFileKindConstituents(true);
  }
}

}  // namespace quorrel
