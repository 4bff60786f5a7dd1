// Times open -> scan -> published tree of one folder through the app coordinator against the
// volume actor alone, on the same tree in the same run:
//   coordinator_benchmark ROOT [--rounds N]
// Each round scans with a bare actor (the configuration the coordinator gives its actors, made
// and started directly, polled for completion) and through the coordinator (Watch started on a
// main queue that this program drains, until the root's handle reports the completed scan), the
// two taking turns to go first. Both run live, watching the tree, as the coordinator's runtimes
// do. The figures are the fastest of each; prints one JSON line. The goal is a ratio of at most
// 1.1.
// A last run scans once more through the coordinator while the command line asks, every 5 ms,
// for the root's exact path and its volume status, as a script polling `quorrel status --root`
// would; it reports the longest task the main queue ran (goal: at most
// 8 ms) and the median time from asking for the status to its answer, and apart from them the
// longest task of the shutdown that follows, which lets go of the whole tree.

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Seconds = std::chrono::duration<double>;

std::int64_t countEntries(IndexNodeView node) {
  std::int64_t count = 0;
  for (const IndexNodeView child : node.children()) {
    count += 1 + countEntries(child);
  }
  return count;
}

struct Run {
  double seconds = std::numeric_limits<double>::infinity();
  std::int64_t entries = 0;
  std::string scanState;
};

AppCoordinatorServices benchmarkServices(MainQueue& queue, NotificationCenter& notifications,
                                         std::function<void(const std::shared_ptr<VolumeActor>&)> made) {
  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("coordinator-benchmark", {});
  services.notifications = &notifications;
  // No probe file is written into the measured tree.
  services.isReadOnlyModeEnabled = [] { return true; };
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.makeVolumeActor = [made = std::move(made)](VolumeActorConfiguration configuration) {
    auto adapter = std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
    made(adapter->actor());
    return adapter;
  };
  return services;
}

// Through the coordinator; hands back the configuration its actor got.
Run runCoordinator(const std::string& root, VolumeActorConfiguration& configurationOut) {
  MainQueue queue;
  NotificationCenter notifications;
  std::shared_ptr<VolumeActor> actor;
  AppCoordinatorServices services = benchmarkServices(queue, notifications, [&](const auto& made) { actor = made; });
  auto innerFactory = services.makeVolumeActor;
  services.makeVolumeActor = [&, innerFactory](VolumeActorConfiguration configuration) {
    configurationOut = configuration;
    return innerFactory(std::move(configuration));
  };
  auto coordinator = AppCoordinator::make(std::move(services));
  coordinator->start();
  const VolumeInfo volume =
      VolumeInfo::make(root, ScanRootKind::directory, "/", "Benchmark", true, false, false, true, "ext4", std::nullopt);

  const auto start = std::chrono::steady_clock::now();
  coordinator->startWatching(volume, AnalyticsEvent::ScanSource::commandLine);
  const auto finished = [&] {
    const auto handle = coordinator->handles().find(root);
    return handle != coordinator->handles().end() && (handle->second.status == VolumeActorHandleStatus::watching ||
                                                      handle->second.status == VolumeActorHandleStatus::snapshot ||
                                                      handle->second.status == VolumeActorHandleStatus::aborted);
  };
  queue.drainUntil(finished, std::chrono::hours(1));
  Run run;
  run.seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  run.scanState = actor ? std::string(rawValue(actor->scanStatus().get().scanState)) : "none";
  run.entries = actor ? countEntries(actor->publishedIndexSnapshot().storage) : 0;
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  queue.drainUntil([&] { return shutDown; }, std::chrono::minutes(1));
  return run;
}

// Times every task that passes through it on its way to the main queue.
class TimedMainQueue final : public Executor {
 public:
  explicit TimedMainQueue(MainQueue& queue) : queue_(queue) {}
  void post(Task task) override {
    queue_.post([this, task = std::move(task)]() mutable {
      const auto start = std::chrono::steady_clock::now();
      task();
      longest_ = std::max(longest_, Seconds(std::chrono::steady_clock::now() - start).count());
    });
  }
  // The longest task since the last call.
  double takeLongestMilliseconds() { return std::exchange(longest_, 0) * 1000; }

 private:
  MainQueue& queue_;
  double longest_ = 0;
};

struct QueryRun {
  double longestMainQueueTaskMs = 0;
  double longestShutdownTaskMs = 0;
  double statusMsP50 = 0;
  std::int64_t statusRequests = 0;
  std::string scanState;
};

// Through the coordinator, with the command line asking about the root all along.
QueryRun runCoordinatorWhileQuerying(const std::string& root) {
  MainQueue queue;
  TimedMainQueue timed(queue);
  NotificationCenter notifications;
  AppCoordinatorServices services = benchmarkServices(queue, notifications, [](const auto&) {});
  services.mainQueue = &timed;
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  auto coordinator = AppCoordinator::make(std::move(services));
  coordinator->start();
  const VolumeInfo volume =
      VolumeInfo::make(root, ScanRootKind::directory, "/", "Benchmark", true, false, false, true, "ext4", std::nullopt);
  coordinator->startWatching(volume, AnalyticsEvent::ScanSource::commandLine);
  const auto finished = [&] {
    const auto handle = coordinator->handles().find(root);
    return handle == coordinator->handles().end() || handle->second.status != VolumeActorHandleStatus::scanning;
  };
  std::vector<double> statusMilliseconds;
  bool asking = false;
  auto lastAsked = std::chrono::steady_clock::now();
  while (!finished()) {
    if (!asking && std::chrono::steady_clock::now() - lastAsked >= std::chrono::milliseconds(5)) {
      asking = true;
      const auto askedAt = std::chrono::steady_clock::now();
      lastAsked = askedAt;
      coordinator->resolveCLIScanRoot(root, [&, askedAt](AppCoordinator::RootResolution) {
        coordinator->cliVolumeStatuses(root, false, false, [&, askedAt](std::vector<QuorrelCLIVolumeStatus>) {
          statusMilliseconds.push_back(Seconds(std::chrono::steady_clock::now() - askedAt).count() * 1000);
          asking = false;
        });
      });
    }
    queue.drainUntil(
        [&] {
          return finished() || (!asking && std::chrono::steady_clock::now() - lastAsked >= std::chrono::milliseconds(5));
        },
        std::chrono::milliseconds(5));
  }
  QueryRun run;
  run.longestMainQueueTaskMs = timed.takeLongestMilliseconds();
  run.statusRequests = static_cast<std::int64_t>(statusMilliseconds.size());
  if (!statusMilliseconds.empty()) {
    std::ranges::nth_element(statusMilliseconds, statusMilliseconds.begin() + statusMilliseconds.size() / 2);
    run.statusMsP50 = statusMilliseconds[statusMilliseconds.size() / 2];
  }
  const auto handle = coordinator->handles().find(root);
  run.scanState = handle != coordinator->handles().end() ? std::string(rawValue(handle->second.status)) : "none";
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  queue.drainUntil([&] { return shutDown; }, std::chrono::minutes(1));
  run.longestShutdownTaskMs = timed.takeLongestMilliseconds();
  return run;
}

// The actor alone, made with the coordinator's configuration.
Run runActor(VolumeActorConfiguration configuration) {
  auto actor = VolumeActor::make(std::move(configuration));
  const auto start = std::chrono::steady_clock::now();
  actor->start().get();
  Run run;
  for (;;) {
    run.scanState = rawValue(actor->scanStatus().get().scanState);
    if (run.scanState == "complete" || run.scanState == "aborted") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  run.entries = countEntries(actor->publishedIndexSnapshot().storage);
  actor->shutdown().get();
  return run;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: coordinator_benchmark ROOT [--rounds N]\n";
    return 2;
  }
  const std::string root = standardizePath(absolutePath(argv[1]));
  int rounds = 2;
  if (argc == 4 && std::string_view(argv[2]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[3]));
  } else if (argc != 2) {
    std::cerr << "coordinator_benchmark: unknown arguments\n";
    return 2;
  }
  // A first pass through the coordinator gives the configuration and warms the caches for both.
  VolumeActorConfiguration configuration;
  runCoordinator(root, configuration);
  Run bestActor;
  Run bestCoordinator;
  // The two take turns going first, so that neither always runs on the heap the other left.
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      if ((round + turn) % 2 == 0) {
        if (Run actor = runActor(configuration); actor.seconds < bestActor.seconds) {
          bestActor = actor;
        }
      } else if (Run coordinated = runCoordinator(root, configuration); coordinated.seconds < bestCoordinator.seconds) {
        bestCoordinator = coordinated;
      }
    }
  }
  const QueryRun queried = runCoordinatorWhileQuerying(root);
  const double ratio = bestCoordinator.seconds / bestActor.seconds;
  nlohmann::json line{
      {"rounds", rounds},
      {"actorSeconds", bestActor.seconds},
      {"coordinatorSeconds", bestCoordinator.seconds},
      {"coordinatorToActorRatio", ratio},
      {"goalRatio", 1.1},
      {"goalMet", ratio <= 1.1},
      {"actorEntries", bestActor.entries},
      {"coordinatorEntries", bestCoordinator.entries},
      {"actorScanState", bestActor.scanState},
      {"coordinatorScanState", bestCoordinator.scanState},
      {"longestMainQueueTaskMs", queried.longestMainQueueTaskMs},
      {"goalLongestMainQueueTaskMs", 8},
      {"longestShutdownMainQueueTaskMs", queried.longestShutdownTaskMs},
      {"cliVolumeStatusesMsP50", queried.statusMsP50},
      {"cliStatusRequests", queried.statusRequests},
      {"queriedScanState", queried.scanState},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  return bestCoordinator.scanState == "complete" && bestActor.entries == bestCoordinator.entries ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
