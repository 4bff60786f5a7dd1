/*
 * Applies an investigation filter to the tree shown and keeps its matches, mode and saved filters
 * for the viewer. A filter is validated, stored as investigationQuery and submitted to
 * investigationPipeline; the evaluation runs in the background and its outcome returns to
 * finishInvestigationRequest on the main queue. Requests are keyed by root path, tree version and
 * canonical query, which tells a new question from the same one on a newer tree. Old results go at
 * once in the first case and stay until replaced in the second. investigationPresentationRevision
 * rises when the mode or the published matches change.
 */
#include <exception>
#include <utility>

#include "Quorrel/search/SearchFilterPanel.h"
#include "Quorrel/viewer/model/CanonicalJson.h"
#include "Quorrel/viewer/model/InvestigationContextPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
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
  // Decides whether the paths count: finishInvestigationRequest reads them only when this holds a
  // value.
  std::expected<InvestigationNodeResult, InvestigationQueryExecutionError> result;
  InvestigationContextPaths paths;
};

}  // namespace

std::vector<InvestigationSortDescriptor> ViewerViewModel::defaultInvestigationSort() {
  return SearchFilterPanel::defaultSort();
}

// The common way in for drafts, quick, saved and recent filters. Validation comes before the
// query, draft and mode are touched, so an invalid filter leaves the current search running and
// only sets the error.
void ViewerViewModel::applyInvestigationFilter(const InvestigationFilter& filter, InvestigationFilterMode mode,
                                               bool rebuildsDraft, bool recordsRecentSearch,
                                               std::vector<InvestigationSortDescriptor> sort) {
  investigationLibraryError = std::nullopt;
  InvestigationQuery query = investigationQueryFor(filter, std::move(sort));
  if (const auto problems = query.validationErrors(); !problems.empty()) {
    investigationError = problems.front().message;
    return;
  }
  // Held back until the end, so one message at most is shown. If the editor cannot display the
  // filter and recording the recent search fails as well, the store's message wins.
  std::optional<std::string> note;
  if (rebuildsDraft) {
    std::optional<InvestigationFilterDraft> draft = InvestigationFilterDraft::fromFilter(filter);
    if (!draft) {
      note = std::string(investigationEditorCannotDisplayText);
    }
    // A filter the editor cannot express still applies; the editor just shows an empty draft.
    investigationDraft = draft.value_or(InvestigationFilterDraft{});
  }
  if (mode != *investigationMode) {
    investigationMode = mode;
    investigationPresentationRevision = *investigationPresentationRevision + 1;
  }
  investigationQuery = query;
  investigationError = std::nullopt;
  fileKinds_.updateCurrentInvestigationFilter(filter, mode);
  requestInvestigationQuery(query);
  // A failed recording is only noted, since by now the search has been requested.
  if (recordsRecentSearch && investigationFilterStore) {
    if (auto recorded = investigationFilterStore->recordRecentSearch(filter, mode); !recorded) {
      note = recorded.error().message;
    }
  }
  investigationLibraryError = std::move(note);
}

void ViewerViewModel::applyInvestigationQuickFilter(const InvestigationQuickFilter& quickFilter) {
  applyInvestigationFilter(quickFilter.filter, InvestigationFilterMode::includeMatches, true, true, quickFilter.sort);
}

void ViewerViewModel::applySavedInvestigationFilter(const SavedInvestigationFilter& saved) {
  applyInvestigationFilter(saved.filter, saved.mode, true, true, defaultInvestigationSort());
}

void ViewerViewModel::applyRecentInvestigationSearch(const RecentInvestigationSearch& recent) {
  applyInvestigationFilter(recent.filter, recent.mode, true, true, defaultInvestigationSort());
}

// Three outcomes: a draft that cannot be turned into a filter sets the error and leaves the
// current search alone, an empty one clears the filter, and any other is applied. The draft is not
// rebuilt or reset in any of them, so the user's input stays as typed.
void ViewerViewModel::applyInvestigationDraft(InvestigationFilterMode mode) {
  auto made = investigationDraft->makeFilter();
  if (!made) {
    investigationError = made.error().message;
    return;
  }
  if (!*made) {
    clearInvestigationFilter(false);
    return;
  }
  applyInvestigationFilter(**made, mode, false, true, defaultInvestigationSort());
}

void ViewerViewModel::clearInvestigationFilter(bool resetDraft) {
  // Must be read before the results are cleared. Clearing when nothing was there leaves the
  // revision unchanged, so no change is signalled.
  const bool shown = investigationQuery->has_value() || investigationResult->has_value() ||
                     !(*investigationMatchedPaths)->empty() || !(*investigationContextPaths)->empty();
  clearInvestigationResults();
  if (resetDraft) {
    investigationDraft = InvestigationFilterDraft{};
  }
  fileKinds_.setCurrentInvestigationFilter(std::nullopt);
  if (shown) {
    investigationPresentationRevision = *investigationPresentationRevision + 1;
  }
}

void ViewerViewModel::clearInvestigationResults() {
  // Cancelled first, so that an evaluation still running finds its key no longer active in
  // finishInvestigationRequest and cannot refill what is cleared here.
  investigationPipeline.cancel();
  investigationQuery = std::nullopt;
  investigationResult = std::nullopt;
  updateRetainedVisualizationDiagnostics();
  // A new empty set replaces the old one instead of emptying it, because a presentation state
  // handed out earlier may still share the old set.
  investigationMatchedPaths = std::make_shared<const InvestigationPathSet>();
  updateRetainedVisualizationDiagnostics();
  investigationContextPaths = std::make_shared<const InvestigationPathSet>();
  updateRetainedVisualizationDiagnostics();
  investigationIsLoading = false;
  investigationError = std::nullopt;
  investigationHasPublishedResult = false;
}

// Needs no new evaluation: the same matched paths are merely read differently by
// isVisibleUnderInvestigation. Only the revision and the file kinds' current filter have to
// follow.
void ViewerViewModel::setInvestigationMode(InvestigationFilterMode mode) {
  if (mode == *investigationMode) {
    return;
  }
  investigationMode = mode;
  investigationPresentationRevision = *investigationPresentationRevision + 1;
  if (investigationQuery->has_value() && (*investigationQuery)->include) {
    fileKinds_.updateCurrentInvestigationFilter(*(*investigationQuery)->include, mode);
  }
}

// Saves the filter of the applied query, not the draft being edited, under the current mode. A
// filter the editor cannot represent is refused. Without a store the result is nullopt and no
// error is set.
std::optional<SavedInvestigationFilter> ViewerViewModel::saveInvestigationFilter(std::string_view name) {
  investigationLibraryError = std::nullopt;
  if (!investigationQuery->has_value() || !(*investigationQuery)->include) {
    investigationLibraryError = std::string(investigationApplyBeforeSavingText);
    return std::nullopt;
  }
  const InvestigationFilter& filter = *(*investigationQuery)->include;
  if (!InvestigationFilterDraft::fromFilter(filter)) {
    investigationLibraryError = std::string(investigationEditorCannotSaveText);
    return std::nullopt;
  }
  if (!investigationFilterStore) {
    return std::nullopt;
  }
  auto saved = investigationFilterStore->saveFilter(name, filter, *investigationMode);
  if (!saved) {
    investigationLibraryError = saved.error().message;
    return std::nullopt;
  }
  return *saved;
}

std::optional<SavedInvestigationFilter> ViewerViewModel::renameSavedInvestigationFilter(const Uuid& id,
                                                                                        std::string_view name) {
  investigationLibraryError = std::nullopt;
  // A missing store and an unknown id give the same message, as in both cases there is no such
  // saved filter to rename.
  if (!investigationFilterStore ||
      std::ranges::find(*investigationFilterStore->savedFilters, id, &SavedInvestigationFilter::id) ==
          investigationFilterStore->savedFilters->end()) {
    investigationLibraryError = std::string(investigationSavedFilterMissingText);
    return std::nullopt;
  }
  auto renamed = investigationFilterStore->renameFilter(id, name);
  if (!renamed) {
    investigationLibraryError = renamed.error().message;
    return std::nullopt;
  }
  return *renamed;
}

void ViewerViewModel::deleteSavedInvestigationFilter(const Uuid& id) {
  investigationLibraryError = std::nullopt;
  if (!investigationFilterStore) {
    return;
  }
  if (auto deleted = investigationFilterStore->deleteFilter(id); !deleted) {
    investigationLibraryError = deleted.error().message;
  }
}

void ViewerViewModel::clearRecentInvestigationSearches() {
  investigationLibraryError = std::nullopt;
  if (!investigationFilterStore) {
    return;
  }
  if (auto cleared = investigationFilterStore->clearRecentSearches(); !cleared) {
    investigationLibraryError = cleared.error().message;
  }
}

// Submits the query for the tree now shown. A duplicate changes nothing; otherwise the search
// starts at once or waits in the pipeline until finishInvestigationRequest receives it as the next
// one to start.
void ViewerViewModel::requestInvestigationQuery(const InvestigationQuery& query) {
  // Without a tree nothing is submitted. The search shows as loading, and a later
  // refreshInvestigationQuery with a tree in place submits the stored query.
  if (!snapshotRoot->has_value()) {
    investigationIsLoading = true;
    return;
  }
  std::optional<std::vector<std::uint8_t>> canonical = canonicalJsonBytes(query.toJson());
  if (!canonical) {
    investigationError = std::string(investigationRequestUnpreparedText);
    investigationIsLoading = false;
    return;
  }
  InvestigationPipelineKey key{*rootPath, *snapshotIndexVersion, std::move(*canonical)};
  const std::optional<InvestigationPipelineKey>& requested = investigationPipeline.requestedKey();
  // Compared before the new key is submitted, and by query alone. Going from version 12 to 13 with
  // the same filter is no change, so the old matches stay visible while loading; another filter on
  // version 12 is a change and clears them.
  const bool changed = !requested || requested->canonicalQuery != key.canonicalQuery;
  // The request carries its own copy of the tree and the date of asking, so neither shifts if it
  // has to wait. The date is not part of the key.
  InvestigationPipelineRequest request{key, **snapshotRoot, query, services_.currentDate()};
  auto submission = investigationPipeline.submit(
      key, std::move(request), false, [&key](const decltype(investigationPipeline)::Entry& active) {
        // True if the running search answers another question. The same query on an older tree
        // gives false.
        return active.key.canonicalQuery != key.canonicalQuery;
      });
  if (std::holds_alternative<decltype(investigationPipeline)::Duplicate>(submission)) {
    return;
  }
  if (changed) {
    investigationResult = std::nullopt;
    investigationMatchedPaths = std::make_shared<const InvestigationPathSet>();
    investigationContextPaths = std::make_shared<const InvestigationPathSet>();
    updateRetainedVisualizationDiagnostics();
    investigationHasPublishedResult = false;
    investigationPresentationRevision = *investigationPresentationRevision + 1;
  }
  investigationError = std::nullopt;
  investigationIsLoading = true;
  if (const auto* start = std::get_if<decltype(investigationPipeline)::Start>(&submission)) {
    startInvestigationTask(start->entry.request);
  }
}

void ViewerViewModel::refreshInvestigationQuery(bool force) {
  if (!investigationQuery->has_value()) {
    return;
  }
  // While a scan is still going, the first published result is kept rather than evaluated anew for
  // each partial tree. Completion passes force and gets a fresh one.
  if (!force && *scanState != ScanState::complete && investigationHasPublishedResult) {
    return;
  }
  requestInvestigationQuery(**investigationQuery);
}

// Evaluates on the background queue and posts the outcome to the main queue. Errors and
// cancellations are posted too, because the pipeline moves on only when finishInvestigationRequest
// reports the end. The model is held weakly, so a running search does not keep a closed viewer
// alive.
void ViewerViewModel::startInvestigationTask(const InvestigationPipelineRequest& request) {
  ViewerTask task;
  backgroundWork().post([&mainQueue = services_.mainQueue, model = weakRef(), token = task.token(),
                         request, rootPath = *rootPath] {
    InvestigationOutcome outcome;
    try {
      auto marked = InvestigationQueryEvaluator::evaluateMarked(
          request.query, request.snapshot, rootPath, request.referenceDate, investigationCancellationInterval,
          [&token] { return token.stop_requested(); });
      if (marked) {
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
    // Catches a stop that came after the evaluator's last check, for instance while the paths were
    // being built. Marked as cancelled, the outcome is neither published nor shown as an error.
    if (token.stop_requested()) {
      outcome.result = std::unexpected(InvestigationQueryExecutionError::cancelled());
    }
    mainQueue.post([model, key = request.key, outcome = std::move(outcome)]() mutable {
      if (auto live = model.lock()) {
        live->finishInvestigationRequest(key, std::move(outcome.result), std::move(outcome.paths));
      }
    });
  });
  // Attached so that cancelling the pipeline can reach this evaluation through its token.
  investigationPipeline.attachTask(std::move(task), request.key);
}

// Publishes a finished search and lets the pipeline go on. A key that is no longer active was
// cancelled or replaced, and its outcome is dropped without touching any state.
void ViewerViewModel::finishInvestigationRequest(
    const InvestigationPipelineKey& key,
    std::expected<InvestigationNodeResult, InvestigationQueryExecutionError> result,
    InvestigationContextPaths paths) {
  if (!investigationPipeline.isActive(key)) {
    return;
  }
  bool published = false;
  if (result) {
    const std::optional<InvestigationPipelineKey>& requested = investigationPipeline.requestedKey();
    // The query must still be the one wanted, but the tree version may lag. If version 12 finishes
    // while the same query waits for version 13, its matches are shown meanwhile; if another query
    // waits, they are not.
    if (requested && requested->canonicalQuery == key.canonicalQuery) {
      investigationPipeline.recordCompletion(key);
      investigationResult = std::move(*result);
      investigationMatchedPaths = std::make_shared<const InvestigationPathSet>(std::move(paths.matched));
      investigationContextPaths = std::make_shared<const InvestigationPathSet>(std::move(paths.context));
      updateRetainedVisualizationDiagnostics();
      investigationHasPublishedResult = true;
      investigationPresentationRevision = *investigationPresentationRevision + 1;
      investigationError = std::nullopt;
      published = true;
    }
  } else if (result.error().code != InvestigationQueryExecutionError::Code::cancelled) {
    investigationError = result.error().message;
  }
  // Reached by every outcome of an active key, failed ones included; without it the next search
  // would never start.
  const auto completion = investigationPipeline.complete(key, published);
  if (const auto* start = std::get_if<decltype(investigationPipeline)::Start>(&completion)) {
    startInvestigationTask(start->entry.request);
  } else if (std::holds_alternative<decltype(investigationPipeline)::Finished>(completion)) {
    // Loading ends only when nothing is left to run. If another search starts above, the flag
    // stays on.
    investigationIsLoading = false;
  }
}

// Without a query nothing counts as a match, even though isVisibleUnderInvestigation then shows
// everything.
bool ViewerViewModel::isInvestigationMatch(std::string_view path, bool includingContext) const {
  if (!investigationQuery->has_value()) {
    return false;
  }
  return (*investigationMatchedPaths)->contains(path) ||
         (includingContext && (*investigationContextPaths)->contains(path));
}

// For a path found only in the context set, includeMatches shows it just when includingContext is
// set, while excludeMatches shows it either way, as only true matches are hidden.
bool ViewerViewModel::isVisibleUnderInvestigation(std::string_view path, bool includingContext) const {
  if (!investigationQuery->has_value()) {
    return true;
  }
  switch (*investigationMode) {
    case InvestigationFilterMode::includeMatches: return isInvestigationMatch(path, includingContext);
    case InvestigationFilterMode::excludeMatches: return !(*investigationMatchedPaths)->contains(path);
    case InvestigationFilterMode::highlightOnly: return true;
  }
  return true;
}

// Calls idle once no search is active, at once if that is already so. If the model is gone by the
// time of the second look, idle is called all the same, so the caller is not left waiting.
void ViewerViewModel::waitForInvestigationPipelineIdle(std::function<void()> idle) {
  if (!investigationPipeline.active()) {
    idle();
    return;
  }
  // Looked at again once the running search ends: the one waiting behind it may start then.
  investigationPipeline.whenActiveEnds(
      [&mainQueue = services_.mainQueue, model = weakRef(), idle = std::move(idle)]() mutable {
        // Posted rather than called directly, so the pipeline can first finish ending this search
        // and start the next, which the second look then sees.
        mainQueue.post([model, idle = std::move(idle)]() mutable {
          if (const auto live = model.lock()) {
            live->waitForInvestigationPipelineIdle(std::move(idle));
          } else {
            idle();
          }
        });
      });
}

void ViewerViewModel::revealInvestigationMatch(const InvestigationMatch& match) {
  revealInFileBrowser(match.path, SelectionHistoryPolicy::committed);
}

// Bundles what a view needs to draw the filter. The path sets are shared, not copied, and are
// never modified once published, so the state stays consistent after later searches.
InvestigationPresentationState ViewerViewModel::investigationPresentation() const {
  InvestigationPresentationState state;
  state.isActive = investigationQuery->has_value();
  state.mode = *investigationMode;
  state.matchedPaths = *investigationMatchedPaths;
  state.contextPaths = *investigationContextPaths;
  // True without a query, false while no result has arrived, and false for a truncated result: a
  // path missing from the sets may then still be a match.
  state.membershipComplete =
      !state.isActive || (investigationResult->has_value() && !(*investigationResult)->truncated);
  state.revision = *investigationPresentationRevision;
  return state;
}

}  // namespace quorrel
