#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/search/FileKindConstituentQuery.h"
#include "Quorrel/search/FileKindStats.h"
#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/viewer/model/FileKindConstituentChoices.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerPartReplies.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "Quorrel/viewer/model/ViewerShownTree.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// File kinds of one viewer's zoomed folder and the list of one kind's files, each computed off
// the main queue, latest wins. The list comes in pages of 200, at most 100000 rows, and may be
// narrowed by the search filter (`currentInvestigationFilter`: the filter, or its negation when
// matches are excluded). Main queue only.
class ViewerFileKinds {
 public:
  static constexpr std::string_view fileKindRequestUnpreparedText = "The File Kinds request couldn’t be prepared.";
  static constexpr std::string_view fileKindListFailedText = "The matching files couldn’t be loaded.";

  // What the part reads and tells of its owner; each is called on the main queue.
  struct Context {
    Executor& mainQueue;
    Executor& backgroundWork;
    std::function<ViewerShownTree()> shownTree;
    std::function<std::string()> zoomedPath;  // the treemap's
    std::function<Timestamp()> currentDate;
    std::function<void()> retainedDataDidChange;  // the rows held changed
  };

  ViewerFileKinds(ObjectWillChange& willChange, Context context);
  ViewerFileKinds(const ViewerFileKinds&) = delete;
  ViewerFileKinds& operator=(const ViewerFileKinds&) = delete;

  void requestFileKindStats(const std::string& zoomedPath);
  void selectFileKindCategory(FileKindCategory category);
  void requestFileKindConstituents(bool resetPaging);
  void loadMoreFileKindConstituents();
  void retryFileKindConstituents();
  void clearFileKindConstituents();
  void setFileKindConstituentScope(FileKindConstituentScopeChoice scope);
  void setFileKindConstituentSort(FileKindConstituentSortChoice sort);
  void setFileKindConstituentSortDirection(InvestigationSortDirection direction);
  void setFileKindConstituentUsesCurrentFilter(bool uses);
  // The search applied: the list follows its filter unless the search only highlights.
  void updateCurrentInvestigationFilter(const InvestigationFilter& filter, InvestigationFilterMode mode);
  void setCurrentInvestigationFilter(std::optional<InvestigationFilter> filter);
  // Ends both computations and clears what they showed.
  void stop();

  bool fileKindConstituentHasPublishedResult() const { return fileKindConstituentHasPublishedResult_; }
  using StatsPipeline = LatestBackgroundPipeline<FileKindStatsAggregationKey, FileKindStatsAggregationRequest>;
  using ConstituentPipeline =
      LatestBackgroundPipeline<FileKindConstituentPipelineKey, FileKindConstituentPipelineRequest>;
  const StatsPipeline& fileKindStatsPipeline() const { return fileKindStatsPipeline_; }
  const ConstituentPipeline& fileKindConstituentPipeline() const { return fileKindConstituentPipeline_; }

  // For the views' tests, which no query reaches simply (an error beside rows, more files than the
  // list holds): what the part shows, each present member replacing the published one; and the
  // statistics' next request made anew even when it equals the last.
  struct ShownForTesting {
    std::optional<std::optional<std::vector<FileKindStatsRow>>> stats = std::nullopt;
    std::optional<std::vector<InvestigationMatch>> rows = std::nullopt;
    std::optional<std::int64_t> totalCount = std::nullopt;
    std::optional<std::int64_t> totalBytes = std::nullopt;
    std::optional<bool> hasMore = std::nullopt;
    std::optional<bool> isLoading = std::nullopt;
    std::optional<std::optional<std::string>> error = std::nullopt;
  };
  void showForTesting(ShownForTesting shown);
  void forgetFileKindStatsRequestForTesting() { fileKindStatsPipeline_.forgetRequestedKey(); }

  SetterPublished<std::optional<FileKindCategory>, ViewerFileKinds> selectedFileKindCategory;
  SetterPublished<FileKindConstituentScopeChoice, ViewerFileKinds> fileKindConstituentScope;
  SetterPublished<FileKindConstituentSortChoice, ViewerFileKinds> fileKindConstituentSort;
  SetterPublished<InvestigationSortDirection, ViewerFileKinds> fileKindConstituentSortDirection;
  SetterPublished<bool, ViewerFileKinds> fileKindConstituentUsesCurrentFilter;
  SetterPublished<std::optional<InvestigationFilter>, ViewerFileKinds> currentInvestigationFilter;
  SetterPublished<std::optional<std::vector<FileKindStatsRow>>, ViewerFileKinds> fileKindStats;
  SetterPublished<std::vector<InvestigationMatch>, ViewerFileKinds> fileKindConstituentRows;
  SetterPublished<std::int64_t, ViewerFileKinds> fileKindConstituentTotalCount;
  SetterPublished<std::int64_t, ViewerFileKinds> fileKindConstituentTotalBytes;
  SetterPublished<bool, ViewerFileKinds> fileKindConstituentHasMore;
  SetterPublished<bool, ViewerFileKinds> fileKindConstituentIsLoading;
  SetterPublished<std::optional<std::string>, ViewerFileKinds> fileKindConstituentError;

 private:
  using ConstituentOutcome =
      std::expected<std::pair<FileKindConstituentQueryResult, std::int64_t>, FileKindConstituentQueryExecutionError>;

  void startFileKindStatsTask(const FileKindStatsAggregationRequest& request);
  void finishFileKindStats(const FileKindStatsAggregationKey& key, std::vector<FileKindStatsRow> rows);
  void startFileKindConstituentTask(const FileKindConstituentPipelineRequest& request);
  void finishFileKindConstituents(const FileKindConstituentPipelineRequest& request, ConstituentOutcome outcome);
  void clearFileKindConstituentRows();

  const Context context_;
  ViewerPartReplies<ViewerFileKinds> replies_;
  bool fileKindConstituentHasPublishedResult_ = false;
  StatsPipeline fileKindStatsPipeline_;
  ConstituentPipeline fileKindConstituentPipeline_;
};

}  // namespace quorrel
