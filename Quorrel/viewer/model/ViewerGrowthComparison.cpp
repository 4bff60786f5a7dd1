/*
 * Compares the zoomed folder of the shown tree with the location's newest starting scan and
 * publishes the difference as the tab's growers and shrinkers. A request first loads the starting
 * scan through the baseline part, then submits a key to the pipeline, diffs on the background
 * executor and replies on the main queue. Until the submission a stale request is told by its ID,
 * and afterwards by its key no longer being the active one. The background half works on captured
 * values only, so all member state stays on the main queue.
 */
#include "Quorrel/viewer/model/ViewerGrowthComparison.h"

#include <utility>

#include "Quorrel/viewer/model/FindBaselineNode.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "core/documents/growth/GrowthDiff.h"

namespace quorrel {

ViewerGrowthComparison::ViewerGrowthComparison(ObjectWillChange& willChange, Context context)
    : growthTab(willChange, std::nullopt), context_(std::move(context)), replies_(context_.mainQueue, *this) {}

void ViewerGrowthComparison::stop() {
  if (growthBaselineRequestTask_) {
    growthBaselineRequestTask_->cancel();
    growthBaselineRequestTask_.reset();
  }
  // With the ID gone, a load that still answers matches no request, so it neither submits a
  // comparison nor shows a banner.
  growthBaselineRequestID_.reset();
  growthPipeline_.cancel();
  setGrowthTab(std::nullopt);
}

void ViewerGrowthComparison::setGrowthTab(std::optional<GrowthTabModel> tab) {
  if (!tab) {
    growthPublishedKey_.reset();
  }
  growthTab.set(std::move(tab));
  context_.retainedDataDidChange();
}

void ViewerGrowthComparison::publishForTesting(const GrowthAggregationKey& key, GrowthTabModel tab) {
  // publishGrowthTab drops a key that is not active, so the key has to be submitted first.
  growthPipeline_.submit(key, key, true);
  publishGrowthTab(std::move(tab), key);
}

void ViewerGrowthComparison::setLoadingGrowthBaselineForTesting(bool loading) {
  // isLoadingGrowthBaseline only asks whether a task is held, so an empty one is enough.
  growthBaselineRequestTask_ = loading ? std::optional(ViewerTask{}) : std::nullopt;
}

void ViewerGrowthComparison::retryGrowthAggregation(const std::string& zoomedPath) {
  growthPipeline_.cancel();  // the same key is no duplicate now
  requestGrowthAggregation(zoomedPath);
}

void ViewerGrowthComparison::requestGrowthAggregation(const std::string& zoomedPath) {
  const ViewerShownTree tree = context_.shownTree();
  // Without a tree nothing is touched: an earlier request and the tab on show stay as they are.
  if (!tree.root) {
    return;
  }
  const Uuid request = Uuid::random();
  // From here an earlier load's answer fails the ID comparison, even when the cancel below comes
  // too late to stop it.
  growthBaselineRequestID_ = request;
  if (growthBaselineRequestTask_) {
    growthBaselineRequestTask_->cancel();
  }
  // A comparison of another folder or tree must not publish while this request loads its baseline.
  if (const auto& active = growthPipeline_.active();
      active && (active->key.rootPath != tree.rootPath || active->key.zoomedPath != zoomedPath ||
                 active->key.indexVersion != tree.version)) {
    // A comparison of /a at version 4 ends here when /a/b or version 5 is asked for, but runs on
    // when /a at version 4 is asked for again.
    growthPipeline_.cancel(false);
  }
  context_.baseline.clearBaselineFailure(ViewerGrowthBaseline::BaselineFailure::comparisonLoad);
  std::optional<IndexNode> currentNode;
  // A folder missing from the current tree is no reason to stop: the request goes on without a
  // node, and the diff then shows the folder as shrunk to nothing.
  if (const std::optional<IndexNodeView> found = findIndexNode(*tree.root, tree.rootPath, zoomedPath)) {
    currentNode = IndexNode(*found);
  }
  runGrowthAggregation(request, zoomedPath, std::move(currentNode));
}

void ViewerGrowthComparison::runGrowthAggregation(const Uuid& request, const std::string& zoomedPath,
                                                  std::optional<IndexNode> currentNode) {
  ViewerTask task;
  growthBaselineRequestTask_ = task;
  // The root path and version are captured before the load, so the key names the tree the node
  // came from even if a newer one is shown when the load answers.
  const ViewerShownTree tree = context_.shownTree();
  // The load answers on the main queue, and only while the starting-scan part lives, as this does.
  context_.baseline.loadGrowthBaselineForComparison(
      [this, alive = replies_.liveness(), request, task, zoomedPath, root = std::string(tree.rootPath),
       version = tree.version,
       currentNode = std::move(currentNode)](const ViewerGrowthBaseline::GrowthComparisonLoad& loaded) {
        using Failure = ViewerGrowthBaseline::BaselineFailure;
        // Liveness is tested first because everything after it reaches through `this`.
        if (!alive() || (!loaded && ViewerGrowthBaseline::isCancellation(loaded.error()))) {
          return;
        }
        if (!loaded) {
          // The failure is recorded even for a request since replaced, but only the current
          // request may clear the tab and show the banner.
          context_.recordDiagnostic(DiagnosticsEvent::growthBaselineLoadFailed,
                                    ViewerGrowthBaseline::diagnosticsErrorOf(loaded.error()));
          if (growthBaselineRequestID_ == request) {
            growthBaselineRequestTask_.reset();
            growthBaselineRequestID_.reset();
            growthPipeline_.cancel();
            setGrowthTab(std::nullopt);
            context_.baseline.reportBaselineFailure(Failure::comparisonLoad);
          }
          return;
        }
        if (growthBaselineRequestID_ != request || task.isCancelled()) {
          return;
        }
        growthBaselineRequestTask_.reset();
        growthBaselineRequestID_.reset();
        // A location without a starting scan is no failure: the tab goes away, and so does the
        // banner of an earlier failed load.
        if (!*loaded) {
          growthPipeline_.cancel();
          setGrowthTab(std::nullopt);
          context_.baseline.clearBaselineFailure(Failure::comparisonLoad);
          return;
        }
        const LoadedGrowthBaseline& baseline = **loaded;
        // The starting scan's revision is part of the key, so the same folder of the same tree is
        // compared anew once another starting scan is loaded.
        GrowthAggregationKey key{root, zoomedPath, version, baseline.revision};
        auto submission = growthPipeline_.submit(key, key, true);
        if (std::holds_alternative<Pipeline::Start>(submission)) {
          startGrowthDiff(key, currentNode, baseline.root);
        }
      });
}

void ViewerGrowthComparison::startGrowthDiff(const GrowthAggregationKey& key, std::optional<IndexNode> currentNode,
                                             std::shared_ptr<const BaselineNode> baselineRoot) {
  ViewerTask task;
  // Reads only immutable values: the starting-scan tree and the published node captured at request.
  context_.backgroundWork.post([reply = replies_.reply(), token = task.token(), key,
                                currentNode = std::move(currentNode), baselineRoot = std::move(baselineRoot)] {
    GrowthTabModel tab =
        makeGrowthTabModel(*baselineRoot, key.rootPath, key.zoomedPath, currentNode, key.baselineRevision.createdAt);
    // This only saves a useless reply. A cancel may still come between this check and the main
    // queue, which is why publishGrowthTab checks the key again.
    if (token.stop_requested()) {
      return;
    }
    reply([key, tab = std::move(tab)](ViewerGrowthComparison& comparison) mutable {
      comparison.publishGrowthTab(std::move(tab), key);
    });
  });
  growthPipeline_.attachTask(std::move(task), key);
}

GrowthTabModel ViewerGrowthComparison::makeGrowthTabModel(const BaselineNode& baselineRoot, const std::string& rootPath,
                                                          const std::string& zoomedPath,
                                                          const std::optional<IndexNode>& currentNode,
                                                          Timestamp baselineDate) {
  const BaselineNode* baselineNode = findBaselineNode(baselineRoot, rootPath, zoomedPath);
  if (!baselineNode && !currentNode) {
    // Unknown on both sides: the tab still carries the starting scan's date, with a change of 0
    // and no rows.
    return GrowthTabModel{baselineDate, 0, {}, {}};
  }
  // A folder on one side only is compared with an empty one on the other.
  GrowthNode node = [&] {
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
  // The total comes from the folder's own sizes, not from the rows, so it also counts changes the
  // entry limit leaves out. 800 bytes then and 1,000 now give 200.
  return GrowthTabModel{baselineDate, node.currentSize - node.baselineSize, std::move(entries.growers),
                        std::move(entries.shrinkers)};
}

void ViewerGrowthComparison::publishGrowthTab(GrowthTabModel model, const GrowthAggregationKey& key) {
  if (!growthPipeline_.isActive(key)) {
    return;  // replaced by a newer comparison, or cancelled
  }
  context_.baseline.clearBaselineFailure(ViewerGrowthBaseline::BaselineFailure::comparisonLoad);
  growthPipeline_.recordCompletion(key);
  // Set before the tab, so the retained-data callback inside setGrowthTab already finds the
  // matching key.
  growthPublishedKey_ = key;
  setGrowthTab(std::move(model));
  // Completion comes last: whoever waits for the comparison to end then finds the new tab in
  // place.
  growthPipeline_.complete(key, true);
}

}  // namespace quorrel
