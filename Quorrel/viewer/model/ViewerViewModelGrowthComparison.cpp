/*
 * Compares the folder in view with the same folder in the starting scan and publishes what grew
 * and shrank as the growth tab. A request copies the current node, loads the baseline, and submits
 * a key of paths, index version and baseline revision to the growth pipeline; the diff runs in the
 * background and returns to the main queue. Two guards apply in turn: the request id until the
 * baseline has loaded, then the pipeline's active key until the tab is published.
 */
#include <utility>

#include "Quorrel/viewer/model/FindBaselineNode.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/growth/GrowthDiff.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

// Replaces an earlier request that is still loading. A diff already running for the same root,
// folder and index version may go on, since its result still fits the view.
void ViewerViewModel::requestGrowthAggregation(const std::string& zoomedPath) {
  if (!snapshotRoot->has_value()) {
    return;
  }
  const Uuid request = Uuid::random();
  growthBaselineRequestID = request;
  if (growthBaselineRequestTask) {
    growthBaselineRequestTask->cancel();
  }
  // A comparison of another folder or tree must not publish while this request loads its baseline.
  if (const auto& active = growthPipeline.active();
      active && (active->key.rootPath != *rootPath || active->key.zoomedPath != zoomedPath ||
                 active->key.indexVersion != *snapshotIndexVersion)) {
    growthPipeline.cancel(false);
  }
  clearBaselineFailure(BaselineFailure::comparisonLoad);
  // An owned copy, because the diff reads it later on another thread. It stays empty when the
  // folder is not in the current tree, which the diff treats as a folder that is gone.
  std::optional<IndexNode> currentNode;
  if (const std::optional<IndexNodeView> found = findIndexNode(**snapshotRoot, *rootPath, zoomedPath)) {
    currentNode = IndexNode(*found);
  }
  runGrowthAggregation(request, zoomedPath, std::move(currentNode));
}

void ViewerViewModel::runGrowthAggregation(const Uuid& request, const std::string& zoomedPath,
                                           std::optional<IndexNode> currentNode) {
  ViewerTask task;
  growthBaselineRequestTask = task;
  // Root path and version are captured with the node, so the key names the tree the node came from
  // even if a new snapshot is published during the load.
  loadGrowthBaselineForComparison([self = weakRef(), request, task, zoomedPath, root = *rootPath,
                                   version = *snapshotIndexVersion,
                                   currentNode = std::move(currentNode)](const GrowthComparisonLoad& loaded) {
    auto model = self.lock();
    if (!model || (!loaded && isCancellation(loaded.error()))) {
      return;
    }
    if (!loaded) {
      // Recorded even for a superseded request, while the banner and the tab change only if this
      // request is still the current one.
      model->services_.recordDiagnostic(DiagnosticsEvent::growthBaselineLoadFailed, diagnosticsErrorOf(loaded.error()));
      if (model->growthBaselineRequestID == request) {
        model->growthBaselineRequestTask.reset();
        model->growthBaselineRequestID.reset();
        model->growthPipeline.cancel();
        model->setGrowthTab(std::nullopt);
        model->baselineFailure = BaselineFailure::comparisonLoad;
        model->baselineFailureDismissed = false;
      }
      return;
    }
    if (model->growthBaselineRequestID != request || task.isCancelled()) {
      return;
    }
    model->growthBaselineRequestTask.reset();
    model->growthBaselineRequestID.reset();
    // The load worked but there is no starting scan: the tab is emptied and no failure is shown.
    if (!*loaded) {
      model->growthPipeline.cancel();
      model->setGrowthTab(std::nullopt);
      model->clearBaselineFailure(BaselineFailure::comparisonLoad);
      return;
    }
    const LoadedGrowthBaseline& baseline = **loaded;
    GrowthAggregationKey key{root, zoomedPath, version, baseline.revision};
    // The diff starts only when the pipeline answers Start; for other answers there is nothing to
    // launch here.
    auto submission = model->growthPipeline.submit(key, key, true);
    if (std::holds_alternative<LatestBackgroundPipeline<GrowthAggregationKey, GrowthAggregationKey>::Start>(
            submission)) {
      model->startGrowthDiff(key, currentNode, baseline.root);
    }
  });
}

void ViewerViewModel::startGrowthDiff(const GrowthAggregationKey& key, std::optional<IndexNode> currentNode,
                                      std::shared_ptr<const BaselineNode> baselineRoot) {
  ViewerTask task;
  Executor& mainQueue = services_.mainQueue;
  Executor& background = services_.backgroundWork ? *services_.backgroundWork : ComputeExecutor::shared();
  // Reads only immutable values: the starting-scan tree and the published node captured at request.
  background.post([&mainQueue, self = weakRef(), token = task.token(), key, currentNode = std::move(currentNode),
                   baselineRoot = std::move(baselineRoot)] {
    GrowthTabModel tab =
        makeGrowthTabModel(*baselineRoot, key.rootPath, key.zoomedPath, currentNode, key.baselineRevision.createdAt);
    // The diff is not interrupted midway. A cancel during it is noticed here, and one that comes
    // after the post is caught by the key check in publishGrowthTab.
    if (token.stop_requested()) {
      return;
    }
    mainQueue.post([self, key, tab = std::move(tab)]() mutable {
      if (auto model = self.lock()) {
        model->publishGrowthTab(std::move(tab), key);
      }
    });
  });
  growthPipeline.attachTask(std::move(task), key);
}

GrowthTabModel ViewerViewModel::makeGrowthTabModel(const BaselineNode& baselineRoot, const std::string& rootPath,
                                                   const std::string& zoomedPath,
                                                   const std::optional<IndexNode>& currentNode,
                                                   Timestamp baselineDate) {
  const BaselineNode* baselineNode = findBaselineNode(baselineRoot, rootPath, zoomedPath);
  if (!baselineNode && !currentNode) {
    return GrowthTabModel{baselineDate, 0, {}, {}};
  }
  // A folder on one side only is compared with an empty one on the other.
  GrowthNode node = [&] {
    // A folder of 300 bytes that is gone gives 0 - 300 = -300 in total; a new one of 200 bytes
    // gives 200 - 0 = 200.
    if (!currentNode) {
      const IndexNode gone(baselineNode->name, 0, Timestamp{}, baselineNode->kind, std::nullopt);
      return GrowthDiff::diff(*baselineNode, gone);
    }
    if (!baselineNode) {
      return GrowthDiff::diff(BaselineNode{std::string(currentNode->name()), currentNode->kind(), 0, {}},
                              *currentNode);
    }
    return GrowthDiff::diff(*baselineNode, *currentNode);
  }();
  GrowthDiff::Entries entries = GrowthDiff::entries(node, zoomedPath, growthTabEntryLimit);
  return GrowthTabModel{baselineDate, node.currentSize - node.baselineSize, std::move(entries.growers),
                        std::move(entries.shrinkers)};
}

// The last gate before the screen, on the main queue. The key is stored before the tab is set, so
// whatever reacts to the new tab finds the key that belongs to it.
void ViewerViewModel::publishGrowthTab(GrowthTabModel model, const GrowthAggregationKey& key) {
  if (!growthPipeline.isActive(key)) {
    return;  // replaced by a newer comparison, or cancelled
  }
  clearBaselineFailure(BaselineFailure::comparisonLoad);
  growthPipeline.recordCompletion(key);
  growthPublishedKey = key;
  setGrowthTab(std::move(model));
  growthPipeline.complete(key, true);
}

std::optional<IndexNode> ViewerViewModel::publishedNode(std::string_view path) const {
  if (!snapshotRoot->has_value()) {
    return std::nullopt;
  }
  const std::optional<IndexNodeView> found = findIndexNode(**snapshotRoot, *rootPath, path);
  // A path that is not in the tree falls back to the root node, so none means only that no
  // snapshot is published.
  return found ? IndexNode(*found) : **snapshotRoot;
}

}  // namespace quorrel
