/*
 * Joins the parts of a viewer window into one model: it builds them, passes them callbacks into
 * each other, and routes settings changes, growth baselines and tree updates between them. The
 * parts read the current tree through shownTree() instead of keeping it, so they must be stopped
 * before the tree is dropped. Work that comes back from timers, notifications or the volume actor
 * holds the model weakly and runs on the main queue. Rendering goes through `requests_`, which may
 * be null, so its uses are guarded. Creation goes through make(), and stop() empties the model.
 */
#include "Quorrel/viewer/model/ViewerViewModel.h"

#include <sstream>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerPaths.h"

namespace quorrel {
namespace {

// The ready quick filter of the catalogue named `id`.
std::optional<ViewerReadyMadeSearch> catalogueQuickFilter(std::string_view id) {
  // Two ways to find nothing: the text names no known filter, or the filter has no preset. Both
  // give nullopt.
  const std::optional<InvestigationQuickFilter::ID> parsed = fromRawValue<InvestigationQuickFilter::ID>(id);
  const std::optional<InvestigationQuickFilter> preset =
      parsed ? InvestigationQuickFilter::preset(*parsed) : std::nullopt;
  if (!preset) {
    return std::nullopt;
  }
  return ViewerReadyMadeSearch{id, preset->filter, preset->sort};
}

}  // namespace

// Construction is split in two because weak_from_this() gives an empty reference until a
// shared_ptr owns the model. Whatever needs a working weak reference, such as the observers, is
// set up after the constructor has returned.
std::shared_ptr<ViewerViewModel> ViewerViewModel::make(Services services, Arguments arguments) {
  // The three values are taken out here because `arguments` and `services` are moved from below.
  // An explicit flush interval fixes the pace: the refresh-rate setting is then neither applied
  // nor observed.
  const bool tracksRefreshRate = !arguments.flushInterval;
  const Duration interval = arguments.flushInterval.value_or(
      quorrel::flushInterval(SettingsStore::read(*services.settings, settings::uiRefreshRate)));
  const bool startsStorageSampling = arguments.startsStorageSampling;
  std::shared_ptr<ViewerViewModel> model(
      new ViewerViewModel(std::move(services), std::move(arguments), interval, tracksRefreshRate));
  model->installObservers();
  // The setting is read again after the observers are in place, so a change made between the first
  // read and the subscription is not lost.
  if (model->pacing_.tracksUIRefreshRatePreference()) {
    model->applyRefreshRate(SettingsStore::read(*model->services_.settings, settings::uiRefreshRate));
  }
  model->installChangeLogObserver();
  // A live window measures its volume and learns its root's identity once, at creation.
  if (startsStorageSampling) {
    model->sampleCapacity(CapacitySampleReason::initial);
    model->growthBaseline_.refreshBaselineRootIdentity();
  }
  return model;
}

// Many callbacks refer to parts that stand later in this list; `fileKinds_`, for one, reads
// `navigation_`. They may be stored during construction but must not run until it is over. Parts
// the model owns capture `this`, while callbacks handed to the volume actor take a weak reference,
// since an answer can arrive after the model has gone.
ViewerViewModel::ViewerViewModel(Services services, Arguments arguments, Duration interval, bool tracksRefreshRate)
    : rootPath(objectWillChange, arguments.rootPath),
      isSnapshotTier(objectWillChange, arguments.isSnapshotTier),
      hasEverEnabledWatch(objectWillChange, !arguments.isSnapshotTier),
      viewerFilesystemReader(std::move(arguments.viewerFilesystemReader)),
      volumeActor(std::move(arguments.volumeActor)),
      services_(std::move(services)),
      analytics_(services_.mainQueue, services_.currentDate),
      toasts_(objectWillChange, partSchedule(&ViewerViewModel::toasts_), std::move(arguments.revealInFileManager),
              std::move(arguments.copyToClipboard)),
      capacity_(objectWillChange, services_.mainQueue, partSchedule(&ViewerViewModel::capacity_),
                [this] { return pacing_.flushInterval(); },
                {arguments.storageCapacityRootPath.value_or(arguments.rootPath), arguments.storageScanRootKind,
                 viewerFilesystemReader, SettingsStore::freeSpaceVisible(*services_.settings)}),
      accessWait_(objectWillChange),
      completenessEvidence_(
          objectWillChange,
          volumeActor ? ViewerCompletenessEvidence::Confirm(
                            [this](std::uint64_t version, std::stop_token stop, ViewerCompletenessEvidence::Answer answer) {
                              // Without a volume actor there is nobody to ask, and the part gets a
                              // null function in place of this one.
                              volumeActor->completenessBindingEvidence(
                                  version, services_.mainQueue,
                                  [self = weakRef(), stop = std::move(stop), answer = std::move(answer)](
                                      std::optional<VolumeCompletenessBindingEvidence> evidence) {
                                    auto model = self.lock();
                                    // Two separate reasons to drop an answer: the question was
                                    // withdrawn while the actor worked, or the model no longer
                                    // exists. The locked pointer keeps the model alive while the
                                    // answer is handled.
                                    if (!stop.stop_requested() && model) {
                                      answer(model->completenessEvidence_, std::move(evidence));
                                    }
                                  });
                            })
                      : nullptr,
          snapshotIndexVersion),
      changeLog_(objectWillChange, services_.clock, partSchedule(&ViewerViewModel::changeLog_), arguments.rootPath,
                 *services_.settings),
      deltaTreemap_(objectWillChange),
      fileKinds_(objectWillChange, {services_.mainQueue, backgroundWork(), [this] { return shownTree(); },
                                    [this] { return *navigation_.treemapZoomedPath; }, services_.currentDate,
                                    [this] { updateRetainedVisualizationDiagnostics(); }}),
      investigation_(objectWillChange,
                     {services_.mainQueue, backgroundWork(), [this] { return shownTree(); }, services_.currentDate,
                      [this] { updateRetainedVisualizationDiagnostics(); },
                      [this](const InvestigationFilter& filter, InvestigationFilterMode mode) {
                        // The investigation part knows nothing of file kinds; these two callbacks
                        // keep the file-kind part's filter in step with the investigation's, and
                        // clear it with nullopt.
                        fileKinds_.updateCurrentInvestigationFilter(filter, mode);
                      },
                      [this] { fileKinds_.setCurrentInvestigationFilter(std::nullopt); },
                      [this](const std::string& path) { navigation_.revealInFileBrowser(path, SelectionHistoryPolicy::committed); },
                      std::move(arguments.investigationFilterStore),
                      arguments.quickFilter ? std::move(arguments.quickFilter) : catalogueQuickFilter}),
      growthBaseline_(objectWillChange,
                      {services_.mainQueue, services_.clock, services_.notifications, services_.settings,
                       services_.currentDate, [this] { return isReadOnlyModeOn(); }, services_.recordDiagnostic,
                       services_.baselineStore, services_.makeGrowthBaselineLoader, services_.appVersion,
                       viewerFilesystemReader, volumeActor, [this] { return shownTree(); },
                       [this] { return isImportedSavedScan(); },
                       [this](ToastContent toast) { toasts_.show(std::move(toast)); },
                       [this] { forgetGrowthComparisons(); }, [this] { warmGrowthVisualization(); },
                       [this](const std::string& zoomedPath) { growthComparison_.retryGrowthAggregation(zoomedPath); }}),
      growthComparison_(objectWillChange, {services_.mainQueue, backgroundWork(), [this] { return shownTree(); },
                                           growthBaseline_, services_.recordDiagnostic,
                                           [this] { updateRetainedVisualizationDiagnostics(); }}),
      pacing_(objectWillChange,
              {.clock = services_.clock,
               .schedule = partSchedule(&ViewerViewModel::pacing_),
               .settings = *services_.settings,
               .scanIsComplete = [this] { return *scanState == ScanState::complete; },
               .applyFlushedUpdate = [this](const IndexUpdate& update) { applyFlushedUpdate(update); },
               .showProgress = [this](std::optional<ScanProgress> progress) { scanProgress = std::move(progress); },
               .sendCadence = volumeActor ? ViewerPacing::SendCadence([this](ScanPublishCadence cadence,
                                                                             std::function<void(ViewerPacing&)> delivered) {
                 // The part learns through `delivered` that the actor has taken the cadence. If
                 // the model has gone by then, the confirmation is dropped.
                 volumeActor->setScanPublishCadence(cadence, services_.mainQueue,
                                                    [self = weakRef(), delivered = std::move(delivered)] {
                                                      if (auto model = self.lock()) {
                                                        delivered(model->pacing_);
                                                      }
                                                    });
               })
                                          : nullptr,
               .recordRender =
                   [this](VisualizationKind kind, double seconds) {
                     analytics_.recordActivity([kind, seconds](AnalyticsActivityRecorder& recorder) {
                       recorder.recordRender(kind, seconds);
                     });
                   }},
              interval, tracksRefreshRate),
      navigation_(objectWillChange, arguments.rootPath, arguments.activeVisualization,
                  {.shownTree = [this]() -> const std::optional<IndexNode>& { return *snapshotRoot; },
                   .isScanComplete = [this] { return *scanState == ScanState::complete; },
                   .activeVisualizationChanged =
                       [this] {
                         // The visualization just opened is warmed first, at interactive priority,
                         // and the others are left to the scheduled warm-up. Without `requests_`
                         // the switch only changes the navigation state.
                         if (requests_) {
                           requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
                           requests_->scheduleVisualizationWarmup(*this);
                         }
                       },
                   .settings = *services_.settings,
                   .analytics = analytics_,
                   .toasts = toasts_}),
      fileActions_(objectWillChange,
                   {.mainQueue = services_.mainQueue,
                    .clock = services_.clock,
                    .currentDate = services_.currentDate,
                    .actionService = std::move(arguments.actionService),
                    .volumeActor = volumeActor,
                    .lifetime = [this] { return std::weak_ptr<const void>(weak_from_this()); },
                    .isImportedSavedScan = [this] { return isImportedSavedScan(); },
                    .isReadOnlyModeOn = [this] { return isReadOnlyModeOn(); },
                    .node = [this](std::string_view path) { return node(path); },
                    .adoptReconciledTree = [this] { adoptReconciledTree(); },
                    .analytics = analytics_,
                    .toasts = toasts_}),
      rescans_({.mainQueue = services_.mainQueue,
                .volumeActor = volumeActor,
                .rootPath = arguments.rootPath,
                .lifetime = [this] { return std::weak_ptr<const void>(weak_from_this()); },
                .node = [this](std::string_view path) { return node(path); },
                .isScanSettled = [this] { return *scanState == ScanState::complete && !recoveryActivity->has_value(); },
                .isVolumeAvailable = [this] { return !volumeUnavailableReason->has_value(); },
                .scanStateDidChange = [this] { scanStateDidChange(); },
                .trackTask = [this](ViewerTask task) { fileActions_.trackInFlightTask(std::move(task)); },
                .formattedCount = [this](std::int64_t count) { return formattedCount(count); },
                .analytics = analytics_,
                .toasts = toasts_}),
      viewOptions_(objectWillChange, *services_.settings, analytics_),
      cliControl_(*this, services_.mainQueue),
      locale_(arguments.locale),
      duplicates_(
          instanceID_, objectWillChange, snapshotIndexVersion,
          [this](const std::optional<DuplicateAnalysisJobSnapshot>& job) { return secondaryCompletenessStatus(job); },
          [this](const std::string& path) { navigation_.selectNode(path, SelectionHistoryPolicy::transient); }) {}

// The first dereference goes through the published property, the second through the optional.
// Before the first tree and after stop() the answer is nullopt, never a dangling view.
std::optional<IndexNodeView> ViewerViewModel::node(std::string_view path) const {
  return snapshotRoot->has_value() ? findIndexNode(**snapshotRoot, *rootPath, path) : std::nullopt;
}

bool ViewerViewModel::isWithinRoot(std::string_view path) const { return quorrel::isWithinRoot(path, *rootPath); }

// Before the first tree a null pointer is passed, and the search has only the root path to go by.
std::string ViewerViewModel::nearestExistingDirectory(std::string_view path) const {
  return quorrel::nearestExistingDirectory(snapshotRoot->has_value() ? &**snapshotRoot : nullptr, *rootPath, path);
}

// An injected check takes precedence; with an empty function the application-wide setting decides.
bool ViewerViewModel::isReadOnlyModeOn() const {
  return services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
}

// Digits are grouped by the locale given at creation: 1234567 becomes "1,234,567" under a US
// English one and stays ungrouped under the classic "C" locale.
std::string ViewerViewModel::formattedCount(std::int64_t count) const {
  std::ostringstream text;
  text.imbue(locale_);
  text << count;
  return text.str();
}

// Takes over the tree after a file action has changed it. If no snapshot was adopted, or the one
// adopted is empty, the selection and the update tick stay as they were.
void ViewerViewModel::adoptReconciledTree() {
  if (!adoptPublishedSnapshot(false) || !snapshotRoot->has_value()) {
    return;
  }
  // Forced: the item the user just acted on must leave the selection even during a scan.
  navigation_.revalidateSelection(**snapshotRoot, true);
  // The tick moves after the selection has been checked against the new tree, so whoever reads
  // both on seeing a new tick finds them in step.
  lastUpdateTick = *lastUpdateTick + 1;
  if (requests_) {
    requests_->warmVisualization(*this, TreemapRequestPriority::background);
  }
}

ViewerViewModel::~ViewerViewModel() {
  // The observers go with their tokens; timers and tasks find the model gone.
  for (std::optional<ViewerTask>* task : {&scanCoverageRefreshTask, &earliestPlausibleModificationTask}) {
    if (*task) {
      (*task)->cancel();
    }
  }
}

// The recorder has to be attached before anything is recorded. The visualization and the panel
// already open at this moment are then reported as opened, since no later switch would report
// them.
void ViewerViewModel::attachAnalytics(AnalyticsAttachment attachment) {
  analytics_.attach(std::move(attachment));
  const auto opened = analyticsVisualizationOf(*navigation_.activeVisualization);
  analytics_.recordActivity(
      [opened](AnalyticsActivityRecorder& recorder) { recorder.recordVisualizationOpened(opened, 1); });
  if (*viewOptions_.showFileKindStats) {
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) {
      recorder.recordPanelOpened(AnalyticsEvent::Panel::fileKinds, 1);
    });
  }
}

// Only showing takes a fresh sample, after the part has been told that it is visible. Hiding needs
// no new figures.
void ViewerViewModel::setShowFreeSpace(bool visible) {
  capacity_.setShowFreeSpace(visible);
  if (visible) {
    sampleCapacity(CapacitySampleReason::freeSpaceShown);
  }
}

void ViewerViewModel::sampleCapacity(CapacitySampleReason reason) {
  // An opened saved scan describes another computer's disk: this one's figures would mislead.
  if (!isImportedSavedScan()) {
    capacity_.sample(reason, *rootPath);
  }
}

// The remembered baseline revision goes first, so the next delta treemap request is not taken for
// a repeat of the old one. With `requests_` the renders are discarded there; without it the
// baseline change is handled directly. The comparison is stopped in both cases.
void ViewerViewModel::forgetGrowthComparisons() {
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  if (requests_) {
    requests_->discardGrowthDeltaTreemapRenders(*this);  // frees what it drops off the main queue
  } else {
    growthBaselineDidChange();
  }
  growthComparison_.stop();
}

// Growth is computed at once only when it is on screen; otherwise it waits its turn in the
// scheduled warm-up.
void ViewerViewModel::warmGrowthVisualization() {
  if (requests_) {
    if (*navigation_.activeVisualization == VisualizationKind::growth) {
      requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
    }
    requests_->scheduleVisualizationWarmup(*this);
  }
}

// The pointer and the path view aim into the model's own members. Setting another tree or root
// path makes them stale, so a caller must ask again instead of keeping the result.
ViewerShownTree ViewerViewModel::shownTree() const {
  return {snapshotRoot->has_value() ? &**snapshotRoot : nullptr, *rootPath, *snapshotIndexVersion,
          *scanState == ScanState::complete};
}

// Without a tree the scanned size counts as 0.
std::optional<StorageAccountingResult> ViewerViewModel::currentStorageAccountingResult() const {
  return capacity_.accountingResult(*scanCoverage, snapshotRoot->has_value() ? (*snapshotRoot)->size() : 0);
}

// The new interval must be set first: the steps below restart work timed by it, and the capacity
// part reads it back through its callback into `pacing_`.
void ViewerViewModel::applyRefreshRate(UIRefreshRate rate) {
  pacing_.setFlushInterval(quorrel::flushInterval(rate));
  if (requests_) {
    // The warm-up's delay follows the flush interval.
    requests_->cancelVisualizationWarmup(*this);
    requests_->scheduleVisualizationWarmup(*this);
  }
  // The free-space tile's steps are flush intervals: it goes on from where it is at the new pace.
  capacity_.restartFreeSpaceGrowth();
  pacing_.rescheduleFlushForWatchCadence();
  pacing_.updateScanPublishCadence();
}

// The token kept in `observers_` holds the subscription for the model's lifetime. The handler
// receives the model as an argument, and should not capture it, because a strong reference stored
// here would keep the model alive for good.
void ViewerViewModel::observe(std::string_view name,
                              std::function<void(ViewerViewModel&, const Notification&)> handler) {
  observers_.push_back(services_.notifications.addObserver(
      std::string(name), services_.mainQueue,
      [self = weakRef(), handler = std::move(handler)](const Notification& notification) {
        if (auto model = self.lock()) {
          handler(*model, notification);
        }
      }));
}

void ViewerViewModel::installObservers() {
  if (pacing_.tracksUIRefreshRatePreference()) {
    observe(settings_notifications::uiRefreshRateChanged, [](ViewerViewModel& model, const Notification&) {
      model.applyRefreshRate(SettingsStore::read(*model.services_.settings, settings::uiRefreshRate));
    });
  }
  observe(settings_notifications::freeSpaceSettingsChanged, [](ViewerViewModel& model, const Notification& note) {
    // The same notification covers other free-space settings too. Only one that carries
    // "visibility" changes what is shown and may trigger a sample.
    if (note.userInfo.contains("visibility")) {
      model.setShowFreeSpace(SettingsStore::freeSpaceVisible(*model.services_.settings));
    }
  });
  observe(BaselineStore::kHistoryChangedNotification, [](ViewerViewModel& model, const Notification& note) {
    // The notification's object, when there is one, is the text of an id. Without an object,
    // nullopt is passed on.
    model.growthBaseline_.growthBaselineHistoryDidChange(note.object ? Uuid::fromText(*note.object) : std::nullopt);
  });
  observe(settings_notifications::watchVisualizationCadenceChanged,
          [](ViewerViewModel& model, const Notification&) { model.pacing_.rescheduleFlushForWatchCadence(); });
}

void ViewerViewModel::installChangeLogObserver() {
  // The change-log setters post the plain name, without the bundle identifier.
  observe(settings_notifications::changeLogSettingsChanged,
          [](ViewerViewModel& model, const Notification&) {
            model.changeLog_.reloadChangeLogSettings(*model.services_.settings);
          });
}

// The wait takes two hops: the timer fires on the clock, then posts the step to the main queue.
// The stop token and the weak reference are checked only in the second hop, so a cancel() made on
// the main queue still wins after the timer has fired but before the step runs. The queue is
// captured by reference and must outlive the timer.
ViewerTask ViewerViewModel::afterDelay(Duration wait, std::function<void(ViewerViewModel&)> step) {
  std::stop_source stop;
  DelayedTask timer = services_.clock.scheduleAfter(
      wait, [&mainQueue = services_.mainQueue, self = weakRef(), token = stop.get_token(),
             step = std::move(step)]() mutable {
        // The step is moved out of the timer's task, which is why that lambda is mutable and good
        // for a single firing.
        mainQueue.post([self, token, step = std::move(step)] {
          if (token.stop_requested()) {
            return;
          }
          if (auto model = self.lock()) {
            step(*model);
          }
        });
      });
  // The token taken above shares its state with this source, so cancelling the returned task is
  // what the posted step sees.
  return ViewerTask(std::move(stop), std::move(timer));
}

// Runs in a deliberate order: analytics are flushed, background work and parts are stopped, and
// only then are the tree, its counts and the renders dropped. Each pipeline is cancelled before
// its result is cleared, so that work under way has been told to stop before its place is emptied.
void ViewerViewModel::stop() {
  analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.flush(); });
  // Emptying the optional as well as cancelling makes a second stop() find nothing left to cancel.
  auto cancelAndClear = [](std::optional<ViewerTask>& task) {
    if (task) {
      task->cancel();
      task.reset();
    }
  };
  cancelAndClear(scanCoverageRefreshTask);
  completenessEvidence_.stop();
  cancelAndClear(earliestPlausibleModificationTask);
  scanEarliestPlausibleModificationDate = std::nullopt;
  resetVisualizationWarmup();

  treemapPipeline.cancel();
  deltaTreemap_.cancelDeltaTreemap(DeltaTreemapState{});
  requestBookkeeping.latestTreemapRequestBaseKey.reset();
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  sunburstPipeline.cancel();
  iciclePipeline.cancel();
  leaderboardPipeline.cancel();
  setLeaderboardRows(std::nullopt);
  heatmapPipeline.cancel();
  setHeatmapModel(std::nullopt);
  ageSizeAnalysisPipeline.cancel();
  clearAgeSizeAnalysis();
  fileKinds_.stop();
  investigation_.clearInvestigationResults();

  fileActions_.stop();
  pacing_.stop();
  changeLog_.stop();

  capacity_.stop();

  growthBaseline_.stop();
  growthComparison_.stop();

  // From here shownTree() gives a null root, so the parts that read it must have been stopped
  // above.
  showTree(std::nullopt);
  snapshotIndexVersion = 0;
  snapshotFileCount = 0;
  snapshotTotalBytes = 0;
  clearRenders();
  cliControl_.endAllWaiters();
  // Comes last so that the retained-memory figures are taken from the emptied model and not from
  // results about to go.
  updateRetainedVisualizationDiagnostics();
}

// Cancels the pending warm-up and forgets which versions it had covered; versions left behind
// could make a later warm-up pass over work whose results are gone.
void ViewerViewModel::resetVisualizationWarmup() {
  if (requestBookkeeping.visualizationWarmupTask) {
    requestBookkeeping.visualizationWarmupTask->cancel();
    requestBookkeeping.visualizationWarmupTask.reset();
  }
  requestBookkeeping.visualizationWarmupVersions.clear();
  if (requests_) {
    requests_->forgetVisualizationWarmupContext(*this);
  }
}

// The treemap cache goes together with the three renders, as it would otherwise keep treemap
// renders alive after the shown one was cleared.
void ViewerViewModel::clearRenders() {
  setTreemapRender(std::nullopt);
  setSunburstRender(std::nullopt);
  setIcicleRender(std::nullopt);
  clearTreemapRenderCache();
}

}  // namespace quorrel
