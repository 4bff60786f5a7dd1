#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/growth/GrowthTabModel.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerGrowthBaseline.h"
#include "Quorrel/viewer/model/ViewerPartReplies.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "Quorrel/viewer/model/ViewerShownTree.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/documents/baseline/BaselineNode.h"
#include "platform/dispatch/Executor.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The Growth tab of one viewer: the zoomed folder compared with the starting scan off the main
// queue, latest wins. `growthBaselineRequestID` names the request that may still submit; after
// that the pipeline's active key decides. Main queue only.
class ViewerGrowthComparison {
 public:
  static constexpr std::int64_t growthTabEntryLimit = 25;

  // What the part reads and tells of its owner; each is called on the main queue.
  struct Context {
    Executor& mainQueue;
    Executor& backgroundWork;
    std::function<ViewerShownTree()> shownTree;
    ViewerGrowthBaseline& baseline;  // loads the starting scan and shows the banner of a failed load
    std::function<void(DiagnosticsEvent, const DiagnosticsError&)> recordDiagnostic;
    std::function<void()> retainedDataDidChange;  // the tab's rows changed
  };

  ViewerGrowthComparison(ObjectWillChange& willChange, Context context);
  ViewerGrowthComparison(const ViewerGrowthComparison&) = delete;
  ViewerGrowthComparison& operator=(const ViewerGrowthComparison&) = delete;

  void requestGrowthAggregation(const std::string& zoomedPath);
  // After a failed load: the same folder compared anew, even with the same key.
  void retryGrowthAggregation(const std::string& zoomedPath);
  // Ends the comparison under way and clears the tab.
  void stop();
  static GrowthTabModel makeGrowthTabModel(const BaselineNode& baselineRoot, const std::string& rootPath,
                                           const std::string& zoomedPath, const std::optional<IndexNode>& currentNode,
                                           Timestamp baselineDate);

  using Pipeline = LatestBackgroundPipeline<GrowthAggregationKey, GrowthAggregationKey>;
  const Pipeline& growthPipeline() const { return growthPipeline_; }
  // Calls `ended` once the comparison running now ends; see LatestBackgroundPipeline::whenActiveEnds.
  void whenGrowthAggregationEnds(std::function<void()> ended) { growthPipeline_.whenActiveEnds(std::move(ended)); }
  // A request is loading its starting scan, before its comparison may start.
  bool isLoadingGrowthBaseline() const { return growthBaselineRequestTask_.has_value(); }
  const std::optional<GrowthAggregationKey>& growthPublishedKey() const { return growthPublishedKey_; }

  // An absent tab also forgets the key it was published under.
  void setGrowthTab(std::optional<GrowthTabModel> tab);

  // For the command-line tool's tests, which no starting scan reaches simply: `tab` shown as the
  // finished comparison of `key`; a request loading its starting scan, or none.
  void publishForTesting(const GrowthAggregationKey& key, GrowthTabModel tab);
  void setLoadingGrowthBaselineForTesting(bool loading);

  SetterPublished<std::optional<GrowthTabModel>, ViewerGrowthComparison> growthTab;

 private:
  void runGrowthAggregation(const Uuid& request, const std::string& zoomedPath, std::optional<IndexNode> currentNode);
  void startGrowthDiff(const GrowthAggregationKey& key, std::optional<IndexNode> currentNode,
                       std::shared_ptr<const BaselineNode> baselineRoot);
  void publishGrowthTab(GrowthTabModel model, const GrowthAggregationKey& key);

  const Context context_;
  std::optional<Uuid> growthBaselineRequestID_;
  std::optional<ViewerTask> growthBaselineRequestTask_;
  std::optional<GrowthAggregationKey> growthPublishedKey_;
  Pipeline growthPipeline_;
  ViewerPartReplies<ViewerGrowthComparison> replies_;
};

}  // namespace quorrel
