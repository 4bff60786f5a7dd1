#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationFilterDraft.h"
#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/search/InvestigationQuickFilter.h"
#include "Quorrel/viewer/model/InvestigationContextPaths.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerPartReplies.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "Quorrel/viewer/model/ViewerReadyMadeSearches.h"
#include "Quorrel/viewer/model/ViewerShownTree.h"
#include "core/analysis/agesize/AgeSizeAnalysisBins.h"
#include "core/analysis/query/InvestigationNodeResult.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/Published.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Search and filter of one viewer. An applied filter becomes a query over the whole scan,
// evaluated off the main queue over the tree shown, latest wins; its matches and the folders
// leading to them are published for the views, and the revision moves on whenever what they show
// changes. A query's identity is its JSON text with sorted keys. The search library (saved
// filters and recent searches) is the process's shared store, mirrored here. Main queue only.
class ViewerInvestigation {
 public:
  static constexpr std::string_view investigationEditorCannotDisplayText =
      "This filter is active, but it uses conditions the editor cannot display yet.";
  static constexpr std::string_view investigationEditorCannotSaveText =
      "This filter uses conditions the editor cannot save yet.";
  static constexpr std::string_view investigationApplyBeforeSavingText = "Apply a filter before saving it.";
  static constexpr std::string_view investigationSavedFilterMissingText = "The saved filter no longer exists.";
  static constexpr std::string_view investigationRequestUnpreparedText = "The search request couldn’t be prepared.";
  static constexpr std::string_view investigationFailedText = "The search couldn’t be completed.";

  // What the part reads and tells of its owner; each is called on the main queue.
  struct Context {
    Executor& mainQueue;
    Executor& backgroundWork;
    std::function<ViewerShownTree()> shownTree;
    std::function<Timestamp()> currentDate;
    std::function<void()> retainedDataDidChange;  // the result or path sets held changed
    // The filter the other views narrow by: applied in `mode`, or none.
    std::function<void(const InvestigationFilter& filter, InvestigationFilterMode mode)> filterApplied;
    std::function<void()> filterCleared;
    std::function<void(const std::string& path)> revealInFileBrowser;
    std::shared_ptr<InvestigationFilterStore> store;  // the process's shared store; none keeps no library
    // The ready quick filter of an id, or none when there is no such preset.
    std::function<std::optional<ViewerReadyMadeSearch>(std::string_view presetID)> quickFilter;
  };

  ViewerInvestigation(ObjectWillChange& willChange, Context context);
  ViewerInvestigation(const ViewerInvestigation&) = delete;
  ViewerInvestigation& operator=(const ViewerInvestigation&) = delete;

  // Size descending, then path ascending: the editor's, saved filters' and recent searches' order.
  static std::vector<InvestigationSortDescriptor> defaultInvestigationSort();
  void applyInvestigationFilter(const InvestigationFilter& filter, InvestigationFilterMode mode, bool rebuildsDraft,
                                bool recordsRecentSearch, std::vector<InvestigationSortDescriptor> sort);
  void applyInvestigationQuickFilter(const InvestigationQuickFilter& quickFilter);
  void applySavedInvestigationFilter(const SavedInvestigationFilter& saved);
  void applyRecentInvestigationSearch(const RecentInvestigationSearch& recent);
  // The editor's draft, kept while the editor changes it; applied only by applyInvestigationDraft.
  void setInvestigationDraft(InvestigationFilterDraft draft) { investigationDraft.set(std::move(draft)); }
  void applyInvestigationDraft(InvestigationFilterMode mode);
  // Ends the active search and filter; the mode and the library message stay.
  void clearInvestigationFilter(bool resetDraft);
  // What stop() lets go of: the search's results, not the filter the other views narrow by.
  void clearInvestigationResults();
  void setInvestigationMode(InvestigationFilterMode mode);
  std::optional<SavedInvestigationFilter> saveInvestigationFilter(std::string_view name);
  std::optional<SavedInvestigationFilter> renameSavedInvestigationFilter(const Uuid& id, std::string_view name);
  void deleteSavedInvestigationFilter(const Uuid& id);
  void clearRecentInvestigationSearches();
  void clearInvestigationLibraryError() { investigationLibraryError.set(std::nullopt); }

  // Searches the Age and Size window starts, showing only the matches; each answers false and
  // changes nothing for input it refuses (see ViewerReadyMadeSearches.h).
  bool showLargeOldFiles(std::int64_t minimumBytes, double notModifiedForDays);
  bool showRecentlyModifiedFiles(double withinDays);
  bool showFilesInAgeSizeBins(const std::optional<FileAgeBinDefinition>& age,
                              const std::optional<FileSizeBinDefinition>& size);

  // Evaluates `query` over the tree shown (loading until there is one); an equal request is dropped.
  void requestInvestigationQuery(const InvestigationQuery& query);
  // Asks again for the applied query on a newer tree; during a scan only until a result is shown,
  // unless forced.
  void refreshInvestigationQuery(bool force);
  // A new scan began: the search running over the old tree stops, and the next tree is asked for.
  void scanDidRestart();
  bool isInvestigationQueryActive() const { return investigationQuery->has_value(); }
  // A result of the applied query was shown since it was applied or the scan restarted.
  bool investigationHasPublishedResult() const { return investigationHasPublishedResult_; }
  bool isVisibleUnderInvestigation(std::string_view path, bool includingContext) const;
  bool isInvestigationMatch(std::string_view path, bool includingContext) const;
  void revealInvestigationMatch(const InvestigationMatch& match);
  // Calls `idle` on the main queue once no search runs (at once when none does), for a caller
  // that must see a settled result.
  void waitForInvestigationPipelineIdle(std::function<void()> idle);
  // What the views draw of the search now.
  InvestigationPresentationState investigationPresentation() const;

  using Pipeline = LatestBackgroundPipeline<InvestigationPipelineKey, InvestigationPipelineRequest>;
  const Pipeline& investigationPipeline() const { return investigationPipeline_; }
  const std::shared_ptr<InvestigationFilterStore>& investigationFilterStore() const { return context_.store; }

  SetterPublished<InvestigationFilterMode, ViewerInvestigation> investigationMode;
  SetterPublished<std::optional<InvestigationQuery>, ViewerInvestigation> investigationQuery;  // while active
  SetterPublished<InvestigationFilterDraft, ViewerInvestigation> investigationDraft;
  SetterPublished<std::optional<InvestigationNodeResult>, ViewerInvestigation> investigationResult;
  SetterPublished<std::shared_ptr<const InvestigationPathSet>, ViewerInvestigation> investigationMatchedPaths;
  SetterPublished<std::shared_ptr<const InvestigationPathSet>, ViewerInvestigation> investigationContextPaths;
  SetterPublished<bool, ViewerInvestigation> investigationIsLoading;
  SetterPublished<std::optional<std::string>, ViewerInvestigation> investigationError;
  SetterPublished<std::uint64_t, ViewerInvestigation> investigationPresentationRevision;
  SetterPublished<std::optional<std::string>, ViewerInvestigation> investigationLibraryError;
  SetterPublished<std::vector<SavedInvestigationFilter>, ViewerInvestigation> savedInvestigationFilters;
  SetterPublished<std::vector<RecentInvestigationSearch>, ViewerInvestigation> recentInvestigationSearches;

 private:
  // The evaluation of an active request, and its completion on the main queue.
  void startInvestigationTask(const InvestigationPipelineRequest& request);
  void finishInvestigationRequest(const InvestigationPipelineKey& key,
                                  std::expected<InvestigationNodeResult, InvestigationQueryExecutionError> result,
                                  InvestigationContextPaths paths);
  bool applyReadyMadeSearch(std::optional<ViewerReadyMadeSearch> search);
  void advancePresentationRevision();
  void installLibraryObservers();

  const Context context_;
  bool investigationHasPublishedResult_ = false;
  Pipeline investigationPipeline_;
  std::vector<ObservationToken> libraryObservations_;
  ViewerPartReplies<ViewerInvestigation> replies_;
};

}  // namespace quorrel
