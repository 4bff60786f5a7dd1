#pragma once

#include <algorithm>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>

#include "Quorrel/growth/DeltaTreemapAnalysis.h"
#include "Quorrel/viewer/layoutjobs/VisualizationJobExecutor.h"
#include "Quorrel/viewer/layoutjobs/VisualizationLayoutEngine.h"
#include "Quorrel/viewer/layoutjobs/VisualizationLayoutKeys.h"
#include "Quorrel/viewer/layoutjobs/VisualizationRedrawTiming.h"
#include "Quorrel/viewer/layoutjobs/VisualizationWarmup.h"
#include "Quorrel/viewer/layoutjobs/VisualizationWarmupContext.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "Quorrel/viewer/model/TreemapRenderCache.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/memory/HeapStatistics.h"

namespace quorrel {

// The layout requests of one viewer window: the treemap, sunburst and icicle views ask here for a
// picture of the zoomed folder at a size and colouring. Each request becomes a key; the model's
// latest-wins pipeline of its kind runs one job at a time on the compute threads (what the user
// waits for ahead of refreshes and warm-ups) and the finished render is published here, on the
// main queue, while its key is still the pipeline's active key: that test is the only gate, so
// an older job can never publish over a newer one. The last few treemap renders are kept, so a
// recent zoom, size or colouring comes back without a new layout (a colouring alone is only
// drawn again).
//
// The model owns the published renders and the cache, as handles it cannot look into: these
// requests wrap each typed render with the allocations it keeps alive, publish it through the
// model's setters (which keep the retained-memory estimate and the command line's waiters up to
// date), and read their own renders back with `treemapRenderOf` and its kin.
//
// The model owns it (attach); main queue only. Jobs hold neither the model nor this: a result
// arriving after the window closed is dropped.
template <VisualizationLayoutEngine Engine>
class ViewerLayoutRequests final : public ViewerVisualizationRequests {
 public:
  using TreemapRender = typename Engine::TreemapRender;
  using SunburstRender = typename Engine::SunburstRender;
  using IcicleRender = typename Engine::IcicleRender;

  // What the requests use of the app; each must outlive them.
  struct Services {
    Executor& mainQueue;
    Executor& workers;   // compute threads
    Executor& disposal;  // where replaced renders are freed: any thread but the main one
    const Clock& clock;  // monotonic: redraw timing
    std::shared_ptr<UserDefaults> settings;
    std::function<Timestamp()> currentDate;
  };

  // Makes the requests of `model` and hands them to it; they live as long as the model does.
  static ViewerLayoutRequests& attach(ViewerViewModel& model, Services services, std::shared_ptr<const Engine> engine) {
    std::unique_ptr<ViewerLayoutRequests> requests(
        new ViewerLayoutRequests(model, std::move(services), std::move(engine)));
    ViewerLayoutRequests& attached = *requests;
    model.attachRequests(std::move(requests));
    return attached;
  }

  void warmVisualization(ViewerViewModel&, TreemapRequestPriority priority) override {
    warmup.refreshActiveVisualization(priority);
  }
  void scheduleVisualizationWarmup(ViewerViewModel&) override { warmup.schedule(); }
  void cancelVisualizationWarmup(ViewerViewModel&) override { warmup.cancel(); }
  void forgetVisualizationWarmupContext(ViewerViewModel&) override { warmup.context.reset(); }
  std::optional<RedrawInProgress> redrawInProgress() const override {
    if (!redraws.visualizationRedrawStartedAt->has_value() || !redraws.visualizationRedrawKind->has_value()) {
      return std::nullopt;
    }
    return RedrawInProgress{**redraws.visualizationRedrawKind, **redraws.visualizationRedrawStartedAt};
  }

  // Asks for a treemap of the zoomed folder at `width` × `height` points drawn at `scale`.
  // Nothing without a tree or with a size no view can have.
  void requestTreemapLayout(const VisualizationColoring& coloring, TreemapRequestPriority priority, double width,
                            double height, double scale) {
    const std::optional<VisualizationPixelSize> pixels = VisualizationPixelSize::of(width, height, scale);
    if (!model_.snapshotRoot->has_value() || !pixels) {
      return;
    }
    rememberForWarmup(coloring, priority, {width, height}, scale);
    TreemapLayoutKey key =
        makeTreemapLayoutKey(keyState(), coloring, TreemapDisplaySettings::read(*services_.settings), *pixels);
    resetGrowthColouring(key);
    auto submission = model_.treemapPipeline.submit(key, PendingLayoutRequest{key, {width, height}, scale, priority},
                                                    false, preemptsRunningJob<PendingLayoutRequest>(priority));
    if (const auto* start = std::get_if<typename TreemapPipeline::Start>(&submission)) {
      startTreemapRequest(start->entry.request);
    } else if (std::holds_alternative<typename TreemapPipeline::Duplicate>(submission) &&
               key.semanticColorMode == SemanticColorMode::growthDelta && model_.treemapRender->has_value()) {
      requestDeltaTreemapAnalysis(*treemapRenderOf(*model_.treemapRender), {width, height}, scale);
    }
  }

  // Asks for a sunburst; the colouring's semantic mode is one the sunburst draws (callers pass
  // the others as `fileKind`).
  void requestSunburstLayout(const VisualizationColoring& coloring, TreemapRequestPriority priority, double width,
                             double height, double scale) {
    const std::optional<VisualizationPixelSize> pixels = VisualizationPixelSize::of(width, height, scale);
    if (!model_.snapshotRoot->has_value() || !pixels) {
      return;
    }
    rememberForWarmup(coloring, priority, {width, height}, scale);
    SunburstLayoutKey key = makeSunburstLayoutKey(keyState(), coloring, *pixels);
    auto submission = model_.sunburstPipeline.submit(key, SunburstPendingRequest{key, {width, height}, scale, priority},
                                                     false, preemptsRunningJob<SunburstPendingRequest>(priority));
    if (const auto* start = std::get_if<typename SunburstPipeline::Start>(&submission)) {
      startSunburstLayout(start->entry.request);
    }
  }

  // Asks for an icicle; it takes no part in the warm-up and never cancels a running job.
  void requestIcicleLayout(ColorMode colorMode, ColorTheme colorTheme, double width, double height, double scale) {
    const std::optional<VisualizationPixelSize> pixels = VisualizationPixelSize::of(width, height, scale);
    if (!model_.snapshotRoot->has_value() || !pixels) {
      return;
    }
    IcicleLayoutKey key = makeIcicleLayoutKey(keyState(), colorMode, colorTheme, *pixels);
    auto submission = model_.iciclePipeline.submit(key, IciclePendingRequest{key, {width, height}, scale}, false);
    if (const auto* start = std::get_if<typename IciclePipeline::Start>(&submission)) {
      startIcicleLayout(start->entry.request);
    }
  }

  // The starting scan changed: Growth renders, shown or kept, were coloured against the old one.
  // The model drops them; what it let go is freed here, off the main queue.
  void discardGrowthDeltaTreemapRenders(ViewerViewModel&) override {
    cancelDeltaTreemap(GrowthColouringState::idle);
    std::optional<ViewerTreemapRender> shown = *model_.treemapRender;
    auto kept = model_.treemapRenderCache().entries();
    model_.growthBaselineDidChange();
    releaseOffMainQueue(std::move(shown));
    releaseOffMainQueue(std::move(kept));
  }

  // The render a handle of these requests carries, under the handle's key; none without one.
  // Sound because only these requests store renders in their model.
  static std::shared_ptr<const TreemapRender> treemapRenderOf(const std::optional<ViewerTreemapRender>& handle) {
    return handle ? std::static_pointer_cast<const TreemapRender>(handle->render) : nullptr;
  }
  static std::shared_ptr<const SunburstRender> sunburstRenderOf(const std::optional<ViewerSunburstRender>& handle) {
    return handle ? std::static_pointer_cast<const SunburstRender>(handle->render) : nullptr;
  }
  static std::shared_ptr<const IcicleRender> icicleRenderOf(const std::optional<ViewerIcicleRender>& handle) {
    return handle ? std::static_pointer_cast<const IcicleRender>(handle->render) : nullptr;
  }

  VisualizationRedrawTiming redraws;
  VisualizationWarmup warmup;

 private:
  using TreemapPipeline = LatestBackgroundPipeline<TreemapLayoutKey, PendingLayoutRequest>;
  using SunburstPipeline = LatestBackgroundPipeline<SunburstLayoutKey, SunburstPendingRequest>;
  using IciclePipeline = LatestBackgroundPipeline<IcicleLayoutKey, IciclePendingRequest>;
  using TimePoint = Clock::TimePoint;
  enum class GrowthColouringState { idle, waitingForScan };
  enum class TreemapJobKind { layout, reraster };

  ViewerLayoutRequests(ViewerViewModel& model, Services services, std::shared_ptr<const Engine> engine)
      : redraws(model.objectWillChange, services.clock),
        warmup(model, services.mainQueue, services.settings, services.clock,
               {[this](const VisualizationColoring& coloring, TreemapRequestPriority priority, double width,
                       double height, double scale) { requestTreemapLayout(coloring, priority, width, height, scale); },
                [this](const VisualizationColoring& coloring, TreemapRequestPriority priority, double width,
                       double height,
                       double scale) { requestSunburstLayout(coloring, priority, width, height, scale); }}),
        model_(model),
        services_(std::move(services)),
        engine_(std::move(engine)),
        jobs_(services_.workers),
        treeObservation_(model.snapshotRoot.subscribe([this](const std::optional<IndexNode>& root) {
          if (!root) {
            discardRenders();
          }
        })) {}

  // An interactive request that has to wait stops a refresh or warm-up job, never another
  // interactive one.
  template <class Request>
  static auto preemptsRunningJob(TreemapRequestPriority priority) {
    return [priority](const typename LatestBackgroundPipeline<decltype(Request::key), Request>::Entry& active) {
      return priority == TreemapRequestPriority::interactive &&
             active.request.priority != TreemapRequestPriority::interactive;
    };
  }

  static VisualizationJobPriority jobPriorityOf(TreemapRequestPriority priority) {
    return priority == TreemapRequestPriority::interactive ? VisualizationJobPriority::userInitiated
                                                           : VisualizationJobPriority::utility;
  }

  VisualizationKeyState keyState() const {
    VisualizationKeyState state;
    state.rootPath = *model_.rootPath;
    state.zoomedPath = *model_.navigation().treemapZoomedPath;
    state.indexVersion = *model_.snapshotIndexVersion;
    state.highlightedCategory = *model_.fileKinds().selectedFileKindCategory;
    state.now = services_.currentDate();
    state.showFreeSpace = *model_.capacity().showFreeSpace;
    state.showOtherUsedSpace = *model_.capacity().showOtherUsedSpace;
    state.freeBytes = *model_.capacity().animatedFreeSpaceBytes;
    state.capacityBytes = *model_.capacity().volumeTotalCapacityBytes;
    state.scanScope = model_.capacity().scanScope();
    state.rootSize = (*model_.snapshotRoot)->size();
    state.growthBaselineRevisionID = model_.requestBookkeeping.lastDeltaTreemapBaselineRevisionID;
    return state;
  }

  // The zoomed folder in the tree shown, or the root when the tree no longer holds it.
  IndexNode zoomedSubtree(const std::string& zoomedPath) const {
    return IndexNode(findSubtreeNode(**model_.snapshotRoot, *model_.rootPath, zoomedPath));
  }

  void rememberForWarmup(const VisualizationColoring& coloring, TreemapRequestPriority priority, ViewerLayoutSize size,
                         double scale) {
    if (priority == TreemapRequestPriority::warmup) {
      return;
    }
    warmup.context = VisualizationWarmupContext{size, scale, coloring};
    warmup.schedule();
  }

  // A request that changes more than the baseline stops the Growth colouring under way; one for
  // the same picture leaves it be only while it can go on (Growth mode, scan complete).
  void resetGrowthColouring(const TreemapLayoutKey& key) {
    TreemapLayoutKey baseKey = key.withBaselineRevision(std::nullopt);
    const bool growth = key.semanticColorMode == SemanticColorMode::growthDelta;
    const bool complete = *model_.scanState == ViewerScanState::complete;
    std::optional<TreemapLayoutKey>& latest = model_.requestBookkeeping.latestTreemapRequestBaseKey;
    if (latest != baseKey) {
      latest = std::move(baseKey);
      cancelDeltaTreemap(!growth || complete ? GrowthColouringState::idle : GrowthColouringState::waitingForScan);
    } else if (!growth) {
      cancelDeltaTreemap(GrowthColouringState::idle);
    } else if (!complete) {
      cancelDeltaTreemap(GrowthColouringState::waitingForScan);
    }
  }

  void cancelDeltaTreemap(GrowthColouringState state) {
    model_.deltaTreemap().cancelDeltaTreemap(state == GrowthColouringState::idle
                                                 ? DeltaTreemapState{DeltaTreemapState::Idle{}}
                                                 : DeltaTreemapState{DeltaTreemapState::WaitingForScan{}});
  }

  // Colours a Growth render that just became current by change since the starting scan: its real
  // tiles are compared with the starting scan and the picture drawn again, both off the main
  // queue. A render of a superseded request or of an older tree changes nothing.
  void requestDeltaTreemapAnalysis(const TreemapRender& render, ViewerLayoutSize size, double scale) {
    using State = DeltaTreemapState;
    if (render.key.semanticColorMode != SemanticColorMode::growthDelta) {
      model_.deltaTreemap().cancelDeltaTreemap(State{State::Idle{}});
      return;
    }
    if (*model_.scanState != ViewerScanState::complete) {
      model_.deltaTreemap().cancelDeltaTreemap(State{State::WaitingForScan{}});
      return;
    }
    TreemapLayoutKey baseKey = render.key.withBaselineRevision(std::nullopt);
    if (model_.requestBookkeeping.latestTreemapRequestBaseKey != baseKey ||
        render.key.indexVersion != *model_.snapshotIndexVersion || !model_.snapshotRoot->has_value()) {
      return;
    }
    const std::optional<IndexNodeView> zoomNode = findIndexNode(**model_.snapshotRoot, *model_.rootPath, render.key.zoomedPath);
    if (!zoomNode) {
      model_.deltaTreemap().cancelDeltaTreemap(
          State{State::Failed{std::string(ViewerDeltaTreemap::growthColoringWaitingText)}});
      return;
    }
    GrowthColouringRequest request{std::move(baseKey),
                                   std::make_shared<const TreemapRender>(render),
                                   IndexNode(*zoomNode),
                                   Engine::deltaTreemapVisibleItems(render),
                                   model_.deltaTreemap().deltaTreemapConfiguration(),
                                   size, scale, {}, {}};
    if (static_cast<std::int64_t>(request.items.size()) > request.configuration.maximumTargets) {
      model_.deltaTreemap().cancelDeltaTreemap(State{State::OverVisibleLimit{request.configuration.maximumTargets}});
      return;
    }
    request.id = model_.deltaTreemap().beginDeltaTreemap(request.task);
    model_.growthBaseline().loadGrowthBaselineForComparison(
        [alive = std::weak_ptr<const int>(alive_), self = this,
         request = std::move(request)](const ViewerGrowthBaseline::GrowthComparisonLoad& loaded) mutable {
          if (alive.lock()) {
            self->colourWithStartingScan(std::move(request), loaded);
          }
        });
  }

  // One Growth colouring request: what it captured when it was accepted.
  struct GrowthColouringRequest {
    TreemapLayoutKey baseKey;  // the render's key without a starting scan
    std::shared_ptr<const TreemapRender> render;
    IndexNode zoomNode;
    std::vector<DeltaTreemapVisibleItem> items;
    DeltaTreemapVisibleAnalysisConfiguration configuration;
    ViewerLayoutSize size;
    double scale = 1;
    ViewerTask task;
    Uuid id;
  };
  using GrowthProjection = std::expected<std::optional<TreemapRender>, DeltaTreemapAnalysisError>;

  // Whether `request` may still write: its token, not cancelled, the same picture of the same tree.
  bool isCurrent(const GrowthColouringRequest& request) const {
    return model_.deltaTreemap().deltaTreemapRequestID() == request.id && !request.task.isCancelled() &&
           model_.requestBookkeeping.latestTreemapRequestBaseKey == request.baseKey &&
           *model_.snapshotIndexVersion == request.baseKey.indexVersion;
  }

  void colourWithStartingScan(GrowthColouringRequest request, const ViewerGrowthBaseline::GrowthComparisonLoad& loaded) {
    using State = DeltaTreemapState;
    if (!loaded) {
      if (ViewerGrowthBaseline::isCancellation(loaded.error())) {
        return;
      }
      model_.recordDiagnostic(DiagnosticsEvent::growthBaselineLoadFailed,
                              ViewerGrowthBaseline::diagnosticsErrorOf(loaded.error()));
      if (model_.deltaTreemap().deltaTreemapRequestID() == request.id) {
        model_.deltaTreemap().settleDeltaTreemap(
            State{State::Failed{std::string(ViewerDeltaTreemap::growthColoringFailedText)}});
      }
      return;
    }
    if (!isCurrent(request)) {
      return;
    }
    if (!*loaded) {
      model_.requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
      model_.deltaTreemap().settleDeltaTreemap(State{State::NoBaseline{}});
      return;
    }
    const LoadedGrowthBaseline& baseline = **loaded;
    const std::string revisionID = std::filesystem::path(baseline.revision.fileURL).filename().string();
    const State ready{State::Ready{revisionID, baseline.revision.createdAt}};
    TreemapLayoutKey key = request.render->key.withBaselineRevision(revisionID);
    if (std::optional<ViewerTreemapRender> hit = model_.cachedTreemapRender(request.zoomNode, key);
        hit && Engine::allLeavesHaveDeltaFacts(*treemapRenderOf(hit))) {
      model_.requestBookkeeping.lastDeltaTreemapBaselineRevisionID = revisionID;
      model_.deltaTreemap().settleDeltaTreemap(ready);
      const auto relabelled = std::make_shared<const TreemapRender>(treemapRenderOf(hit)->withKey(hit->key));
      publishTreemap(ViewerTreemapRender{hit->key, relabelled, std::move(hit->retainedAllocations)});
      return;
    }
    ViewerTask task = request.task;
    jobs_.post(VisualizationJobPriority::userInitiated,
               [&mainQueue = services_.mainQueue, alive = std::weak_ptr<const int>(alive_), self = this,
                engine = engine_, stop = task.token(), baseline = DeltaTreemapBaseline{DeltaTreemapBaseline::Captured{baseline.root, baseline.revision.createdAt}},
                key = std::move(key), request = std::move(request), ready]() mutable {
                 GrowthProjection projection = project(*engine, request, baseline, key, stop);
                 mainQueue.post([alive, self, request = std::move(request), projection = std::move(projection),
                                 ready = std::move(ready)]() mutable {
                   if (alive.lock()) {
                     self->finishGrowthColouring(request, std::move(projection), ready);
                   }
                 });
               });
  }

  // The comparison and the new picture, on a compute thread; nothing once stopped.
  static GrowthProjection project(const Engine& engine, const GrowthColouringRequest& request,
                                  const DeltaTreemapBaseline& baseline, const TreemapLayoutKey& key,
                                  std::stop_token stop) {
    auto analysis = DeltaTreemapAnalysis::analyzeVisibleItems(request.items, request.baseKey.rootPath,
                                                             request.baseKey.zoomedPath, baseline,
                                                             request.configuration, stop);
    if (!analysis) {
      if (const auto* error = std::get_if<DeltaTreemapAnalysisError>(&analysis.error())) {
        return std::unexpected(*error);
      }
      return std::nullopt;
    }
    return engine.colourTreemapByGrowth(*request.render, analysis->currentFactsByPath, key, request.size,
                                        request.scale, stop);
  }

  void finishGrowthColouring(const GrowthColouringRequest& request, GrowthProjection projection,
                             const DeltaTreemapState& ready) {
    using State = DeltaTreemapState;
    if (!isCurrent(request) || (projection && !*projection)) {
      releaseOffMainQueue(std::move(projection));
      return;
    }
    if (!projection) {
      const DeltaTreemapAnalysisError& error = projection.error();
      if (const auto* targets = std::get_if<DeltaTreemapAnalysisError::VisibleTargetLimitExceeded>(&error.payload)) {
        model_.deltaTreemap().settleDeltaTreemap(State{State::OverVisibleLimit{targets->maximum}});
      } else if (const auto* prefixes =
                     std::get_if<DeltaTreemapAnalysisError::VisiblePrefixLimitExceeded>(&error.payload)) {
        model_.deltaTreemap().settleDeltaTreemap(State{State::OverVisibleLimit{prefixes->maximum}});
      } else {
        model_.recordDiagnostic(DiagnosticsEvent::growthProjectionFailed, DiagnosticsError::of(error.code()));
        model_.deltaTreemap().settleDeltaTreemap(
            State{State::Failed{std::string(ViewerDeltaTreemap::growthColoringFailedText)}});
      }
      return;
    }
    ++model_.requestBookkeeping.completedDeltaTreemapAnalysisCount;
    model_.requestBookkeeping.lastDeltaTreemapBaselineRevisionID = std::get<State::Ready>(ready.value).revisionID;
    model_.deltaTreemap().settleDeltaTreemap(ready);
    const ViewerTreemapRender handle = handleOf(std::make_shared<const TreemapRender>(std::move(**projection)));
    publishTreemap(handle);
    cacheTreemapRender(request.zoomNode, handle);
  }

  // Starts a request that just became the pipeline's active entry: a cached render of the very
  // picture is published at once, one of the same tiles is only drawn again, else a full layout.
  void startTreemapRequest(const PendingLayoutRequest& request) {
    if (!model_.snapshotRoot->has_value()) {
      return;  // the model cancels the pipelines whenever it drops its tree
    }
    const IndexNode subtree = zoomedSubtree(request.key.zoomedPath);
    if (std::optional<ViewerTreemapRender> hit = model_.cachedTreemapRender(subtree, request.key)) {
      // The kept render relabelled too, so what the view draws answers the request.
      const auto relabelled = std::make_shared<const TreemapRender>(treemapRenderOf(hit)->withKey(hit->key));
      publishTreemap(ViewerTreemapRender{hit->key, relabelled, std::move(hit->retainedAllocations)});
      requestDeltaTreemapAnalysis(*relabelled, request.size, request.scale);
      continueTreemap(model_.treemapPipeline.complete(request.key, true));
      return;
    }
    if (std::optional<TreemapRender> reusable = reusableTreemapRender(subtree, request.key)) {
      startTreemapJob(request, subtree, TreemapJobKind::reraster,
                      [engine = engine_, request, reused = std::move(*reusable)](std::stop_token stop) {
                        return engine->rerasterTreemap(request, reused, stop);
                      });
    } else {
      startTreemapJob(request, subtree, TreemapJobKind::layout,
                      [engine = engine_, request, subtree](std::stop_token stop) {
                        return engine->layoutTreemap(request, subtree, stop);
                      });
    }
  }

  // The most recent cached render of the same subtree and tiles, whatever its colours; without
  // the Growth facts of another baseline.
  std::optional<TreemapRender> reusableTreemapRender(const IndexNode& subtree, const TreemapLayoutKey& key) {
    const auto& entries = model_.treemapRenderCache().entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      if (!entry->key.subtree.isSameNode(subtree) || !sharesTreemapGeometry(entry->key.view, key)) {
        continue;
      }
      const ViewerTreemapRender reused = entry->render;
      model_.cachedTreemapRender(subtree, reused.key);  // a use: the newest now
      const TreemapRender& typed = *treemapRenderOf(reused);
      if (reused.key.semanticBaselineRevisionID == key.semanticBaselineRevisionID) {
        return typed;
      }
      return Engine::withoutGrowthFacts(typed);
    }
    return std::nullopt;
  }

  template <class Compute>
  void startTreemapJob(const PendingLayoutRequest& request, const IndexNode& subtree, TreemapJobKind kind,
                       Compute compute) {
    const std::optional<TimePoint> startedAt = beginRedraw(VisualizationKind::treemap, request.priority);
    launch(model_.treemapPipeline, request.key, jobPriorityOf(request.priority), std::move(compute),
           [request, subtree, kind, startedAt](ViewerLayoutRequests& self, std::optional<TreemapRender> result,
                                               std::stop_token stop) {
             self.completeTreemapJob(request, subtree, kind, startedAt, std::move(result), stop);
           });
  }

  void completeTreemapJob(const PendingLayoutRequest& request, const IndexNode& subtree, TreemapJobKind kind,
                          std::optional<TimePoint> startedAt, std::optional<TreemapRender> result,
                          std::stop_token stop) {
    TreemapPipeline& pipeline = model_.treemapPipeline;
    if (!pipeline.isActive(request.key)) {
      releaseOffMainQueue(std::move(result));
      return;
    }
    if (startedAt) {
      finishRedraw(VisualizationKind::treemap, *startedAt);
    }
    if (!result || stop.stop_requested()) {
      continueTreemap(pipeline.complete(request.key, false));
      return;
    }
    pipeline.recordCompletion(request.key);
    ViewerViewModel::RequestBookkeeping& counts = model_.requestBookkeeping;
    if (kind == TreemapJobKind::layout) {
      ++counts.completedTreemapRecursiveLayoutCount;
      ++counts.completedTreemapInteractionIndexBuildCount;
    } else {
      ++counts.completedTreemapRerasterCount;
    }
    const ViewerTreemapRender handle = handleOf(std::make_shared<const TreemapRender>(std::move(*result)));
    publishTreemap(handle);
    cacheTreemapRender(subtree, handle);
    requestDeltaTreemapAnalysis(*treemapRenderOf(handle), request.size, request.scale);
    continueTreemap(pipeline.complete(request.key, true));
  }

  // Keeps `render`; whatever the cache lets go is freed off the main queue.
  void cacheTreemapRender(const IndexNode& subtree, ViewerTreemapRender render) {
    releaseOffMainQueue(model_.storeTreemapRender(subtree, std::move(render)));
  }

  void continueTreemap(const typename TreemapPipeline::Completion& completion) {
    if (const auto* start = std::get_if<typename TreemapPipeline::Start>(&completion)) {
      startTreemapRequest(start->entry.request);
    }
  }

  void startSunburstLayout(const SunburstPendingRequest& request) {
    if (!model_.snapshotRoot->has_value()) {
      return;
    }
    const std::optional<TimePoint> startedAt = beginRedraw(VisualizationKind::sunburst, request.priority, false);
    launch(
        model_.sunburstPipeline, request.key, jobPriorityOf(request.priority),
        [engine = engine_, request, subtree = zoomedSubtree(request.key.zoomedPath)](std::stop_token) {
          return std::make_shared<const SunburstRender>(engine->layoutSunburst(request, subtree));
        },
        [key = request.key, startedAt](ViewerLayoutRequests& self, std::shared_ptr<const SunburstRender> render,
                                       std::stop_token stop) {
          self.completeLayoutJob(self.model_.sunburstPipeline, key, VisualizationKind::sunburst, startedAt, stop,
                                 &ViewerViewModel::setSunburstRender, std::move(render));
        });
  }

  // The icicle's redraws count as the treemap's: there is no icicle kind of visualisation.
  void startIcicleLayout(const IciclePendingRequest& request) {
    if (!model_.snapshotRoot->has_value()) {
      return;
    }
    const TimePoint startedAt = redraws.begin(VisualizationKind::treemap, false);
    launch(
        model_.iciclePipeline, request.key, VisualizationJobPriority::userInitiated,
        [engine = engine_, request, subtree = zoomedSubtree(request.key.zoomedPath)](std::stop_token) {
          return std::make_shared<const IcicleRender>(engine->layoutIcicle(request, subtree));
        },
        [key = request.key, startedAt](ViewerLayoutRequests& self, std::shared_ptr<const IcicleRender> render,
                                       std::stop_token stop) {
          self.completeLayoutJob(self.model_.iciclePipeline, key, VisualizationKind::treemap, startedAt, stop,
                                 &ViewerViewModel::setIcicleRender, std::move(render));
        });
  }

  // The completion of a sunburst or icicle job: the render is published through `set` only while
  // its key is active and it was not cancelled; either way the pipeline moves on to its waiting
  // request.
  template <class Key, class Request, class Render>
  void completeLayoutJob(LatestBackgroundPipeline<Key, Request>& pipeline, const Key& key, VisualizationKind kind,
                         std::optional<TimePoint> startedAt, std::stop_token stop,
                         void (ViewerViewModel::*set)(std::optional<ViewerRenderHandle<Key>>),
                         std::shared_ptr<const Render> render) {
    if (!pipeline.isActive(key)) {
      releaseOffMainQueue(std::move(render));
      return;
    }
    if (startedAt) {
      finishRedraw(kind, *startedAt);
    }
    const bool published = !stop.stop_requested();
    if (published) {
      pipeline.recordCompletion(key);
      publish(set, handleOf(std::move(render)));
    } else {
      releaseOffMainQueue(std::move(render));
    }
    const auto completion = pipeline.complete(key, published);
    if (const auto* start = std::get_if<typename LatestBackgroundPipeline<Key, Request>::Start>(&completion)) {
      if constexpr (std::is_same_v<Request, SunburstPendingRequest>) {
        startSunburstLayout(start->entry.request);
      } else {
        startIcicleLayout(start->entry.request);
      }
    }
  }

  // Runs `compute` with the job's stop token on the compute threads and hands its result to
  // `complete` on the main queue, unless these requests are gone by then.
  template <class Key, class Request, class Compute, class Complete>
  void launch(LatestBackgroundPipeline<Key, Request>& pipeline, const Key& key, VisualizationJobPriority priority,
              Compute compute, Complete complete) {
    ViewerTask task;
    jobs_.post(priority, [&mainQueue = services_.mainQueue, alive = std::weak_ptr<const int>(alive_), self = this,
                          stop = task.token(), compute = std::move(compute),
                          complete = std::move(complete)]() mutable {
      auto result = compute(stop);
      mainQueue.post([alive, self, stop, result = std::move(result), complete = std::move(complete)]() mutable {
        if (alive.lock()) {
          complete(*self, std::move(result), stop);
        }
      });
    });
    pipeline.attachTask(std::move(task), key);
  }

  // A warm-up is no redraw anyone waits for: it is not timed.
  std::optional<TimePoint> beginRedraw(VisualizationKind kind, TreemapRequestPriority priority,
                                       bool userActionCounts = true) {
    if (priority == TreemapRequestPriority::warmup) {
      return std::nullopt;
    }
    return redraws.begin(kind, userActionCounts && priority == TreemapRequestPriority::interactive);
  }

  void finishRedraw(VisualizationKind kind, TimePoint startedAt) {
    model_.pacing().recordVisualizationRedraw(kind, redraws.finish(startedAt));
  }

  // `render` with what it keeps alive, as the model holds it.
  template <class Render>
  static auto handleOf(std::shared_ptr<const Render> render) {
    using Key = std::remove_cvref_t<decltype(render->key)>;
    std::vector<ViewerRetainedAllocationEstimate> retained = Engine::retainedAllocations(*render);
    Key key = render->key;
    return ViewerRenderHandle<Key>{std::move(key), std::move(render), std::move(retained)};
  }

  // Shows `handle` through the model's setter `set`; the handle replaced is freed off the main
  // queue.
  template <class Key>
  void publish(void (ViewerViewModel::*set)(std::optional<ViewerRenderHandle<Key>>),
               std::type_identity_t<std::optional<ViewerRenderHandle<Key>>> handle) {
    std::optional<ViewerRenderHandle<Key>> replaced = shownHandle<Key>();
    (model_.*set)(std::move(handle));
    releaseOffMainQueue(std::move(replaced));
  }
  void publishTreemap(std::optional<ViewerTreemapRender> handle) {
    publish(&ViewerViewModel::setTreemapRender, std::move(handle));
  }

  template <class Key>
  const std::optional<ViewerRenderHandle<Key>>& shownHandle() const {
    if constexpr (std::is_same_v<Key, TreemapLayoutKey>) {
      return *model_.treemapRender;
    } else if constexpr (std::is_same_v<Key, SunburstLayoutKey>) {
      return *model_.sunburstRender;
    } else {
      return *model_.icicleRender;
    }
  }

  // Lets a render's last reference go on a compute thread: freeing the tiles of a million files
  // takes longer than a main-queue task may. The allocator would keep the freed pages for a while
  // (a whole picture is tens of megabytes), so they are handed back at once.
  template <class T>
  void releaseOffMainQueue(T value) {
    services_.disposal.post([released = std::move(value)]() mutable {
      { const T gone = std::move(released); }
      returnFreeHeapMemory();
    });
  }

  // The tree was dropped (a new scan, or the viewer stopped): nothing drawn from it stays.
  void discardRenders() {
    publishTreemap(std::nullopt);
    publish(&ViewerViewModel::setSunburstRender, std::nullopt);
    publish(&ViewerViewModel::setIcicleRender, std::nullopt);
    auto kept = model_.treemapRenderCache().entries();
    model_.clearTreemapRenderCache();
    releaseOffMainQueue(std::move(kept));
    warmup.context.reset();
    model_.requestBookkeeping.latestTreemapRequestBaseKey.reset();
  }

  ViewerViewModel& model_;
  Services services_;
  std::shared_ptr<const Engine> engine_;
  VisualizationJobExecutor jobs_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);  // what jobs check before they complete
  ObservationToken treeObservation_;
};

}  // namespace quorrel
