// Times the initial scan of one folder by a volume actor, from start() to the published complete
// tree, against the bare scan benchmark (scan_benchmark, run beside this program as a child
// process so that its memory is its own) on the same tree in the same run:
//   volume_scan_benchmark ROOT [--rounds N] [--metadata disabled|unbounded]
// Each round runs the bare scan, then the actor; the figures are the fastest of each. Prints one
// JSON line. Peak memory is the process's VmHWM during the actor's scan, less the resident size
// before it; memory per entry is the resident size once the scan is done, the builder released
// and freed memory returned, less that baseline, divided by the index's entries.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "bench/ProcessMemory.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

extern char** environ;

namespace quorrel {
namespace {

using bench::resetPeakResidentMemory;
using bench::statusBytes;

// The last line that the bare scan benchmark printed, or nothing when it could not run.
std::optional<nlohmann::json> runBareScan(const std::string& program, const std::string& root,
                                          const std::string& metadata) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  std::vector<std::string> arguments{program, root, "--metadata", metadata};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t count; spawned == 0 && (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(channel[0]);
  if (spawned != 0) {
    return std::nullopt;
  }
  int status = 0;
  waitpid(child, &status, 0);
  while (!output.empty() && output.back() == '\n') {
    output.pop_back();
  }
  const auto lastLine = output.substr(output.find_last_of('\n') == std::string::npos ? 0 : output.find_last_of('\n') + 1);
  auto line = nlohmann::json::parse(lastLine, nullptr, false);
  return line.is_discarded() ? std::nullopt : std::optional(line);
}

std::int64_t countEntries(const IndexNode& node) {
  std::int64_t count = 0;
  for (const IndexNode& child : node.children()) {
    count += 1 + countEntries(child);
  }
  return count;
}

struct ActorRun {
  double seconds = 0;
  std::int64_t entries = 0;
  std::int64_t allocatedBytes = 0;
  std::int64_t peakBytes = 0;
  std::int64_t retainedBytes = 0;
  std::uint64_t publishedVersion = 0;
  std::string scanState;
};

ActorRun runActor(const std::string& root, FilesystemMetadataCapturePolicy policy) {
  returnFreeHeapMemory();
  const std::int64_t baseline = statusBytes("VmRSS");
  resetPeakResidentMemory();
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.filesystemMetadataCapturePolicy = policy;
  auto actor = VolumeActor::make(configuration);
  const auto start = std::chrono::steady_clock::now();
  actor->start().get();
  std::string state;
  for (;;) {
    state = actor->scanStatus().get().scanState;
    if (state == "complete" || state == "aborted") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ActorRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.scanState = state;
  run.peakBytes = statusBytes("VmHWM") - baseline;
  const PublishedIndexSnapshot published = actor->publishedIndexSnapshot();
  run.publishedVersion = published.version;
  run.entries = countEntries(published.storage);
  run.allocatedBytes = published.storage.size();
  returnFreeHeapMemory();
  run.retainedBytes = statusBytes("VmRSS") - baseline;
  actor->shutdown().get();
  return run;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: volume_scan_benchmark ROOT [--rounds N] [--metadata disabled|unbounded]\n";
    return 2;
  }
  const std::string root = standardizePath(absolutePath(argv[1]));
  int rounds = 2;
  std::string metadata = "disabled";
  for (int index = 2; index + 1 < argc; index += 2) {
    const std::string_view option = argv[index];
    if (option == "--rounds") {
      rounds = std::max(1, std::atoi(argv[index + 1]));
    } else if (option == "--metadata" && (std::string_view(argv[index + 1]) == "disabled" ||
                                          std::string_view(argv[index + 1]) == "unbounded")) {
      metadata = argv[index + 1];
    } else {
      std::cerr << "volume_scan_benchmark: unknown argument " << option << "\n";
      return 2;
    }
  }
  const auto policy =
      metadata == "unbounded" ? FilesystemMetadataCapturePolicy::unbounded() : FilesystemMetadataCapturePolicy::disabled();
  const std::string bareProgram = std::string(deletingLastPathComponent(absolutePath(argv[0]))) + "/scan_benchmark";

  double bareSeconds = std::numeric_limits<double>::infinity();
  std::optional<nlohmann::json> bare;
  std::optional<ActorRun> best;
  for (int round = 0; round < rounds; ++round) {
    if (auto line = runBareScan(bareProgram, root, metadata); line && line->contains("seconds")) {
      if (line->at("seconds").get<double>() < bareSeconds) {
        bareSeconds = line->at("seconds").get<double>();
        bare = line;
      }
    }
    ActorRun actorRun = runActor(root, policy);
    if (!best || actorRun.seconds < best->seconds) {
      best = actorRun;
    }
  }

  nlohmann::json line{
      {"metadata", metadata},
      {"rounds", rounds},
      {"actorSeconds", best->seconds},
      {"actorScanState", best->scanState},
      {"entries", best->entries},
      {"allocatedBytes", best->allocatedBytes},
      {"publishedVersion", best->publishedVersion},
      {"actorPeakMemoryBytes", best->peakBytes},
      {"actorRetainedMemoryBytes", best->retainedBytes},
      {"retainedBytesPerEntry",
       best->entries > 0 ? static_cast<double>(best->retainedBytes) / static_cast<double>(best->entries) : 0.0},
  };
  writeFileName(line, "root", root);
  if (bare) {
    line["bareSeconds"] = bareSeconds;
    line["bareEntries"] = bare->value("entries", 0);
    line["barePeakMemoryBytes"] = bare->value("peakMemoryBytes", 0);
    line["actorToBareRatio"] = best->seconds / bareSeconds;
  }
  std::cout << jsonText(line) << std::endl;
  return best->scanState == "complete" ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
