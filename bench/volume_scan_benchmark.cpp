// Times the scan the app runs against the bare scan, on the same tree in one interleaved run:
//   volume_scan_benchmark ROOT [--rounds N]
// Each round runs three programs, each a fresh process timed as a whole from start to exit, in
// an order that turns every round so that none always goes first on a cold cache:
//   bare     scan_benchmark: the scanner and the tree builder alone;
//   actor    a volume actor alone (no watch), until its complete tree is published;
//   actor publishing at every batch: the same, publishing the growing tree after every batch of
//            records (about 2,000 publications of a 1 M-entry tree) where the app's cadence
//            publishes a few times; beside the actor, it shows what a publication costs;
//   watched  a scan through the app coordinator on a local volume, live: the watch and the scan,
//            until the root's handle reports it watching with the complete tree.
// All three capture metadata as the app does (its default policy); the bare scan does no
// measuring of its own (scan_benchmark --timing-only). The figures are the medians of each and
// their ratios to the bare scan; every round's times are listed too. Beside each
// wall time stands its processor time (user and system, every thread: on a shared machine the
// steadier figure) and the load average as the run ends. The actor's
// process also reports what its tree keeps after the scan: resident size once the scan is done
// and freed memory returned, less the size before it, per entry; and beside it what the heap
// holds for its callers, which leaves out the allocator's own slack. Building the tree is serial,
// so the busiest thread bounds a scan: beside the bare scan's tree-building thread stands the
// busiest thread of the actor's and of the watched scan's process (processor time, a figure
// load disturbs far less than wall time). Prints one JSON line.
//   volume_scan_benchmark --child actor|publishing|watched ROOT   (one run; prints one JSON line)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "bench/BenchWorkFolder.h"
#include "bench/ProcessMemory.h"
#include "core/scanner/ParallelTreeWalk.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"
#include "platform/memory/HeapStatistics.h"

extern char** environ;

namespace quorrel {
namespace {

using bench::secondsSince;
using bench::statusBytes;
using bench::SteadyClock;

// The app's metadata setting, as the bare scan benchmark spells it.
std::string appMetadataArgument() {
  const FilesystemMetadataCapturePolicy policy = VolumeActorConfiguration{}.filesystemMetadataCapturePolicy;
  switch (policy.type) {
    case FilesystemMetadataCapturePolicy::Type::disabled: return "disabled";
    case FilesystemMetadataCapturePolicy::Type::unbounded: return "unbounded";
    case FilesystemMetadataCapturePolicy::Type::bounded: return "bounded:" + std::to_string(policy.maximumItems);
  }
  return "disabled";
}

struct ProcessRun {
  double seconds = 0;  // start to exit
  double processorSeconds = 0;  // user and system, every thread
  std::optional<nlohmann::json> line;  // its last line, when it was JSON
};

ProcessRun runProcess(std::vector<std::string> arguments) {
  ProcessRun run;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const auto start = SteadyClock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t count; spawned == 0 && (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(channel[0]);
  if (spawned != 0) {
    return run;
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = secondsSince(start);
  const auto toSeconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  run.processorSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
  while (!output.empty() && output.back() == '\n') {
    output.pop_back();
  }
  const std::size_t lastBreak = output.find_last_of('\n');
  auto line = nlohmann::json::parse(output.substr(lastBreak == std::string::npos ? 0 : lastBreak + 1), nullptr, false);
  if (!line.is_discarded()) {
    run.line = std::move(line);
  }
  return run;
}

std::int64_t countEntries(IndexNodeView node) {
  std::int64_t count = 0;
  for (const IndexNodeView child : node.children()) {
    count += 1 + countEntries(child);
  }
  return count;
}

// The processor time of this process's busiest running thread: where a scan's serial work runs.
double busiestThreadProcessorSeconds() {
  const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  double busiest = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream stat(task.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the parenthesised name: state is the 3rd, utime the 14th, stime the 15th.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) {
      continue;
    }
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    long long userTicks = 0;
    long long systemTicks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
      if (index == 14) {
        userTicks = std::atoll(field.c_str());
      } else if (index == 15) {
        systemTicks = std::atoll(field.c_str());
      }
    }
    busiest = std::max(busiest, static_cast<double>(userTicks + systemTicks) / ticksPerSecond);
  }
  return busiest;
}

// Waits for `actor`'s scan to end, noting when its first tree was published.
std::string awaitScan(VolumeActor& actor, SteadyClock::time_point start, double& firstPublishedSeconds) {
  for (;;) {
    if (firstPublishedSeconds == 0 && actor.publishedIndexSnapshot().version > 0) {
      firstPublishedSeconds = secondsSince(start);
    }
    std::string state(rawValue(actor.scanStatus().get().scanState));
    if (state == "complete" || state == "aborted") {
      return state;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int runActorChild(const std::string& root, bool publishesEveryBatch) {
  returnFreeHeapMemory();
  const std::int64_t baseline = statusBytes("VmRSS");
  const std::int64_t baselineHeap = heapBytesInUse();
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  if (publishesEveryBatch) {
    configuration.publishPolicy = PublishPolicy::immediate();
  }
  auto actor = VolumeActor::make(configuration);
  const auto start = SteadyClock::now();
  actor->start().get();
  double firstPublished = 0;
  const std::string state = awaitScan(*actor, start, firstPublished);
  const double seconds = secondsSince(start);
  const double busiestThread = busiestThreadProcessorSeconds();
  const PublishedIndexSnapshot published = actor->publishedIndexSnapshot();
  const std::int64_t entries = countEntries(published.storage);
  returnFreeHeapMemory();
  const std::int64_t retained = statusBytes("VmRSS") - baseline;
  const std::int64_t heldByHeap = heapBytesInUse() - baselineHeap;
  nlohmann::json line{{"seconds", seconds},
                      {"firstPublishedSeconds", firstPublished},
                      {"scanState", state},
                      {"entries", entries},
                      {"publishedVersion", published.version},
                      {"busiestThreadProcessorSeconds", busiestThread},
                      {"retainedBytes", retained},
                      {"retainedBytesPerEntry", entries > 0 ? static_cast<double>(retained) / entries : 0.0},
                      {"retainedHeapBytesPerEntry", entries > 0 ? static_cast<double>(heldByHeap) / entries : 0.0}};
  std::cout << jsonText(line) << std::endl;
  actor->shutdown().get();
  return state == "complete" ? 0 : 1;
}

AppCoordinatorServices watchedServices(MainQueue& queue, NotificationCenter& notifications,
                                       std::shared_ptr<VolumeActor>& made) {
  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("volume-scan-benchmark", {});
  services.notifications = &notifications;
  // No probe file is written into the measured tree.
  services.isReadOnlyModeEnabled = [] { return true; };
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.makeVolumeActor = [&made](VolumeActorConfiguration configuration) {
    auto adapter = std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
    made = adapter->actor();
    return adapter;
  };
  return services;
}

int runWatchedChild(const std::string& root) {
  MainQueue queue;
  NotificationCenter notifications;
  std::shared_ptr<VolumeActor> actor;
  auto coordinator = AppCoordinator::make(watchedServices(queue, notifications, actor));
  coordinator->start();
  const VolumeInfo volume =
      VolumeInfo::make(root, ScanRootKind::directory, "/", "Benchmark", true, false, false, true, "ext4", std::nullopt);
  const auto start = SteadyClock::now();
  coordinator->startWatching(volume, AnalyticsEvent::ScanSource::commandLine);
  double firstPublished = 0;
  std::optional<VolumeActorHandleStatus> status;
  while (!status || *status == VolumeActorHandleStatus::scanning) {
    queue.drainUntil([] { return false; }, std::chrono::milliseconds(2));
    if (firstPublished == 0 && actor && actor->publishedIndexSnapshot().version > 0) {
      firstPublished = secondsSince(start);
    }
    if (const auto handle = coordinator->handles().find(root); handle != coordinator->handles().end()) {
      status = handle->second.status;
    }
  }
  const double seconds = secondsSince(start);
  const double busiestThread = busiestThreadProcessorSeconds();
  const std::optional<VolumeActorScanStatus> scanStatus =
      actor ? std::optional(actor->scanStatus().get()) : std::nullopt;
  const std::string scanState = scanStatus ? std::string(rawValue(scanStatus->scanState)) : "none";
  nlohmann::json line{{"seconds", seconds},
                      {"firstPublishedSeconds", firstPublished},
                      {"scanState", scanState},
                      {"handleStatus", rawValue(*status)},
                      {"busiestThreadProcessorSeconds", busiestThread},
                      {"degradationReason", scanStatus ? scanStatus->degradationReason.value_or("") : ""},
                      {"entries", actor ? countEntries(actor->publishedIndexSnapshot().storage) : 0}};
  std::cout << jsonText(line) << std::endl;
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  queue.drainUntil([&] { return shutDown; }, std::chrono::minutes(1));
  return scanState == "complete" && *status == VolumeActorHandleStatus::watching ? 0 : 1;
}

// The machine's load over the last minute, as the run ends: the figures' context on a shared machine.
double loadAverage() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : std::numeric_limits<double>::quiet_NaN();
}

// The runs of one program: the figures are medians, and its own line is that of the median run.
struct Series {
  std::vector<double> seconds;
  std::vector<double> processorSeconds;
  std::vector<nlohmann::json> lines;  // by run, as seconds

  void add(const ProcessRun& run) {
    if (!run.line) {
      return;
    }
    seconds.push_back(run.seconds);
    processorSeconds.push_back(run.processorSeconds);
    lines.push_back(*run.line);
  }
  double median() const { return middle(seconds); }
  double medianProcessor() const { return middle(processorSeconds); }
  std::optional<nlohmann::json> medianLine() const {
    if (seconds.empty()) {
      return std::nullopt;
    }
    const auto found = std::ranges::find(seconds, median());
    return lines[static_cast<std::size_t>(found - seconds.begin())];
  }

 private:
  // The middle figure (the upper of the two middle ones of an even count, so that it is a run's).
  static double middle(std::vector<double> figures) {
    if (figures.empty()) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    std::ranges::sort(figures);
    return figures[figures.size() / 2];
  }
};

int runParent(const std::string& self, const std::string& root, int rounds) {
  const std::string bareProgram = std::string(deletingLastPathComponent(self)) + "/scan_benchmark";
  const std::string metadata = appMetadataArgument();
  const std::vector<std::function<ProcessRun()>> programs{
      [&] { return runProcess({bareProgram, root, "--metadata", metadata, "--timing-only"}); },
      [&] { return runProcess({self, "--child", "actor", root}); },
      [&] { return runProcess({self, "--child", "watched", root}); },
      [&] { return runProcess({self, "--child", "publishing", root}); },
  };
  std::vector<Series> series(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < programs.size(); ++turn) {
      const std::size_t which = (turn + static_cast<std::size_t>(round)) % programs.size();
      series[which].add(programs[which]());
    }
  }
  const Series& bare = series[0];
  const Series& actor = series[1];
  const Series& watched = series[2];
  const Series& publishing = series[3];
  const auto field = [](const Series& runs, const char* name) {
    const std::optional<nlohmann::json> line = runs.medianLine();
    return line ? line->value(name, nlohmann::json()) : nlohmann::json();
  };
  const double actorRatio = actor.median() / bare.median();
  const double watchedRatio = watched.median() / bare.median();
  const double retainedPerEntry = field(actor, "retainedBytesPerEntry").is_number()
                                      ? field(actor, "retainedBytesPerEntry").get<double>()
                                      : std::numeric_limits<double>::quiet_NaN();
  nlohmann::json line{
      {"metadata", metadata},
      {"rounds", rounds},
      {"bareSeconds", bare.median()},
      {"actorSeconds", actor.median()},
      {"watchedSeconds", watched.median()},
      {"actorToBareRatio", actorRatio},
      {"watchedToBareRatio", watchedRatio},
      {"goalActorToBareRatio", 1.15},
      {"goalWatchedToBareRatio", 1.3},
      {"bareRoundSeconds", bare.seconds},
      {"actorRoundSeconds", actor.seconds},
      {"watchedRoundSeconds", watched.seconds},
      {"bareProcessorSeconds", bare.medianProcessor()},
      {"actorProcessorSeconds", actor.medianProcessor()},
      {"watchedProcessorSeconds", watched.medianProcessor()},
      {"publishingEveryBatchProcessorSeconds", publishing.medianProcessor()},
      {"actorToBareProcessorRatio", actor.medianProcessor() / bare.medianProcessor()},
      {"watchedToBareProcessorRatio", watched.medianProcessor() / bare.medianProcessor()},
      {"publishingEveryBatchToActorProcessorRatio", publishing.medianProcessor() / actor.medianProcessor()},
      {"bareBuildingThreadProcessorSeconds", field(bare, "consumerCpuSeconds")},
      {"actorBusiestThreadProcessorSeconds", field(actor, "busiestThreadProcessorSeconds")},
      {"watchedBusiestThreadProcessorSeconds", field(watched, "busiestThreadProcessorSeconds")},
      {"loadAverage", loadAverage()},
      {"publishingEveryBatchSeconds", publishing.median()},
      {"publishingEveryBatchRoundSeconds", publishing.seconds},
      {"publishingEveryBatchToActorRatio", publishing.median() / actor.median()},
      {"publishingEveryBatchVersions", field(publishing, "publishedVersion")},
      {"bareInternalSeconds", field(bare, "seconds")},
      {"actorInternalSeconds", field(actor, "seconds")},
      {"watchedInternalSeconds", field(watched, "seconds")},
      {"actorFirstPublishedSeconds", field(actor, "firstPublishedSeconds")},
      {"watchedFirstPublishedSeconds", field(watched, "firstPublishedSeconds")},
      {"watchedHandleStatus", field(watched, "handleStatus")},  // "snapshot": the watch gave up
      {"watchedDegradationReason", field(watched, "degradationReason")},
      {"bareEntries", field(bare, "entries")},
      {"actorEntries", field(actor, "entries")},
      {"watchedEntries", field(watched, "entries")},
      {"actorPublishedVersion", field(actor, "publishedVersion")},
      {"actorRetainedBytes", field(actor, "retainedBytes")},
      {"retainedBytesPerEntry", retainedPerEntry},
      {"retainedHeapBytesPerEntry", field(actor, "retainedHeapBytesPerEntry")},
      {"goalRetainedBytesPerEntry", 96},
      {"goalMet", actorRatio <= 1.15 && watchedRatio <= 1.3 && retainedPerEntry <= 96},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  const bool allRan = bare.medianLine() && actor.medianLine() && watched.medianLine() && publishing.medianLine();
  return allRan ? 0 : 1;
}

int run(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "--child") {
    const std::string root(arguments[2]);
    if (arguments[1] == "actor" || arguments[1] == "publishing") {
      return runActorChild(root, arguments[1] == "publishing");
    }
    if (arguments[1] == "watched") {
      return runWatchedChild(root);
    }
  }
  int rounds = 5;
  if (arguments.size() == 3 && arguments[1] == "--rounds") {
    rounds = std::max(1, std::atoi(argv[3]));
  } else if (arguments.size() != 1) {
    std::cerr << "usage: volume_scan_benchmark ROOT [--rounds N]\n";
    return 2;
  }
  return runParent(absolutePath(argv[0]), standardizePath(absolutePath(argv[1])), rounds);
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  quorrel::ParallelTreeWalk::reserveDescriptorsForWalks();  // while the process has one thread
  return quorrel::run(argc, argv);
}
