// One change to the scan crash guard's history as the app makes it: a scan's progress recorded
// while the history holds its full 128 incidents. Times, per change, the main queue's share
// (apply, encode, hand over) and the whole persisted change (until it is on disk, flushed and
// renamed), beside the machine's limit for the same document: a bare write, fsync, rename and
// folder fsync of the same bytes, timed alike. Prints one JSON line of figures last:
//   crash_loop_store_benchmark [--changes N]
// Goals: write_p95_ms at most 50, main_queue_ms (the 95th percentile of the main share, in real time)
// at most 0.5; main_queue_cpu_p95_ms is the same share in the main thread's own processor time,
// which a busy machine does not inflate.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"
#include "Quorrel/crashloop/ScanCrashLoopStore.h"
#include "bench/BenchWorkFolder.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using bench::SteadyClock;

double millisecondsBetween(SteadyClock::time_point start, SteadyClock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The calling thread's own processor time: what a change costs the main queue apart from the time
// other processes of a busy machine take from it.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

Timestamp benchTime(int seconds) { return Timestamp(std::chrono::seconds(1'750'000'000 + seconds)); }

// A full history: 128 incidents, each with a long path and an error message.
ScanCrashLoopPersistedState fullHistory() {
  ScanCrashLoopPersistedState state;
  for (int index = 0; index < 128; ++index) {
    const std::string key = fmt::format("volume-uuid:{:08X}-0000-4000-8000-{:012X}", index, index);
    const std::string root = fmt::format("/media/user/Archive {}", index);
    state.incidents.push_back(ScanCrashLoopIncident{
        .id = Uuid::random(),
        .cohortID = Uuid::random(),
        .sessionID = Uuid::random(),
        .target = *ScanCrashLoopTarget::make(key, root, fmt::format("Archive {}", index)),
        .scanKind = ScanCrashLoopScanKind::initial,
        .phase = ScanCrashLoopScanPhase::enumerating,
        .scanStartedAt = benchTime(-3600 + index),
        .observedAt = benchTime(-1800 + index),
        .lastObservedPath = root + "/Projects/2024/client work/renders/final/frame_000123.exr",
        .lastObservedErrorMessage = "Input/output error while reading the folder's entries",
    });
  }
  return state;
}

// The machine's limit: the same durable replacement with nothing of ours around it.
double bareReplacementMilliseconds(const std::string& folder, std::string_view document) {
  const auto start = SteadyClock::now();
  const std::string temporary = folder + "/.bare.tmp";
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool written = file >= 0 && ::write(file, document.data(), document.size()) ==
                                        static_cast<ssize_t>(document.size()) && ::fsync(file) == 0;
  if (file >= 0) {
    ::close(file);
  }
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!written || ::rename(temporary.c_str(), (folder + "/bare.json").c_str()) != 0 || directory < 0) {
    std::cerr << "the bare replacement failed\n";
    std::exit(1);
  }
  ::fsync(directory);
  ::close(directory);
  return millisecondsBetween(start, SteadyClock::now());
}

int run(int changes) {
  const std::string folder = bench::makeWorkFolder("crash-loop-store");
  const std::string directory = folder + "/scan-crash-guard/v1";
  const ScanCrashLoopConfiguration configuration;
  ScanCrashLoopPersistedState history = fullHistory();
  const std::string document = *ScanCrashLoopStateFile::encode(history, configuration);
  if (!ScanCrashLoopStateFile(directory, configuration).write(document)) {
    std::cerr << "cannot write the history\n";
    return 1;
  }

  MainQueue mainQueue;
  ScanCrashLoopStore store(directory, configuration, mainQueue);
  bool loaded = false;
  store.load([&] { loaded = true; });
  mainQueue.drainUntil([&] { return loaded; }, 60s);
  // The history is dated just before now, so that no pruning takes incidents away meanwhile.
  store.beginSession(Uuid::random(), benchTime(0));
  const Uuid attempt = Uuid::random();
  const auto target = *ScanCrashLoopTarget::make("volume-uuid:bench", "/media/user/Work", "Work");
  store.beginAttempt(attempt, target, ScanCrashLoopScanKind::initial, ScanCrashLoopScanPhase::admitted, benchTime(1));

  std::vector<double> mainShare;
  std::vector<double> mainShareCpu;
  std::vector<double> persisted;
  std::size_t incidentCount = 0;
  for (int change = 0; change < changes; ++change) {
    const double startCpu = threadCpuMilliseconds();
    const auto start = SteadyClock::now();
    const ScanCrashLoopStoreView view =
        store.recordProgress(attempt, ScanCrashLoopScanPhase::enumerating,
                             fmt::format("/media/user/Work/folder {}/file.bin", change), std::nullopt,
                             benchTime(2 + change));
    const auto handedOver = SteadyClock::now();
    mainShareCpu.push_back(threadCpuMilliseconds() - startCpu);
    bool flushed = false;
    store.flush([&] { flushed = true; });
    mainQueue.drainUntil([&] { return flushed; }, 60s);
    const auto onDisk = SteadyClock::now();
    incidentCount = view.incidents.size();
    if (view.availabilityIssue) {
      std::cerr << "the store reported " << rawValue(*view.availabilityIssue) << "\n";
      return 1;
    }
    mainShare.push_back(millisecondsBetween(start, handedOver));
    persisted.push_back(millisecondsBetween(start, onDisk));
  }
  std::vector<double> bare;
  for (int change = 0; change < changes; ++change) {
    bare.push_back(bareReplacementMilliseconds(folder, document));
  }
  std::filesystem::remove_all(folder);

  const double writeP95 = percentile(persisted, 0.95);
  const double limitP95 = percentile(bare, 0.95);
  const double mainP95 = percentile(mainShare, 0.95);
  fmt::print("history: {} incidents, {} bytes; {} changes\n", incidentCount, document.size(), changes);
  fmt::print("persisted change: p50 {:.2f} ms, p95 {:.2f} ms (goal <= 50 ms)\n", percentile(persisted, 0.5),
             writeP95);
  fmt::print("bare write+fsync+rename of the same bytes: p50 {:.2f} ms, p95 {:.2f} ms\n", percentile(bare, 0.5),
             limitP95);
  fmt::print("main queue share: p50 {:.3f} ms, p95 {:.3f} ms (goal <= 0.5 ms); its processor time p95 {:.3f} ms\n",
             percentile(mainShare, 0.5), mainP95, percentile(mainShareCpu, 0.95));
  const nlohmann::json figures = {
      {"benchmark", "crash_loop_store"},
      {"incidents", incidentCount},
      {"document_bytes", document.size()},
      {"changes", changes},
      {"write_p50_ms", percentile(persisted, 0.5)},
      {"write_p95_ms", writeP95},
      {"limit_write_p95_ms", limitP95},
      {"write_vs_limit_p95", limitP95 > 0 ? writeP95 / limitP95 : 0.0},
      {"main_queue_ms", mainP95},
      {"main_queue_p50_ms", percentile(mainShare, 0.5)},
      {"main_queue_cpu_p95_ms", percentile(mainShareCpu, 0.95)},
      {"goal_write_p95_ms", 50},
      {"goal_main_queue_ms", 0.5},
  };
  std::cout << figures.dump() << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  int changes = 200;
  for (int index = 1; index + 1 < argc; ++index) {
    if (std::string_view(argv[index]) == "--changes") {
      changes = std::max(1, std::atoi(argv[index + 1]));
    }
  }
  return quorrel::run(changes);
}
