/*
 * Turns a search filter into a validated query, evaluates it against the shown tree off the main
 * queue, and publishes the matched and context paths that decide which paths are visible. Quick,
 * saved, recent, drafted and ready-made filters all pass through applyInvestigationFilter. From
 * there requestInvestigationQuery submits to the pipeline, startInvestigationTask evaluates, and
 * finishInvestigationRequest publishes and starts the request waiting behind. The applied query
 * outlives a scan restart, so refreshInvestigationQuery can run it again on newer trees. The saved
 * and recent lists mirror the store and change through its subscriptions.
 */
#include "Quorrel/viewer/model/ViewerInvestigation.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Quorrel/search/SearchFilterPanel.h"
#include "Quorrel/viewer/model/CanonicalJson.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {
namespace {

// The query of an applied filter: the whole scan, as many matches as a search may show.
InvestigationQuery investigationQueryFor(const InvestigationFilter& filter,
                                         std::vector<InvestigationSortDescriptor> sort) {
  InvestigationQuery query;
  query.include = filter;
  query.sort = std::move(sort);
  query.maximumResults = InvestigationQuery::kMaximumResultsLimit;
  return query;
}

// What an evaluation hands back to the main queue: the result with its path sets, or the error.
struct InvestigationOutcome {
  std::expected<InvestigationNodeResult, InvestigationQueryExecutionError> result;
  InvestigationContextPaths paths;
};

// An empty set instead of a null pointer, so readers can dereference the published sets without a
// check.
std::shared_ptr<const InvestigationPathSet> noPaths() {
  return std::make_shared<const InvestigationPathSet>();
}

}  // namespace

ViewerInvestigation::ViewerInvestigation(ObjectWillChange& willChange, Context context)
    : investigationMode(willChange, InvestigationFilterMode::highlightOnly),
      investigationQuery(willChange, std::nullopt),
      investigationDraft(willChange, {}),
      investigationResult(willChange, std::nullopt),
      investigationMatchedPaths(willChange, noPaths()),
      investigationContextPaths(willChange, noPaths()),
      investigationIsLoading(willChange, false),
      investigationError(willChange, std::nullopt),
      investigationPresentationRevision(willChange, 0),
      investigationLibraryError(willChange, std::nullopt),
      savedInvestigationFilters(willChange, context.store ? context.store->savedFilters.get()
                                                          : std::vector<SavedInvestigationFilter>{}),
      recentInvestigationSearches(willChange, context.store ? context.store->recentSearches.get()
                                                            : std::vector<RecentInvestigationSearch>{}),
      context_(std::move(context)),
      replies_(context_.mainQueue, *this) {
  // Done in the body, when the members the observers write to have been constructed.
  installLibraryObservers();
}

// Saving, renaming, deleting and recording do not set the published lists themselves; their
// changes come back through these subscriptions.
void ViewerInvestigation::installLibraryObservers() {
  if (!context_.store) {
    return;
  }
  // The tokens go with this part, and the store tells its changes on the main queue.
  libraryObservations_.push_back(
      context_.store->savedFilters.subscribe([this](const std::vector<SavedInvestigationFilter>& filters) {
        // An equal list is not published again, which spares the views a needless update.
        if (filters != *savedInvestigationFilters) {
          savedInvestigationFilters.set(filters);
        }
      }));
  libraryObservations_.push_back(
      context_.store->recentSearches.subscribe([this](const std::vector<RecentInvestigationSearch>& searches) {
        if (searches != *recentInvestigationSearches) {
          recentInvestigationSearches.set(searches);
        }
      }));
}

std::vector<InvestigationSortDescriptor> ViewerInvestigation::defaultInvestigationSort() {
  return SearchFilterPanel::defaultSort();
}

// Advanced after a change of mode or of the matched paths, so a holder of an older presentation
// state can tell that it is out of date.
void ViewerInvestigation::advancePresentationRevision() {
  investigationPresentationRevision.set(*investigationPresentationRevision + 1);
}

void ViewerInvestigation::applyInvestigationFilter(const InvestigationFilter& filter, InvestigationFilterMode mode,
                                                   bool rebuildsDraft, bool recordsRecentSearch,
                                                   std::vector<InvestigationSortDescriptor> sort) {
  investigationLibraryError.set(std::nullopt);
  InvestigationQuery query = investigationQueryFor(filter, std::move(sort));
  // Checked before the filter takes effect: a rejected query shows its first problem, while the
  // earlier query, draft and results stay in force.
  if (const auto problems = query.validationErrors(); !problems.empty()) {
    investigationError.set(problems.front().message);
    return;
  }
  // Held back until the end, where the later message wins: if the editor cannot display the filter
  // and recording it fails too, the recording's message is shown.
  std::optional<std::string> note;
  if (rebuildsDraft) {
    std::optional<InvestigationFilterDraft> draft = InvestigationFilterDraft::fromFilter(filter);
    if (!draft) {
      note = std::string(investigationEditorCannotDisplayText);
    }
    // A filter the editor cannot express is still applied; the editor then starts from an empty
    // draft instead of showing a wrong one.
    investigationDraft.set(draft.value_or(InvestigationFilterDraft{}));
  }
  // Only a changed mode counts here. For a changed query, requestInvestigationQuery advances the
  // revision itself when it empties the old results.
  if (mode != *investigationMode) {
    investigationMode.set(mode);
    advancePresentationRevision();
  }
  // Stored before the request, so that a query asked for while there is no tree yet can be
  // submitted by a later refresh.
  investigationQuery.set(query);
  investigationError.set(std::nullopt);
  context_.filterApplied(filter, mode);
  requestInvestigationQuery(query);
  if (recordsRecentSearch && context_.store) {
    if (auto recorded = context_.store->recordRecentSearch(filter, mode); !recorded) {
      note = recorded.error().message;
    }
  }
  investigationLibraryError.set(std::move(note));
}

void ViewerInvestigation::applyInvestigationQuickFilter(const InvestigationQuickFilter& quickFilter) {
  applyInvestigationFilter(quickFilter.filter, InvestigationFilterMode::includeMatches, true, true, quickFilter.sort);
}

// Runs with the default sort, unlike a quick filter, which brings its own.
void ViewerInvestigation::applySavedInvestigationFilter(const SavedInvestigationFilter& saved) {
  applyInvestigationFilter(saved.filter, saved.mode, true, true, defaultInvestigationSort());
}

void ViewerInvestigation::applyRecentInvestigationSearch(const RecentInvestigationSearch& recent) {
  applyInvestigationFilter(recent.filter, recent.mode, true, true, defaultInvestigationSort());
}

void ViewerInvestigation::applyInvestigationDraft(InvestigationFilterMode mode) {
  // Three outcomes: an error to show, no filter at all because the draft asks for nothing, or a
  // filter to apply.
  auto made = investigationDraft->makeFilter();
  if (!made) {
    investigationError.set(made.error().message);
    return;
  }
  if (!*made) {
    // An empty draft takes the filter away but leaves the draft itself alone, since it is what the
    // user is editing.
    clearInvestigationFilter(false);
    return;
  }
  // The draft is not rebuilt, because the filter was just made from it.
  applyInvestigationFilter(**made, mode, false, true, defaultInvestigationSort());
}

bool ViewerInvestigation::showLargeOldFiles(std::int64_t minimumBytes, double notModifiedForDays) {
  return applyReadyMadeSearch(largeOldFilesSearch(minimumBytes, notModifiedForDays));
}

bool ViewerInvestigation::showRecentlyModifiedFiles(double withinDays) {
  return applyReadyMadeSearch(recentlyModifiedFilesSearch(withinDays));
}

bool ViewerInvestigation::showFilesInAgeSizeBins(const std::optional<FileAgeBinDefinition>& age,
                                                 const std::optional<FileSizeBinDefinition>& size) {
  return applyReadyMadeSearch(ageSizeBinSearch(age, size));
}

// True means a search was handed on, not that it found anything. False means none could be made
// from the given values, and the current filter stays.
bool ViewerInvestigation::applyReadyMadeSearch(std::optional<ViewerReadyMadeSearch> search) {
  if (!search) {
    return false;
  }
  // When the owner knows the named preset, its filter and sort replace the ready-made ones as a
  // whole; otherwise the search runs as it was built.
  if (search->presetID && context_.quickFilter) {
    if (std::optional<ViewerReadyMadeSearch> preset = context_.quickFilter(*search->presetID)) {
      search = std::move(preset);
    }
  }
  applyInvestigationFilter(search->filter, InvestigationFilterMode::includeMatches, true, true,
                           std::move(search->sort));
  return true;
}

void ViewerInvestigation::clearInvestigationFilter(bool resetDraft) {
  // Worked out before the clearing, which empties everything looked at here. Clearing when nothing
  // was applied or shown leaves the revision alone, though the owner is still told.
  const bool shown = investigationQuery->has_value() || investigationResult->has_value() ||
                     !(*investigationMatchedPaths)->empty() || !(*investigationContextPaths)->empty();
  clearInvestigationResults();
  if (resetDraft) {
    investigationDraft.set(InvestigationFilterDraft{});
  }
  context_.filterCleared();
  if (shown) {
    advancePresentationRevision();
  }
}

void ViewerInvestigation::clearInvestigationResults() {
  // Cancelled first, so that an answer already on its way no longer finds its key active and
  // cannot bring the old matches back.
  investigationPipeline_.cancel();
  investigationQuery.set(std::nullopt);
  investigationResult.set(std::nullopt);
  context_.retainedDataDidChange();
  investigationMatchedPaths.set(noPaths());
  context_.retainedDataDidChange();
  investigationContextPaths.set(noPaths());
  context_.retainedDataDidChange();
  investigationIsLoading.set(false);
  investigationError.set(std::nullopt);
  investigationHasPublishedResult_ = false;
}

// The query and the matches on show are kept; only the search under way ends. Lowering the
// published flag lets the next refresh search the new scan's tree before that scan is complete.
void ViewerInvestigation::scanDidRestart() {
  if (investigationQuery->has_value()) {
    investigationPipeline_.cancel();
    investigationIsLoading.set(false);
    investigationHasPublishedResult_ = false;
  }
}

void ViewerInvestigation::setInvestigationMode(InvestigationFilterMode mode) {
  if (mode == *investigationMode) {
    return;
  }
  // No new search is needed: the matched paths stay the same, and only the way
  // isVisibleUnderInvestigation reads them changes.
  investigationMode.set(mode);
  advancePresentationRevision();
  if (investigationQuery->has_value() && (*investigationQuery)->include) {
    context_.filterApplied(*(*investigationQuery)->include, mode);
  }
}

// Saves the filter last applied, not the draft being edited, together with the current mode.
std::optional<SavedInvestigationFilter> ViewerInvestigation::saveInvestigationFilter(std::string_view name) {
  investigationLibraryError.set(std::nullopt);
  if (!investigationQuery->has_value() || !(*investigationQuery)->include) {
    investigationLibraryError.set(std::string(investigationApplyBeforeSavingText));
    return std::nullopt;
  }
  const InvestigationFilter& filter = *(*investigationQuery)->include;
  // Applying a saved filter rebuilds the draft from it, so one the editor cannot express is
  // refused here.
  if (!InvestigationFilterDraft::fromFilter(filter)) {
    investigationLibraryError.set(std::string(investigationEditorCannotSaveText));
    return std::nullopt;
  }
  if (!context_.store) {
    return std::nullopt;
  }
  auto saved = context_.store->saveFilter(name, filter, *investigationMode);
  if (!saved) {
    investigationLibraryError.set(saved.error().message);
    return std::nullopt;
  }
  return *saved;
}

std::optional<SavedInvestigationFilter> ViewerInvestigation::renameSavedInvestigationFilter(const Uuid& id,
                                                                                            std::string_view name) {
  investigationLibraryError.set(std::nullopt);
  const auto& store = context_.store;
  // Looked up first, so a missing store and an unknown ID give the same message; other failures
  // carry the store's own.
  if (!store || std::ranges::find(*store->savedFilters, id, &SavedInvestigationFilter::id) ==
                    store->savedFilters->end()) {
    investigationLibraryError.set(std::string(investigationSavedFilterMissingText));
    return std::nullopt;
  }
  auto renamed = store->renameFilter(id, name);
  if (!renamed) {
    investigationLibraryError.set(renamed.error().message);
    return std::nullopt;
  }
  return *renamed;
}

void ViewerInvestigation::deleteSavedInvestigationFilter(const Uuid& id) {
  investigationLibraryError.set(std::nullopt);
  if (!context_.store) {
    return;
  }
  if (auto deleted = context_.store->deleteFilter(id); !deleted) {
    investigationLibraryError.set(deleted.error().message);
  }
}

void ViewerInvestigation::clearRecentInvestigationSearches() {
  investigationLibraryError.set(std::nullopt);
  if (!context_.store) {
    return;
  }
  if (auto cleared = context_.store->clearRecentSearches(); !cleared) {
    investigationLibraryError.set(cleared.error().message);
  }
}

void ViewerInvestigation::requestInvestigationQuery(const InvestigationQuery& query) {
  const ViewerShownTree tree = context_.shownTree();
  // Shown as loading although nothing was submitted; the search starts when
  // refreshInvestigationQuery runs with a tree.
  if (!tree.root) {
    investigationIsLoading.set(true);
    return;
  }
  // The canonical bytes stand for the query in the key, so two requests are compared by content
  // and not by object.
  std::optional<std::vector<std::uint8_t>> canonical = canonicalJsonBytes(query.toJson());
  if (!canonical) {
    investigationError.set(std::string(investigationRequestUnpreparedText));
    investigationIsLoading.set(false);
    return;
  }
  InvestigationPipelineKey key{std::string(tree.rootPath), tree.version, std::move(*canonical)};
  const std::optional<InvestigationPipelineKey>& requested = investigationPipeline_.requestedKey();
  // Has to be worked out before the submission, which replaces the requested key. The same filter
  // on version 8 after version 7 is unchanged, so its old matches stay visible until the new ones
  // arrive. Another filter is a change, and its predecessor's matches are emptied below.
  const bool changed = !requested || requested->canonicalQuery != key.canonicalQuery;
  // The reference date is fixed when the request is made, so the whole evaluation measures ages
  // from one moment, however long it waits or runs.
  InvestigationPipelineRequest request{key, *tree.root, query, context_.currentDate()};
  // The condition tells a running search for another query from one for the same query on an older
  // tree. The latter is still worth finishing, since finishInvestigationRequest publishes it.
  auto submission = investigationPipeline_.submit(key, std::move(request), false, [&key](const Pipeline::Entry& active) {
    return active.key.canonicalQuery != key.canonicalQuery;
  });
  // The same query on the same tree was already submitted, so its results, error and loading state
  // must not be reset.
  if (std::holds_alternative<Pipeline::Duplicate>(submission)) {
    return;
  }
  if (changed) {
    investigationResult.set(std::nullopt);
    investigationMatchedPaths.set(noPaths());
    investigationContextPaths.set(noPaths());
    context_.retainedDataDidChange();
    investigationHasPublishedResult_ = false;
    advancePresentationRevision();
  }
  investigationError.set(std::nullopt);
  investigationIsLoading.set(true);
  // Any other outcome leaves the request with the pipeline, and finishInvestigationRequest starts
  // it when the running search completes.
  if (const auto* start = std::get_if<Pipeline::Start>(&submission)) {
    startInvestigationTask(start->entry.request);
  }
}

void ViewerInvestigation::refreshInvestigationQuery(bool force) {
  if (!investigationQuery->has_value()) {
    return;
  }
  // A growing scan keeps bringing new trees. Once one result is out, unforced refreshes are
  // skipped until the scan is complete: the first partial tree is searched, those after it are
  // not, and the complete one is.
  if (!force && !context_.shownTree().scanComplete && investigationHasPublishedResult_) {
    return;
  }
  requestInvestigationQuery(**investigationQuery);
}

void ViewerInvestigation::startInvestigationTask(const InvestigationPipelineRequest& request) {
  ViewerTask task;
  context_.backgroundWork.post([reply = replies_.reply(), token = task.token(), request,
                                rootPath = request.key.rootPath] {
    InvestigationOutcome outcome;
    try {
      auto marked = InvestigationQueryEvaluator::evaluateMarked(
          request.query, request.snapshot, rootPath, request.referenceDate, investigationCancellationInterval,
          [&token] { return token.stop_requested(); });
      if (marked) {
        // The path sets are built here so that a large result does not hold up the main queue,
        // which then only has to take them over.
        outcome.paths = InvestigationContextPaths::of(std::move(marked->nodes), request.snapshot, rootPath);
        outcome.result = std::move(marked->result);
      } else {
        outcome.result = std::unexpected(std::move(marked.error()));
      }
    } catch (const std::exception&) {
      // Whatever else stops the evaluation (running out of memory on a huge tree) is told in
      // general words, and the pipeline goes on.
      outcome.paths = {};
      InvestigationQueryExecutionError failure;
      failure.message = investigationFailedText;
      outcome.result = std::unexpected(std::move(failure));
    }
    // A stop that came after the evaluation finished still turns the result into a cancellation.
    // The reply is sent all the same, because the pipeline has to complete this key before a
    // waiting search can start.
    if (token.stop_requested()) {
      outcome.result = std::unexpected(InvestigationQueryExecutionError::cancelled());
    }
    reply([key = request.key, outcome = std::move(outcome)](ViewerInvestigation& investigation) mutable {
      investigation.finishInvestigationRequest(key, std::move(outcome.result), std::move(outcome.paths));
    });
  });
  // The pipeline takes over the handle whose token the evaluation polls, so cancelling there
  // reaches the work already posted.
  investigationPipeline_.attachTask(std::move(task), request.key);
}

void ViewerInvestigation::finishInvestigationRequest(
    const InvestigationPipelineKey& key, std::expected<InvestigationNodeResult, InvestigationQueryExecutionError> result,
    InvestigationContextPaths paths) {
  // A key cancelled or replaced meanwhile changes nothing, neither the results nor the loading
  // state.
  if (!investigationPipeline_.isActive(key)) {
    return;
  }
  bool published = false;
  if (result) {
    const std::optional<InvestigationPipelineKey>& requested = investigationPipeline_.requestedKey();
    // Only the query has to match, not the tree version: matches from version 7 are shown even if
    // version 8 is already waiting. A result for another query is dropped, but its key is still
    // completed below.
    if (requested && requested->canonicalQuery == key.canonicalQuery) {
      investigationPipeline_.recordCompletion(key);
      investigationResult.set(std::move(*result));
      investigationMatchedPaths.set(std::make_shared<const InvestigationPathSet>(std::move(paths.matched)));
      investigationContextPaths.set(std::make_shared<const InvestigationPathSet>(std::move(paths.context)));
      context_.retainedDataDidChange();
      investigationHasPublishedResult_ = true;
      advancePresentationRevision();
      investigationError.set(std::nullopt);
      published = true;
    }
  } else if (result.error().code != InvestigationQueryExecutionError::Code::cancelled) {
    // A cancellation stays silent. Any other failure shows its message beside whatever matches are
    // still published.
    investigationError.set(result.error().message);
  }
  const auto completion = investigationPipeline_.complete(key, published);
  // Loading stays on while a waiting search takes over, and goes off only when the pipeline has
  // nothing left to run.
  if (const auto* start = std::get_if<Pipeline::Start>(&completion)) {
    startInvestigationTask(start->entry.request);
  } else if (std::holds_alternative<Pipeline::Finished>(completion)) {
    investigationIsLoading.set(false);
  }
}

bool ViewerInvestigation::isInvestigationMatch(std::string_view path, bool includingContext) const {
  // Without a query nothing counts as a match, whereas isVisibleUnderInvestigation then shows
  // every path.
  if (!investigationQuery->has_value()) {
    return false;
  }
  return (*investigationMatchedPaths)->contains(path) ||
         (includingContext && (*investigationContextPaths)->contains(path));
}

bool ViewerInvestigation::isVisibleUnderInvestigation(std::string_view path, bool includingContext) const {
  if (!investigationQuery->has_value()) {
    return true;
  }
  switch (*investigationMode) {
    // While a changed query is still loading both sets are empty, so this mode hides every path
    // until the result lands.
    case InvestigationFilterMode::includeMatches: return isInvestigationMatch(path, includingContext);
    // Only the matches themselves are hidden; context paths stay visible whatever
    // `includingContext` says.
    case InvestigationFilterMode::excludeMatches: return !(*investigationMatchedPaths)->contains(path);
    case InvestigationFilterMode::highlightOnly: return true;
  }
  return true;
}

void ViewerInvestigation::waitForInvestigationPipelineIdle(std::function<void()> idle) {
  if (!investigationPipeline_.active()) {
    idle();
    return;
  }
  // Looked at again once the running search ends: the one waiting behind it may start then.
  investigationPipeline_.whenActiveEnds([replyOrElse = replies_.replyOrElse(), idle = std::move(idle)]() mutable {
    // `idle` is passed twice so that the waiter is answered even if this part is gone by then;
    // otherwise the check is repeated until no search is active.
    replyOrElse([idle](ViewerInvestigation& investigation) { investigation.waitForInvestigationPipelineIdle(idle); },
                idle);
  });
}

void ViewerInvestigation::revealInvestigationMatch(const InvestigationMatch& match) {
  context_.revealInFileBrowser(match.path);
}

InvestigationPresentationState ViewerInvestigation::investigationPresentation() const {
  InvestigationPresentationState state;
  state.isActive = investigationQuery->has_value();
  state.mode = *investigationMode;
  // The state shares the immutable sets, so it keeps a consistent picture even after a later
  // result replaces the published ones.
  state.matchedPaths = *investigationMatchedPaths;
  state.contextPaths = *investigationContextPaths;
  // Tells whether absence from the sets proves that a path does not match. It does without a
  // query, but not while the first result is pending or when the result was cut short at the
  // limit.
  state.membershipComplete =
      !state.isActive || (investigationResult->has_value() && !(*investigationResult)->truncated);
  state.revision = *investigationPresentationRevision;
  return state;
}

}  // namespace quorrel
