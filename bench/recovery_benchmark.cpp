// Measures a full recovery of an unchanged tree against its initial scan, as the app runs them:
//   recovery_benchmark [TREE] [--files N] [--files-per-folder F] [--rounds R]
// TREE (left as it is) or, without one, a tree of N files (default 100,000) in folders of F files
// (default 100), grouped ten folders to a parent, made in a temporary folder under $TMPDIR (or
// /tmp) and removed at the end. Each round (default 5) starts a watching volume with the app's
// settings (its metadata capture among them), times its initial scan, then tells it that events
// were lost and times its full recovery of the whole root, paced by the process-wide recovery
// throttle as in the app; then, for scale, a second recovery that no throttle paces. Reported: the
// medians of the initial scan's and the recoveries' seconds, the paced recovery's ratio to the
// initial scan (goal: at most 1.5), and the share of folders the recovery adopted from the
// previous tree instead of rebuilding them (goal: at least 99 %). The throttle yields to the rest
// of the machine's work, so beside each figure is how busy others kept the processors this
// process may run on during the paced recoveries (their share of those processors' time, this
// process's own left out, as the throttle weighs it), the pauses the throttle asked for and the
// highest level it reached: on processors others keep busy, the paced recovery waits for them, as
// it should. Prints one JSON object on its last line.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/BenchWorkFolder.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/recovery/SampledRecoveryScanThrottle.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"
#include "platform/load/SystemLoadReadings.h"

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
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // each look is a call on the actor's queue
  }
  return true;
}

// The pauses a throttle asked for and the highest level it reached.
struct Pacing {
  double pauseSeconds = 0;
  int highestLevel = 0;
};

// The app's process-wide throttle, or none once `unpaced` is set: for a recovery beside it that
// no pause slows, which shows what the pauses cost. Keeps the pacing it gave.
class SwitchableThrottle final : public RecoveryScanThrottle {
 public:
  explicit SwitchableThrottle(std::shared_ptr<bool> unpaced)
      : RecoveryScanThrottle([](Clock::Duration delay, std::stop_token stop) {
          SampledRecoveryScanThrottle::shared()->sleeper(delay, std::move(stop));
        }, SampledRecoveryScanThrottle::shared()->pacedWork),
        unpaced_(std::move(unpaced)) {}
  Clock::Duration nextDelay() override {
    if (*unpaced_) {
      return Clock::Duration::zero();
    }
    const Clock::Duration delay = SampledRecoveryScanThrottle::shared()->nextDelay();
    const std::lock_guard lock(mutex_);
    pacing_.pauseSeconds += std::chrono::duration<double>(delay).count();
    pacing_.highestLevel = std::max(pacing_.highestLevel, SampledRecoveryScanThrottle::shared()->policy().level);
    return delay;
  }
  void pacedScanStarts() override { SampledRecoveryScanThrottle::shared()->pacedScanStarts(); }
  Pacing pacing() const {
    const std::lock_guard lock(mutex_);
    return pacing_;
  }

 private:
  std::shared_ptr<bool> unpaced_;
  mutable std::mutex mutex_;
  Pacing pacing_;
};

// The busy and idle ticks of the processors this process may run on so far, as the throttle reads
// them, and this process's processor seconds.
struct MachineTicks {
  HostCPUTicks host;
  double ownSeconds = 0;

  static MachineTicks now() {
    return {SystemLoadReadings::hostCPUTicks("/proc/stat", SystemLoadReadings::runnableCPUs()).value_or(HostCPUTicks{}),
            SystemLoadReadings::processCPUSeconds().value_or(0)};
  }

  // The share of those processors' time that other processes kept busy since `earlier`.
  double othersBusyShareSince(const MachineTicks& earlier) const {
    const double own = (ownSeconds - earlier.ownSeconds) * SystemLoadReadings::hostTicksPerSecond();
    return busyFraction(host, earlier.host, own).value_or(0);
  }
};

struct Round {
  double scanSeconds = -1;
  double pacedRecoverySeconds = -1;
  double unpacedRecoverySeconds = -1;
  double othersBusyShare = 0;  // during the paced recovery
  Pacing pacing;  // of the paced recovery
  ScanSubtreeAdoptionStatistics adoption;  // of the paced recovery
};

// A full recovery as the app starts it on a watching volume; minus one second when it did not end
// as it should.
double timeRecovery(VolumeActor& actor, std::int64_t expectedCount) {
  const auto start = SteadyClock::now();
  actor.simulateWatchEventLoss().get();
  actor.waitForFullRescan().get();
  const double seconds = secondsSince(start);
  const bool recovered = actor.currentFullRescanScheduledCount().get() == expectedCount &&
                         actor.scanStatus().get().tier == VolumeTier::liveLocal;
  return recovered ? seconds : -1;
}

Round measureRound(const std::string& root) {
  auto streams = ScriptedFileEventStreams::make();
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::liveLocal;
  configuration.fileEventStreamFactory = streams->factory();
  auto unpaced = std::make_shared<bool>(false);
  auto throttle = std::make_shared<SwitchableThrottle>(unpaced);
  configuration.recoveryScanThrottle = throttle;
  auto adoption = std::make_shared<ScanSubtreeAdoptionStatistics>();
  VolumeActorTestHooks hooks;
  hooks.fullRecoveryInstalled = [adoption](const ScanSubtreeAdoptionStatistics& statistics) { *adoption = statistics; };
  auto actor = VolumeActor::make(configuration, hooks);

  Round round;
  const auto scanStart = SteadyClock::now();
  actor->start().get();
  if (waitUntil([&] { return actor->scanStatus().get().scanState == VolumeScanState::complete; })) {
    round.scanSeconds = secondsSince(scanStart);
  }
  const MachineTicks before = MachineTicks::now();
  round.pacedRecoverySeconds = timeRecovery(*actor, 1);
  round.othersBusyShare = MachineTicks::now().othersBusyShareSince(before);
  round.pacing = throttle->pacing();
  round.adoption = *adoption;
  *unpaced = true;
  round.unpacedRecoverySeconds = timeRecovery(*actor, 2);
  actor->shutdown().get();
  return round;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? -1 : values[values.size() / 2];
}

// The folders below `root`, never following a link.
std::int64_t countFolders(const std::string& root) {
  std::int64_t folders = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(root, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_directory(error) && !entry->is_symlink(error)) {
      folders += 1;
    }
  }
  return folders;
}

nlohmann::json measureRecoveries(const std::string& root, std::int64_t folders, int rounds) {
  std::vector<Round> measured;
  for (int index = 0; index < rounds; ++index) {
    measured.push_back(measureRound(root));
  }
  auto figure = [&](double Round::*field) {
    std::vector<double> values;
    for (const Round& round : measured) {
      values.push_back(round.*field);
    }
    return values;
  };
  const std::vector<double> scans = figure(&Round::scanSeconds);
  const std::vector<double> paced = figure(&Round::pacedRecoverySeconds);
  const bool allEnded = std::ranges::none_of(scans, [](double seconds) { return seconds < 0; }) &&
                        std::ranges::none_of(paced, [](double seconds) { return seconds < 0; });
  const double scanSeconds = median(scans);
  const double recoverySeconds = median(paced);
  const double ratio = allEnded && scanSeconds > 0 ? recoverySeconds / scanSeconds : -1;
  const ScanSubtreeAdoptionStatistics& adoption = measured.back().adoption;
  const double adoptedShare = folders > 0 ? static_cast<double>(adoption.directoryHitCount) / static_cast<double>(folders) : 0;
  const double unpacedSeconds = median(figure(&Round::unpacedRecoverySeconds));
  std::vector<double> pauses;
  std::vector<int> levels;
  for (const Round& round : measured) {
    pauses.push_back(round.pacing.pauseSeconds);
    levels.push_back(round.pacing.highestLevel);
  }
  return {{"initialScanSeconds", scanSeconds},
          {"initialScanRounds", scans},
          {"recoverySeconds", recoverySeconds},
          {"recoveryRounds", paced},
          {"recoveryToScanRatio", ratio},
          {"recoveryToScanRatioGoal", 1.5},
          {"unpacedRecoverySeconds", unpacedSeconds},
          {"unpacedRecoveryToScanRatio", scanSeconds > 0 ? unpacedSeconds / scanSeconds : -1},
          {"othersBusyShare", median(figure(&Round::othersBusyShare))},
          {"othersBusyShareRounds", figure(&Round::othersBusyShare)},
          {"pacedPauseSeconds", median(pauses)},
          {"pacedPauseRounds", pauses},
          {"highestThrottleLevelRounds", levels},
          {"folders", folders},
          {"adoptedFolders", adoption.directoryHitCount},
          {"adoptedFolderShare", adoptedShare},
          {"adoptedFolderShareGoal", 0.99},
          {"adoptedFiles", adoption.hitCount},
          {"goalsMet", allEnded && ratio <= 1.5 && adoptedShare >= 0.99}};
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
  std::string tree;
  for (int index = 1; index < argc; ++index) {
    if (std::string_view(argv[index]).starts_with("--")) {
      index += 1;
    } else {
      tree = argv[index];
    }
  }
  const int files = intOption(argc, argv, "--files", 100000);
  std::string work;
  std::int64_t folders = 0;
  if (tree.empty()) {
    work = makeWorkFolder();
    folders = writeTree(work, files, intOption(argc, argv, "--files-per-folder", 100));
  } else {
    folders = countFolders(tree);
  }
  nlohmann::json figures =
      measureRecoveries(tree.empty() ? work : tree, folders, std::max(intOption(argc, argv, "--rounds", 5), 1));
  if (tree.empty()) {
    figures["files"] = files;
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  } else {
    figures["tree"] = tree;
  }
  std::ifstream loadAverage("/proc/loadavg");
  double load = 0;
  loadAverage >> load;
  figures["loadAverage1m"] = load;
  figures["hardwareThreads"] = std::thread::hardware_concurrency();
  std::cout << figures.dump() << std::endl;
  return 0;
}
