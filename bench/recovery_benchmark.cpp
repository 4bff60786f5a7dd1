// Measures a full recovery of an unchanged tree on this machine:
//   recovery_benchmark [--files N] [--files-per-folder F]
// A tree of N files (default 100,000) in folders of F files (default 100), grouped ten folders to
// a parent, is scanned by a watching volume; then the volume is told that events were lost and
// recovers the whole root. Reported: the initial scan's and the recovery's seconds, their ratio
// (goal: at most 1.5), and the share of folders the recovery adopted from the previous tree
// instead of rebuilding them (goal: at least 99 %). It runs twice on the same tree: unpaced, which
// the goals judge, and paced by the process-wide throttle as in use ("paced" figures), whose
// pauses follow the machine's load and so what other programs do. Works in a temporary folder
// under $TMPDIR (or /tmp). Prints one JSON object on its last line.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "bench/BenchWorkFolder.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"

namespace quorrel {
namespace {

using bench::SteadyClock;
using bench::secondsSince;

std::string makeWorkFolder() { return bench::makeWorkFolder("recovery-bench"); }

void makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) {
    std::cerr << "cannot make " << path << "\n";
    std::exit(1);
  }
}

void writeFile(const std::string& path, std::size_t bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string contents(bytes, 'r');
  if (descriptor < 0 || write(descriptor, contents.data(), contents.size()) != static_cast<ssize_t>(bytes)) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
  close(descriptor);
}

// Writes the tree and answers how many folders it holds below the root.
int writeTree(const std::string& root, int files, int filesPerFolder) {
  int folders = 0;
  int written = 0;
  for (int parent = 0; written < files; ++parent) {
    const std::string parentPath = root + "/p" + std::to_string(parent);
    makeFolder(parentPath);
    folders += 1;
    for (int child = 0; child < 10 && written < files; ++child) {
      const std::string folder = parentPath + "/d" + std::to_string(child);
      makeFolder(folder);
      folders += 1;
      for (int file = 0; file < filesPerFolder && written < files; ++file, ++written) {
        writeFile(folder + "/f" + std::to_string(file), static_cast<std::size_t>(file % 7) * 100);
      }
    }
  }
  return folders;
}

bool waitUntil(const std::function<bool()>& condition) {
  const auto start = SteadyClock::now();
  while (!condition()) {
    if (secondsSince(start) > 600) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Never pauses: for measuring the recovery without the machine's load in it.
class UnpacedThrottle final : public RecoveryScanThrottle {
 public:
  UnpacedThrottle() : RecoveryScanThrottle([](Clock::Duration, std::stop_token) {}) {}
  Clock::Duration nextDelay() override { return Clock::Duration::zero(); }
};

nlohmann::json measureRecovery(const std::string& root, int folders, bool unpaced) {
  auto streams = ScriptedFileEventStreams::make();
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::liveLocal;
  configuration.fileEventStreamFactory = streams->factory();
  if (unpaced) {
    configuration.recoveryScanThrottle = std::make_shared<UnpacedThrottle>();
  }
  auto adoption = std::make_shared<ScanSubtreeAdoptionStatistics>();
  VolumeActorTestHooks hooks;
  hooks.fullRecoveryInstalled = [adoption](const ScanSubtreeAdoptionStatistics& statistics) { *adoption = statistics; };
  auto actor = VolumeActor::make(configuration, hooks);

  const auto scanStart = SteadyClock::now();
  actor->start().get();
  const bool scanned = waitUntil([&] { return actor->scanStatus().get().scanState == "complete"; });
  const double scanSeconds = secondsSince(scanStart);

  const auto recoveryStart = SteadyClock::now();
  actor->simulateWatchEventLoss().get();
  actor->waitForFullRescan().get();
  const double recoverySeconds = secondsSince(recoveryStart);
  const VolumeActorScanStatus status = actor->scanStatus().get();
  const bool recovered = scanned && actor->currentFullRescanScheduledCount().get() == 1 && status.tier == "live";
  actor->shutdown().get();

  const double adoptedShare = folders > 0 ? static_cast<double>(adoption->directoryHitCount) / folders : 0;
  const double ratio = scanSeconds > 0 ? recoverySeconds / scanSeconds : -1;
  return {{"initialScanSeconds", scanned ? scanSeconds : -1},
          {"recoverySeconds", recovered ? recoverySeconds : -1},
          {"recoveryToScanRatio", ratio},
          {"recoveryToScanRatioGoal", 1.5},
          {"folders", folders},
          {"adoptedFolders", adoption->directoryHitCount},
          {"adoptedFolderShare", adoptedShare},
          {"adoptedFolderShareGoal", 0.99},
          {"adoptedFiles", adoption->hitCount},
          {"recoveryPaced", !unpaced},
          {"goalsMet", recovered && ratio <= 1.5 && adoptedShare >= 0.99}};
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
  const int files = intOption(argc, argv, "--files", 100000);
  const int folders = writeTree(work, files, intOption(argc, argv, "--files-per-folder", 100));
  nlohmann::json figures = measureRecovery(work, folders, true);
  const nlohmann::json paced = measureRecovery(work, folders, false);
  figures["pacedInitialScanSeconds"] = paced["initialScanSeconds"];
  figures["pacedRecoverySeconds"] = paced["recoverySeconds"];
  figures["pacedRecoveryToScanRatio"] = paced["recoveryToScanRatio"];
  figures["files"] = files;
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
