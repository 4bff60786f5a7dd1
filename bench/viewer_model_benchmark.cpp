// How a viewer model keeps up with a real volume actor scanning and watching one tree:
//   viewer_model_benchmark ROOT
// First the actor alone scans ROOT (started directly, polled for completion). Then the same
// scan runs with a viewer model following it as a window does (presentation forwarding on a
// main queue this program drains, the refresh rate at its default), until the model shows the
// completed tree and its Watch has settled (three seconds more). Reported: the
// longest task the main queue ran (goal: at most 8 ms), the time from the actor publishing a
// version to the model having adopted that version with its buffers flushed, at the median and
// the 99th percentile (goal: at most 50 ms), the number of adoptions, and the scan's time
// against the actor alone. Prints one JSON line.
//
// A navigator plays a user moving about the growing tree: after each adoption it zooms into a
// folder, selects a file, selects three items in the file browser, steps back and forward, each
// a main-queue task of its own as each click is, and then repairs the selection against the new
// tree, forced so that it runs while scanning too; the slowest repair is reported
// (`revalidateSelectionMsMax`, goal: at most 8 ms). Afterwards six treemap renders are cached for
// the root and looked up in turn (`renderCacheLookupUs`, the mean of one lookup).
//
// As a window's model does, it measures its volume at creation and after the scan, asks the actor
// to confirm each adopted version and then builds the completeness chip, and walks each adopted
// tree for its earliest plausible date off the main queue. The walk over the completed tree is
// also timed alone (`earliestDateWalkMs`, goal: at most 100 ms).
//
// Last, a file action while the model follows the watching actor: a folder of 10,000 files is
// made in ROOT, and once the model shows it, it is moved to a Trash beside ROOT through the
// model's action service and put back with Undo; the folder is removed at the end. Reported:
// `actionToTreeMs`, from the service's answer to the reconciled tree without the folder being
// adopted (goal: at most 50 ms) with `actionAdoptionStartMs` its part before the model began to
// adopt (the actor re-reading the path and publishing), `undoToTreeMs` from the Undo's answer to the folder being back
// (it waits for the next flush), and the longest main-queue task over the whole run.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/actions/ActionService.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/viewer/model/EarliestPlausibleModificationDate.h"
#include "platform/trash/FreedesktopTrash.h"
#include "Quorrel/viewer/model/ViewerPresentationForwarding.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Seconds = std::chrono::duration<double>;
using SteadyTime = std::chrono::steady_clock::time_point;

VolumeActorConfiguration benchmarkConfiguration(const std::string& root) {
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::liveLocal;
  return configuration;
}

double actorAloneSeconds(const std::string& root) {
  auto actor = VolumeActor::make(benchmarkConfiguration(root));
  const SteadyTime start = std::chrono::steady_clock::now();
  actor->start().get();
  while (actor->scanStatus().get().initialScanState != VolumeScanState::complete) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  actor->shutdown().get();
  return seconds;
}

// Notes when each published version first appears in the actor's slot, polling it from a thread
// of its own every 200 microseconds.
class PublicationClock {
 public:
  explicit PublicationClock(std::shared_ptr<CoordinatedVolumeActor> actor)
      : thread_([this, actor = std::move(actor)](std::stop_token stop) {
          std::uint64_t seen = 0;
          while (!stop.stop_requested()) {
            const std::uint64_t version = actor->publishedVersion();
            if (version != seen) {
              seen = version;
              std::lock_guard lock(mutex_);
              publishedAt_.emplace(version, std::chrono::steady_clock::now());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}

  std::optional<SteadyTime> publishedAt(std::uint64_t version) {
    std::lock_guard lock(mutex_);
    const auto found = publishedAt_.find(version);
    return found == publishedAt_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, SteadyTime> publishedAt_;
  std::jthread thread_;
};

std::string benchmarkChildPath(const std::string& folder, IndexNodeView child) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(child.name());
}

// Moves about the model's tree after each adoption, as described at the top.
class BenchmarkNavigator {
 public:
  BenchmarkNavigator(ViewerViewModel& model, MainQueue& queue) : model_(model), queue_(queue) {}

  double revalidateSelectionMsMax = 0;
  std::int64_t revalidations = 0;

  void treeAdopted() {
    queue_.post([this] { zoomAndSelect(); });
    queue_.post([this] { selectInBrowser(); });
    queue_.post([this] { model_.navigation().goBack(); });
    queue_.post([this] { model_.navigation().goForward(); });
    queue_.post([this] { revalidate(); });
  }

 private:
  // The first folder two levels down (or as deep as there are folders), and a file in it.
  void zoomAndSelect() {
    if (!model_.snapshotRoot->has_value()) {
      return;
    }
    std::string path = *model_.rootPath;
    IndexNodeView folder = **model_.snapshotRoot;
    for (int depth = 0; depth < 2; ++depth) {
      const auto child = std::ranges::find(folder.children(), NodeKind::directory, &IndexNodeView::kind);
      if (child == folder.children().end()) {
        break;
      }
      path = benchmarkChildPath(path, *child);
      folder = *child;
    }
    model_.navigation().zoom(path);
    const auto file = std::ranges::find(folder.children(), NodeKind::file, &IndexNodeView::kind);
    if (file != folder.children().end()) {
      model_.navigation().selectNode(benchmarkChildPath(path, *file), ViewerViewModel::SelectionHistoryPolicy::committed);
    }
  }

  void selectInBrowser() {
    if (!model_.snapshotRoot->has_value()) {
      return;
    }
    BrowserItemSelection selection;
    for (const IndexNodeView child : (*model_.snapshotRoot)->children()) {
      if (selection.paths.size() == 3) {
        break;
      }
      selection.paths.insert(benchmarkChildPath(*model_.rootPath, child));
    }
    model_.navigation().applyBrowserSelection(std::move(selection));
  }

  void revalidate() {
    if (!model_.snapshotRoot->has_value()) {
      return;
    }
    const SteadyTime start = std::chrono::steady_clock::now();
    model_.navigation().revalidateSelection(**model_.snapshotRoot, true);
    revalidateSelectionMsMax =
        std::max(revalidateSelectionMsMax, Seconds(std::chrono::steady_clock::now() - start).count() * 1000);
    ++revalidations;
  }

  ViewerViewModel& model_;
  MainQueue& queue_;
};

// The mean time of one lookup among six cached treemap renders of the root, each looked up in
// turn (so each hit also moves its entry to the end).
double renderCacheLookupMicroseconds(ViewerViewModel& model, const IndexNode& root) {
  constexpr int kRenders = 6;
  constexpr int kLookups = 600'000;
  std::vector<TreemapLayoutKey> keys;
  for (int index = 0; index < kRenders; ++index) {
    TreemapLayoutKey key;
    key.rootPath = *model.rootPath;
    key.zoomedPath = *model.rootPath;
    key.pixelWidth = 1000 + index;
    key.pixelHeight = 800;
    std::ignore = model.storeTreemapRender(root, ViewerTreemapRender{key, nullptr, {}});
    keys.push_back(std::move(key));
  }
  std::int64_t hits = 0;
  const SteadyTime start = std::chrono::steady_clock::now();
  for (int lookup = 0; lookup < kLookups; ++lookup) {
    hits += model.cachedTreemapRender(root, keys[static_cast<std::size_t>(lookup % kRenders)]).has_value() ? 1 : 0;
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  return hits == kLookups ? seconds * 1e6 / kLookups : -1;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

struct FollowedRun {
  double scanSeconds = 0;
  double longestMainQueueTaskMs = 0;
  std::vector<double> adoptionMs;
  std::int64_t adoptions = 0;
  std::int64_t filesShown = 0;
  std::string scanState;
  double revalidateSelectionMsMax = 0;
  std::int64_t revalidations = 0;
  double renderCacheLookupUs = 0;
  double earliestDateWalkMs = 0;
  std::int64_t completenessChips = 0;
  bool capacityMeasured = false;
  double actionToTreeMs = -1;  // -1: not measured
  double actionAdoptionStartMs = -1;  // of actionToTreeMs, the part before the model began to adopt
  double undoToTreeMs = -1;
  double actionLongestMainQueueTaskMs = 0;
};

// The folder the action acts on, inside the measured tree, and a Trash beside the tree (on the
// same file system, so the move is a rename).
struct BenchmarkActionPlaces {
  std::string folder;
  std::string trashHome;

  explicit BenchmarkActionPlaces(const std::string& root)
      : folder(root + "/quorrel-action-benchmark-" + std::to_string(::getpid())),
        trashHome(std::string(deletingLastPathComponent(root)) + "/.quorrel-action-benchmark-trash-" +
                  std::to_string(::getpid())) {}
  ~BenchmarkActionPlaces() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove_all(trashHome, ignored);
  }
};

std::shared_ptr<ActionService> benchmarkActionService(const std::string& root, const std::string& trashHome) {
  ActionService::Providers providers;
  providers.safeMode = [] { return false; };
  providers.trash = [trash = FreedesktopTrash(trashHome, ::getuid())](const std::string& path,
                                                                     const std::string& original)
      -> std::expected<std::optional<std::string>, FileError> {
    auto trashed = trash.moveToTrash(path, original);
    if (!trashed) {
      return std::unexpected(trashed.error());
    }
    return std::optional<std::string>(*trashed);
  };
  return ActionService::make(std::move(providers), root, std::make_shared<OperationAccessContext>());
}

// Moves `places.folder` to the Trash through the model and back with Undo, timing each answer to
// the tree that shows it.
void measureTrashAndUndo(ViewerViewModel& model, MainQueue& queue, const BenchmarkActionPlaces& places,
                         FollowedRun& run) {
  constexpr int kFiles = 10'000;
  std::filesystem::create_directory(places.folder);
  for (int index = 0; index < kFiles; ++index) {
    std::ofstream(places.folder + "/file " + std::to_string(index)) << index;
  }
  const auto shown = [&] {
    const std::optional<IndexNodeView> folder = model.node(places.folder);
    return folder.has_value() && std::ssize(folder->children()) == kFiles;
  };
  if (!queue.drainUntil(shown, std::chrono::minutes(2))) {
    return;
  }
  std::optional<SteadyTime> answered;
  ObservationToken toasts = model.toasts().activeToast.subscribe([&](const std::optional<ToastContent>& toast) {
    if (toast && !toast->isPending && !answered) {
      answered = std::chrono::steady_clock::now();
    }
  });
  ActionRequest request;
  request.kind = ActionRequestKind::moveToTrash;
  request.target = places.folder;
  model.fileActions().requestAction(request);
  if (!queue.drainUntil([&] { return model.fileActions().pendingConfirmation->has_value(); }, std::chrono::minutes(1))) {
    return;
  }
  std::optional<SteadyTime> adoptionStarted;
  ObservationToken versions = model.snapshotIndexVersion.subscribe([&](const std::uint64_t&) {
    if (answered && !adoptionStarted) {
      adoptionStarted = std::chrono::steady_clock::now();
    }
  });
  model.fileActions().confirmPendingAction(**model.fileActions().pendingConfirmation);
  if (!queue.drainUntil([&] { return answered && !model.node(places.folder); }, std::chrono::minutes(1))) {
    return;
  }
  run.actionToTreeMs = Seconds(std::chrono::steady_clock::now() - *answered).count() * 1000;
  if (adoptionStarted) {
    run.actionAdoptionStartMs = Seconds(*adoptionStarted - *answered).count() * 1000;
  }
  versions.reset();
  if (!model.fileActions().currentTrashHandle->has_value()) {
    return;
  }
  answered.reset();
  model.fileActions().undoLastTrash();
  if (queue.drainUntil([&] { return answered && shown(); }, std::chrono::minutes(1))) {
    run.undoToTreeMs = Seconds(std::chrono::steady_clock::now() - *answered).count() * 1000;
  }
}

FollowedRun followWithModel(const std::string& root) {
  MainQueue queue;
  double longestSeconds = 0;
  queue.setTaskDurationObserver([&](std::chrono::steady_clock::duration duration) {
    longestSeconds = std::max(longestSeconds, Seconds(duration).count());
  });
  NotificationCenter notifications;
  auto actor = std::make_shared<VolumeActorAdapter>(VolumeActor::make(benchmarkConfiguration(root)));
  const BenchmarkActionPlaces places(root);
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = root;
  arguments.volumeActor = actor;
  arguments.viewerFilesystemReader = ViewerFilesystemReader::make();
  arguments.actionService = benchmarkActionService(root, places.trashHome);
  auto model = ViewerViewModel::make({.mainQueue = queue, .clock = Clock::system(),
                                      .settings = UserDefaults::open("viewer-model-benchmark", {}),
                                      .notifications = notifications,
                                      .isReadOnlyMode = [] { return false; }},
                                     std::move(arguments));
  PublicationClock publications(actor);
  FollowedRun run;
  // Adoption ends inside the flush that pulled the tree: the tick that follows it marks the
  // buffers flushed.
  std::optional<std::uint64_t> adoptedVersion;
  BenchmarkNavigator navigator(*model, queue);
  ObservationToken adopted = model->snapshotIndexVersion.subscribe([&](const std::uint64_t& version) {
    if (version != 0) {
      adoptedVersion = version;
      navigator.treeAdopted();
    }
  });
  // The chip is rebuilt whenever the actor's confirmation lands, as the window's chip does.
  ObservationToken confirmed = model->completenessEvidence().completenessBindingEvidence.subscribe(
      [&](const std::optional<VolumeCompletenessBindingEvidence>&) {
        queue.post([&] {
          model->completenessPresentation();
          ++run.completenessChips;
        });
      });
  ObservationToken ticked = model->lastUpdateTick.subscribe([&](const std::int64_t&) {
    if (!adoptedVersion) {
      return;
    }
    if (auto publishedAt = publications.publishedAt(*adoptedVersion)) {
      run.adoptionMs.push_back(Seconds(std::chrono::steady_clock::now() - *publishedAt).count() * 1000);
    }
    adoptedVersion.reset();
  });

  const SteadyTime start = std::chrono::steady_clock::now();
  auto forwarding = ViewerPresentationForwarding::start(actor, model->weakRef(), queue, true);
  const auto showsCompletedTree = [&] {
    return *model->scanState == ViewerScanState::complete && *model->snapshotIndexVersion != 0 &&
           *model->snapshotIndexVersion == actor->publishedVersion();
  };
  queue.drainUntil(showsCompletedTree, std::chrono::hours(1));
  run.scanSeconds = Seconds(std::chrono::steady_clock::now() - start).count();
  // The Watch settles: its registration and the last status deliveries, within a few seconds
  // (the actor keeps posting about once a second, so the queue never stays idle for long).
  queue.drainUntil([] { return false; }, std::chrono::seconds(3));
  // The navigator keeps to the scan: it would zoom into the new folder.
  adopted.reset();
  ticked.reset();
  const double scanLongestSeconds = std::exchange(longestSeconds, 0);
  measureTrashAndUndo(*model, queue, places, run);
  run.actionLongestMainQueueTaskMs = longestSeconds * 1000;
  run.longestMainQueueTaskMs = std::max(scanLongestSeconds, longestSeconds) * 1000;
  run.adoptions = model->completedSnapshotPullCount;
  run.filesShown = *model->snapshotFileCount;
  run.scanState = std::string(*model->scanState == ViewerScanState::complete ? "complete" : "incomplete");
  run.revalidateSelectionMsMax = navigator.revalidateSelectionMsMax;
  run.revalidations = navigator.revalidations;
  if (model->snapshotRoot->has_value()) {
    const IndexNode shown = **model->snapshotRoot;
    run.renderCacheLookupUs = renderCacheLookupMicroseconds(*model, shown);
    const SteadyTime walkStart = std::chrono::steady_clock::now();
    earliestPlausibleModificationDate(shown, [] { return false; });
    run.earliestDateWalkMs = Seconds(std::chrono::steady_clock::now() - walkStart).count() * 1000;
  }
  run.capacityMeasured = model->capacity().volumeTotalCapacityBytes->has_value();

  model->stop();
  forwarding->stop();
  bool shutDown = false;
  actor->shutdown(queue, [&] { shutDown = true; });
  queue.drainUntil([&] { return shutDown; }, std::chrono::minutes(1));
  return run;
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: viewer_model_benchmark ROOT\n";
    return 2;
  }
  const std::string root = standardizePath(absolutePath(argv[1]));
  actorAloneSeconds(root);  // warms the caches for both
  const double actorSeconds = actorAloneSeconds(root);
  const FollowedRun followed = followWithModel(root);
  const double p50 = percentile(followed.adoptionMs, 0.5);
  const double p99 = percentile(followed.adoptionMs, 0.99);
  nlohmann::json line{
      {"actorSeconds", actorSeconds},
      {"followedScanSeconds", followed.scanSeconds},
      {"followedToActorRatio", followed.scanSeconds / actorSeconds},
      {"longestMainQueueTaskMs", followed.longestMainQueueTaskMs},
      {"goalLongestMainQueueTaskMs", 8},
      {"snapshotToModelReadyMsP50", p50},
      {"snapshotToModelReadyMsP99", p99},
      {"goalSnapshotToModelReadyMs", 50},
      {"adoptions", followed.adoptions},
      {"measuredAdoptions", static_cast<std::int64_t>(followed.adoptionMs.size())},
      {"revalidateSelectionMsMax", followed.revalidateSelectionMsMax},
      {"goalRevalidateSelectionMs", 8},
      {"revalidations", followed.revalidations},
      {"renderCacheLookupUs", followed.renderCacheLookupUs},
      {"earliestDateWalkMs", followed.earliestDateWalkMs},
      {"goalEarliestDateWalkMs", 100},
      {"completenessChips", followed.completenessChips},
      {"capacityMeasured", followed.capacityMeasured},
      {"actionToTreeMs", followed.actionToTreeMs},
      {"goalActionToTreeMs", 50},
      {"actionAdoptionStartMs", followed.actionAdoptionStartMs},
      {"undoToTreeMs", followed.undoToTreeMs},
      {"actionLongestMainQueueTaskMs", followed.actionLongestMainQueueTaskMs},
      {"filesShown", followed.filesShown},
      {"scanState", followed.scanState},
      {"goalMet", followed.longestMainQueueTaskMs <= 8 && p99 <= 50 && followed.revalidateSelectionMsMax <= 8 &&
                      followed.earliestDateWalkMs <= 100 && followed.actionToTreeMs >= 0 &&
                      followed.actionToTreeMs <= 50},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  return followed.scanState == "complete" ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
