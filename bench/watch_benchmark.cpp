// Measures the live watch of a volume on this machine:
//   watch_benchmark [--deltas N] [--changes N] [--latency-ms L] [--coalescing-ms C] [--directories N]
// 1. N file changes (default 10,000) handed to a watching volume as one batch, from the hand-over
//    to the published tree that holds them (a scripted event stream, so only applying and
//    publishing is timed; the files really changed on disk).
// 2. How long a new file takes to show in the published tree under the inotify stream with
//    stream latency L and coalescing latency C (default the app's, 1,000 ms each): the median of
//    N changes (default 20), against L + C + 0.1 s.
// 3. Registering watches on a tree of N folders (default 100,000): seconds, watches, and the
//    kernel's slab growth per watch (an estimate from /proc/meminfo on a machine others use too).
// Works in a temporary folder under $TMPDIR (or /tmp). Prints one JSON object on its last line.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchWorkFolder.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/fsevents/FileEventStream.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"

namespace quorrel {
namespace {

using bench::SteadyClock;
using bench::secondsSince;

std::string makeWorkFolder() { return bench::makeWorkFolder("watch-bench"); }

void writeFile(const std::string& path, std::size_t bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string contents(bytes, 'w');
  if (descriptor < 0 || write(descriptor, contents.data(), contents.size()) != static_cast<ssize_t>(bytes)) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
  close(descriptor);
}

bool waitUntil(const std::function<bool()>& condition, double giveUpSeconds) {
  const auto start = SteadyClock::now();
  while (!condition()) {
    if (secondsSince(start) > giveUpSeconds) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::shared_ptr<VolumeActor> startWatching(const std::string& root, VolumeActorConfiguration configuration,
                                           VolumeActorTestHooks hooks) {
  configuration.rootPath = root;
  configuration.tier = VolumeTier::liveLocal;
  auto actor = VolumeActor::make(std::move(configuration), std::move(hooks));
  actor->start().get();
  waitUntil([&] { return actor->scanStatus().get().scanState == VolumeScanState::complete; }, 600);
  return actor;
}

nlohmann::json measureDeltaApplication(const std::string& work, int deltas) {
  const std::string root = work + "/deltas";
  mkdir(root.c_str(), 0755);
  std::vector<std::string> paths;
  for (int folder = 0; folder * 100 < deltas; ++folder) {
    const std::string folderPath = root + "/d" + std::to_string(folder);
    mkdir(folderPath.c_str(), 0755);
    for (int file = 0; file < 100 && static_cast<int>(paths.size()) < deltas; ++file) {
      paths.push_back(folderPath + "/f" + std::to_string(file));
      writeFile(paths.back(), 1);
    }
  }
  auto streams = ScriptedFileEventStreams::make();
  VolumeActorConfiguration configuration;
  configuration.fileEventStreamFactory = streams->factory();
  VolumeActorTestHooks hooks;
  hooks.fsEventCoalescingLatency = Clock::Duration::zero();
  auto actor = startWatching(root, configuration, hooks);
  for (const std::string& path : paths) {
    writeFile(path, 6000);
  }
  std::vector<FileEvent> events;
  for (const std::string& path : paths) {
    events.push_back({path, FileEventFlags::itemModified | FileEventFlags::itemIsFile, 0});
  }
  const std::uint64_t versionBefore = actor->publishedVersion();
  const auto start = SteadyClock::now();
  streams->deliver(std::move(events));
  const bool published = waitUntil([&] { return actor->publishedVersion() > versionBefore; }, 600);
  const double seconds = secondsSince(start);
  const auto telemetry = actor->watchPerformanceSnapshot().get();
  actor->shutdown().get();
  return {{"deltas", deltas},
          {"deltaApplyAndPublishSeconds", published ? seconds : -1},
          {"deltaHandlerWorkSeconds", telemetry ? telemetry->handlerWorkSeconds : -1},
          {"deltaGoalSeconds", 1.0},
          {"deltaGoalMet", published && seconds <= 1.0}};
}

nlohmann::json measureVisibility(const std::string& work, int changes, int latencyMs, int coalescingMs) {
  const std::string root = work + "/visible";
  mkdir(root.c_str(), 0755);
  VolumeActorTestHooks hooks;
  hooks.fsEventStreamLatency = std::chrono::milliseconds(latencyMs);
  hooks.fsEventCoalescingLatency = std::chrono::milliseconds(coalescingMs);
  auto actor = startWatching(root, VolumeActorConfiguration{}, hooks);
  std::vector<double> delays;
  for (int change = 0; change < changes; ++change) {
    const std::string name = "c" + std::to_string(change);
    const auto start = SteadyClock::now();
    writeFile(root + "/" + name, 100);
    if (waitUntil([&] { return actor->publishedRoot().children().find(name).has_value(); }, 30)) {
      delays.push_back(secondsSince(start));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a quiet period before the next
  }
  actor->shutdown().get();
  std::ranges::sort(delays);
  const double median = delays.empty() ? -1 : delays[delays.size() / 2];
  const double goal = (latencyMs + coalescingMs) / 1000.0 + 0.1;
  return {{"changes", changes},
          {"changesSeen", delays.size()},
          {"streamLatencySeconds", latencyMs / 1000.0},
          {"coalescingLatencySeconds", coalescingMs / 1000.0},
          {"visibleMedianSeconds", median},
          {"visibleMaximumSeconds", delays.empty() ? -1 : delays.back()},
          {"visibleGoalSeconds", goal},
          {"visibleGoalMet", !delays.empty() && median <= goal}};
}

std::int64_t slabBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit) {
    if (key == "Slab:") {
      return value * 1024;
    }
  }
  return 0;
}

nlohmann::json measureRegistration(const std::string& work, int directories) {
  const std::string root = work + "/registration";
  mkdir(root.c_str(), 0755);
  const int perFolder = static_cast<int>(std::sqrt(directories));
  int made = 0;
  for (int top = 0; made < directories; ++top) {
    const std::string topPath = root + "/t" + std::to_string(top);
    mkdir(topPath.c_str(), 0755);
    ++made;
    for (int inner = 0; inner < perFolder && made < directories; ++inner, ++made) {
      mkdir((topPath + "/i" + std::to_string(inner)).c_str(), 0755);
    }
  }
  const std::int64_t slabBefore = slabBytes();
  auto stream = makeInotifyFileEventStream({root, std::chrono::milliseconds(100)});
  const auto start = SteadyClock::now();
  auto started = stream->start([](std::vector<FileEvent>) {}, [](FileEventStreamError) {});
  const double seconds = secondsSince(start);
  const std::size_t watches = stream->watchCount();
  const std::int64_t slabGrowth = slabBytes() - slabBefore;
  stream->stop();
  return {{"registrationDirectories", made + 1},
          {"registrationStarted", started.has_value()},
          {"registrationError", started ? std::string() : started.error().message},
          {"registrationSeconds", seconds},
          {"watches", watches},
          {"kernelSlabBytesPerWatchEstimate", watches > 0 ? static_cast<double>(slabGrowth) / watches : 0.0}};
}

int intOption(int argc, char** argv, std::string_view name, int fallback) {
  for (int index = 1; index + 1 < argc; ++index) {
    if (argv[index] == name) {
      return std::stoi(argv[index + 1]);
    }
  }
  return fallback;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  const std::string work = makeWorkFolder();
  nlohmann::json figures = measureDeltaApplication(work, intOption(argc, argv, "--deltas", 10000));
  // The latencies the volume actor takes when nothing replaces them, as in the app.
  constexpr int kAppLatencyMs = 1000;
  figures.update(measureVisibility(work, intOption(argc, argv, "--changes", 20),
                                   intOption(argc, argv, "--latency-ms", kAppLatencyMs),
                                   intOption(argc, argv, "--coalescing-ms", kAppLatencyMs)));
  figures.update(measureRegistration(work, intOption(argc, argv, "--directories", 100000)));
  std::ifstream loadAverage("/proc/loadavg");
  double load = 0;
  loadAverage >> load;
  figures["loadAverage1m"] = load;
  figures["hardwareThreads"] = std::thread::hardware_concurrency();
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  std::cout << figures.dump() << std::endl;
  return 0;
}
