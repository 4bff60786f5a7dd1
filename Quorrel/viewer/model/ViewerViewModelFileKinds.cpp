/*
 * Computes the file kind statistics of a folder and a paged, sorted, optionally filtered list of
 * the files of one selected kind. Both run through pipelines: a request submits a key, a Start
 * posts a background job, and the finish on the main queue publishes the outcome and completes the
 * key. Setters for scope, sort and filter store the choice and ask for the first page again, while
 * loading more appends behind the rows already held. A request for a different list empties the
 * old one at once; the same list over a newer tree keeps its rows until replaced.
 */
#include <exception>
#include <utility>

#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"
#include "Quorrel/viewer/model/CanonicalJson.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

using ConstituentOutcome =
    std::expected<std::pair<FileKindConstituentQueryResult, std::int64_t>, FileKindConstituentQueryExecutionError>;

InvestigationSortField sortFieldOf(FileKindConstituentSortChoice choice) {
  switch (choice) {
    case FileKindConstituentSortChoice::name: return InvestigationSortField::name;
    case FileKindConstituentSortChoice::path: return InvestigationSortField::path;
    case FileKindConstituentSortChoice::sizeBytes: return InvestigationSortField::sizeBytes;
    case FileKindConstituentSortChoice::modifiedAt: return InvestigationSortField::modifiedAt;
  }
  // Reached only for a value outside the enumerators, which then sorts by size.
  return InvestigationSortField::sizeBytes;
}

// The list's page, then, after a completed scan and an empty filtered page, how many files of the
// kind the scope holds without the filter (whether the kind is empty there at all).
ConstituentOutcome evaluateConstituents(const FileKindConstituentPipelineRequest& request, const std::string& rootPath,
                                        Timestamp now, const std::stop_token& stop) {
  const auto cancelled = [&stop] { return stop.stop_requested(); };
  const std::int64_t interval = ViewerViewModel::investigationCancellationInterval;
  auto page = FileKindConstituentQueryEvaluator::evaluate(request.query, request.snapshot, rootPath, now, interval,
                                                          cancelled);
  if (!page) {
    return std::unexpected(page.error());
  }
  std::int64_t unfiltered = 0;
  // Without a filter the first count already answers the question, so no second query is made. If
  // a filter leaves 0 of 40 files, `unfiltered` becomes 40 and the kind stays selected; 0 of 0
  // lets the finish clear it.
  if (request.key.reconcilesEmptySelection && page->totalCount == 0 && request.query.include) {
    FileKindConstituentQuery whole = request.query;
    whole.include.reset();
    whole.offset = 0;
    // Only the total is read from this second query, so one row is enough.
    whole.limit = 1;
    auto count = FileKindConstituentQueryEvaluator::evaluate(whole, request.snapshot, rootPath, now, interval,
                                                             cancelled);
    if (!count) {
      return std::unexpected(count.error());
    }
    unfiltered = count->totalCount;
  }
  // Catches a stop that came after the last check inside the evaluator, so a late page is not
  // published.
  if (stop.stop_requested()) {
    return std::unexpected(FileKindConstituentQueryExecutionError::cancelled());
  }
  return std::pair{std::move(*page), unfiltered};
}

}  // namespace

void ViewerViewModel::requestFileKindStats(const std::string& zoomedPath) {
  if (!snapshotRoot->has_value()) {
    return;
  }
  // The file list is refreshed along with the statistics after a completed scan. During a running
  // scan that happens only until a first result or failure is in, so the list is not reloaded with
  // every new tree.
  if (selectedFileKindCategory->has_value() &&
      (*scanState == ScanState::complete || !fileKindConstituentHasPublishedResult)) {
    requestFileKindConstituents(true);
  }
  FileKindStatsAggregationKey key{*rootPath, zoomedPath, *snapshotIndexVersion};
  const IndexNode node(findSubtreeNode(**snapshotRoot, *rootPath, zoomedPath));
  auto submission = fileKindStatsPipeline.submit(key, {key, node, zoomedPath}, false);
  if (const auto* start = std::get_if<decltype(fileKindStatsPipeline)::Start>(&submission)) {
    startFileKindStatsTask(start->entry.request);
  }
}

void ViewerViewModel::startFileKindStatsTask(const FileKindStatsAggregationRequest& request) {
  ViewerTask task;
  // The request is copied into the job, since the reference belongs to the caller's local
  // submission or completion.
  backgroundWork().post([&mainQueue = services_.mainQueue, model = weakRef(), token = task.token(), request] {
    std::vector<FileKindStatsRow> rows = computeFileKindStats(request.root, request.zoomedPath);
    // computeFileKindStats takes no token, so a cancelled job is noticed only here and posts
    // nothing.
    if (token.stop_requested()) {
      return;
    }
    mainQueue.post([model, key = request.key, rows = std::move(rows)]() mutable {
      if (auto live = model.lock()) {
        live->finishFileKindStats(key, std::move(rows));
      }
    });
  });
  fileKindStatsPipeline.attachTask(std::move(task), request.key);
}

void ViewerViewModel::finishFileKindStats(const FileKindStatsAggregationKey& key, std::vector<FileKindStatsRow> rows) {
  if (!fileKindStatsPipeline.isActive(key)) {
    return;
  }
  // A newer tree of the same folder is still worth showing while its own rows are computed.
  const std::optional<FileKindStatsAggregationKey>& requested = fileKindStatsPipeline.requestedKey();
  // Rows from version 7 are published when version 8 of the same folder is wanted; rows for
  // another folder are not.
  const bool publishes = requested && requested->rootPath == key.rootPath && requested->zoomedPath == key.zoomedPath;
  if (publishes) {
    fileKindStatsPipeline.recordCompletion(key);
    fileKindStats = std::move(rows);
    updateRetainedVisualizationDiagnostics();
  }
  // The key is completed whether or not its rows were published, so that a waiting request can
  // start.
  const auto completion = fileKindStatsPipeline.complete(key, publishes);
  if (const auto* start = std::get_if<decltype(fileKindStatsPipeline)::Start>(&completion)) {
    startFileKindStatsTask(start->entry.request);
  }
}

void ViewerViewModel::selectFileKindCategory(FileKindCategory category) {
  if (*selectedFileKindCategory == category) {
    return;
  }
  // Stored before the request, which reads the kind from this field.
  selectedFileKindCategory = category;
  requestFileKindConstituents(true);
}

// Builds the query from the model's current choices and submits it. With `resetPaging` the list
// starts over; without it the next page is asked for. Nothing happens without a snapshot or a
// selected kind, so the setters may call it at any time.
void ViewerViewModel::requestFileKindConstituents(bool resetPaging) {
  if (!snapshotRoot->has_value() || !selectedFileKindCategory->has_value()) {
    return;
  }
  FileKindConstituentQuery query;
  query.category = **selectedFileKindCategory;
  // A subtree scope takes the treemap's folder at this moment, so zooming elsewhere leads to a
  // different query on the next request.
  query.scope = *fileKindConstituentScope == FileKindConstituentScopeChoice::wholeScan
                    ? FileKindConstituentScope::wholeScan()
                    : FileKindConstituentScope::currentSubtree(*treemapZoomedPath);
  if (*fileKindConstituentUsesCurrentFilter) {
    query.include = *currentInvestigationFilter;
  }
  query.sort = {{sortFieldOf(*fileKindConstituentSort), *fileKindConstituentSortDirection}};
  // With 200 rows held the next page starts at offset 200; a reset starts at 0.
  query.offset = resetPaging ? 0 : static_cast<std::int64_t>(fileKindConstituentRows->size());
  // The same query at offset 0 identifies the list regardless of page: pages at 0 and 200 differ
  // in `canonical` but share `semantic`.
  FileKindConstituentQuery firstPage = query;
  firstPage.offset = 0;
  std::optional<std::vector<std::uint8_t>> canonical = canonicalJsonBytes(query.toJson());
  std::optional<std::vector<std::uint8_t>> semantic = canonicalJsonBytes(firstPage.toJson());
  // If either form cannot be encoded there is no key, so only the error is set, and the rows and
  // the pipeline stay as they were.
  if (!canonical || !semantic) {
    fileKindConstituentError = std::string(fileKindRequestUnpreparedText);
    return;
  }
  // The last member records whether the scan was complete at the time of the request; only then
  // may an empty result clear the selection.
  FileKindConstituentPipelineKey key{*rootPath, *snapshotIndexVersion, std::move(*canonical), std::move(*semantic),
                                     *scanState == ScanState::complete};
  const std::optional<FileKindConstituentPipelineKey>& requested = fileKindConstituentPipeline.requestedKey();
  // Decided before submit, which can replace the requested key this is compared with.
  const bool sameList = requested && requested->semanticQuery == key.semanticQuery;
  FileKindConstituentPipelineRequest request{key, **snapshotRoot, std::move(query), !resetPaging};
  // The predicate matches an active job for another list; a different page or tree version of the
  // same list does not match.
  auto submission = fileKindConstituentPipeline.submit(
      key, std::move(request), false, [&key](const decltype(fileKindConstituentPipeline)::Entry& active) {
        return active.key.semanticQuery != key.semanticQuery;
      });
  if (std::holds_alternative<decltype(fileKindConstituentPipeline)::Duplicate>(submission)) {
    return;
  }
  // A changed list is emptied at once so that old rows do not stand under the new choices. A
  // refresh of the same list keeps its rows until the new page arrives.
  if (resetPaging && !sameList) {
    fileKindConstituentRows = std::vector<InvestigationMatch>{};
    updateRetainedVisualizationDiagnostics();
    fileKindConstituentTotalCount = 0;
    fileKindConstituentTotalBytes = 0;
    fileKindConstituentHasMore = false;
    fileKindConstituentHasPublishedResult = false;
  }
  fileKindConstituentError = std::nullopt;
  fileKindConstituentIsLoading = true;
  if (const auto* start = std::get_if<decltype(fileKindConstituentPipeline)::Start>(&submission)) {
    startFileKindConstituentTask(start->entry.request);
  }
}

void ViewerViewModel::startFileKindConstituentTask(const FileKindConstituentPipelineRequest& request) {
  ViewerTask task;
  // Root path and date are read here, before the job is posted, so the background code does not
  // touch the model.
  backgroundWork().post([&mainQueue = services_.mainQueue, model = weakRef(), token = task.token(), request,
                         rootPath = *rootPath, now = services_.currentDate()] {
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
    // Posted after a cancellation too: the outcome then carries the cancelled code, and the finish
    // can still complete the key.
    mainQueue.post([model, request, outcome = std::move(outcome)]() mutable {
      if (auto live = model.lock()) {
        live->finishFileKindConstituents(request, std::move(outcome));
      }
    });
  });
  fileKindConstituentPipeline.attachTask(std::move(task), request.key);
}

// Publishes a page or an error for the active key, then moves the pipeline on. A cancelled outcome
// changes no rows and no error text.
void ViewerViewModel::finishFileKindConstituents(const FileKindConstituentPipelineRequest& request,
                                                 ConstituentOutcome outcome) {
  const FileKindConstituentPipelineKey& key = request.key;
  if (!fileKindConstituentPipeline.isActive(key)) {
    return;
  }
  bool published = false;
  if (outcome) {
    auto& [page, unfiltered] = *outcome;
    if (key.reconcilesEmptySelection && page.totalCount == 0 && unfiltered == 0) {
      // The completed scan holds no file of this kind in the scope: nothing to list.
      clearFileKindConstituents();
      // The key is not completed on this path, because the clear has already cancelled the
      // pipeline and ended the loading state.
      return;
    }
    fileKindConstituentPipeline.recordCompletion(key);
    fileKindConstituentHasPublishedResult = true;
    // The page belongs directly behind the rows counted when its offset was set; a first page or a
    // refresh replaces the list instead.
    if (request.appendsPage) {
      fileKindConstituentRows.modify([&page](std::vector<InvestigationMatch>& rows) {
        rows.insert(rows.end(), std::make_move_iterator(page.rows.begin()), std::make_move_iterator(page.rows.end()));
      });
    } else {
      fileKindConstituentRows = std::move(page.rows);
    }
    updateRetainedVisualizationDiagnostics();
    fileKindConstituentTotalCount = page.totalCount;
    fileKindConstituentTotalBytes = page.totalBytes;
    fileKindConstituentHasMore = page.hasMore;
    fileKindConstituentError = std::nullopt;
    published = true;
  } else if (outcome.error().code != FileKindConstituentQueryExecutionError::Code::cancelled) {
    fileKindConstituentError = outcome.error().message;
    // A failure counts as a result too, so requestFileKindStats does not repeat the request with
    // each new tree of a running scan. The pipeline is still told that nothing was published.
    fileKindConstituentHasPublishedResult = true;
  }
  const auto completion = fileKindConstituentPipeline.complete(key, published);
  if (const auto* start = std::get_if<decltype(fileKindConstituentPipeline)::Start>(&completion)) {
    // Loading stays true when another request starts; only Finished ends it.
    startFileKindConstituentTask(start->entry.request);
  } else if (std::holds_alternative<decltype(fileKindConstituentPipeline)::Finished>(completion)) {
    fileKindConstituentIsLoading = false;
  }
}

void ViewerViewModel::loadMoreFileKindConstituents() {
  // While a page is loading, the row count is not settled and the next offset would repeat the
  // pending one, so the call is ignored.
  if (selectedFileKindCategory->has_value() && *fileKindConstituentHasMore && !*fileKindConstituentIsLoading) {
    requestFileKindConstituents(false);
  }
}

void ViewerViewModel::retryFileKindConstituents() {
  if (!selectedFileKindCategory->has_value()) {
    return;
  }
  // Without this the unchanged key could be answered as a Duplicate and the retry would do
  // nothing.
  fileKindConstituentPipeline.forgetRequestedKey();
  // With rows already held the retry asks for the page behind them; with none it starts at the
  // first.
  requestFileKindConstituents(fileKindConstituentRows->empty());
}

// Cancels the work and drops the kind, rows, totals and error. The scope, sort and filter choices
// stay and apply to the next kind selected.
void ViewerViewModel::clearFileKindConstituents() {
  fileKindConstituentPipeline.cancel();
  selectedFileKindCategory = std::nullopt;
  fileKindConstituentRows = std::vector<InvestigationMatch>{};
  updateRetainedVisualizationDiagnostics();
  fileKindConstituentTotalCount = 0;
  fileKindConstituentTotalBytes = 0;
  fileKindConstituentHasMore = false;
  fileKindConstituentIsLoading = false;
  fileKindConstituentError = std::nullopt;
  fileKindConstituentHasPublishedResult = false;
}

void ViewerViewModel::setFileKindConstituentScope(FileKindConstituentScopeChoice scope) {
  if (scope != *fileKindConstituentScope) {
    fileKindConstituentScope = scope;
    requestFileKindConstituents(true);
  }
}

void ViewerViewModel::setFileKindConstituentSort(FileKindConstituentSortChoice sort) {
  // Choosing the current field again flips its direction. Switching to size gives descending, a
  // second choice of size ascending, and a switch to name starts ascending.
  if (sort == *fileKindConstituentSort) {
    fileKindConstituentSortDirection = *fileKindConstituentSortDirection == InvestigationSortDirection::ascending
                                           ? InvestigationSortDirection::descending
                                           : InvestigationSortDirection::ascending;
  } else {
    fileKindConstituentSort = sort;
    const bool largestOrNewestFirst =
        sort == FileKindConstituentSortChoice::sizeBytes || sort == FileKindConstituentSortChoice::modifiedAt;
    fileKindConstituentSortDirection =
        largestOrNewestFirst ? InvestigationSortDirection::descending : InvestigationSortDirection::ascending;
  }
  requestFileKindConstituents(true);
}

void ViewerViewModel::setFileKindConstituentSortDirection(InvestigationSortDirection direction) {
  if (direction != *fileKindConstituentSortDirection) {
    fileKindConstituentSortDirection = direction;
    requestFileKindConstituents(true);
  }
}

void ViewerViewModel::setFileKindConstituentUsesCurrentFilter(bool uses) {
  // The filter can be used only if there is one: asking for it without a filter stores false, and
  // if that was the value already, no request follows.
  const bool stored = uses && currentInvestigationFilter->has_value();
  if (stored != *fileKindConstituentUsesCurrentFilter) {
    fileKindConstituentUsesCurrentFilter = stored;
    requestFileKindConstituents(true);
  }
}

void ViewerViewModel::updateCurrentInvestigationFilter(const InvestigationFilter& filter,
                                                       InvestigationFilterMode mode) {
  // Excluding matches is expressed as the negated filter, so the list query needs only its
  // `include` field for both modes.
  InvestigationFilter effective =
      mode == InvestigationFilterMode::excludeMatches ? InvestigationFilter::negating(filter) : filter;
  const bool uses = mode != InvestigationFilterMode::highlightOnly;
  const bool usesChanged = uses != *fileKindConstituentUsesCurrentFilter;
  // Set before the filter, because setCurrentInvestigationFilter below may request the list, which
  // reads this flag. One request then covers both changes.
  fileKindConstituentUsesCurrentFilter = uses;
  // With the filter unchanged the setter would return early, so a changed flag has to trigger the
  // reload here.
  if (*currentInvestigationFilter == effective) {
    if (usesChanged && selectedFileKindCategory->has_value()) {
      requestFileKindConstituents(true);
    }
    return;
  }
  setCurrentInvestigationFilter(std::move(effective));
}

void ViewerViewModel::setCurrentInvestigationFilter(std::optional<InvestigationFilter> filter) {
  if (filter == *currentInvestigationFilter) {
    return;
  }
  const bool cleared = !filter;
  currentInvestigationFilter = std::move(filter);
  // With the filter gone the flag goes too, before the request below reads it.
  if (cleared) {
    fileKindConstituentUsesCurrentFilter = false;
  }
  // If the filter is not in use the query comes out as before, and the pipeline can answer it as a
  // Duplicate.
  if (selectedFileKindCategory->has_value()) {
    requestFileKindConstituents(true);
  }
}

}  // namespace quorrel
