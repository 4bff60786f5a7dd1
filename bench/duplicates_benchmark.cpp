// Times the verified-duplicates engine and its readers against peer tools on the same data in one
// run, and prints one JSON object of figures on its last line:
//   duplicates_benchmark [--size-mib N] [--repetitions N] [--directory DIR] [--files N]
//                        [--large-pairs N] [--large-mib N] [--threads N] [--sections rangeDigest,analysis,app]
//   duplicates_benchmark --ours-run ROOT [--threads N]   (our timed run: see "analysis")
//   duplicates_benchmark --app-run ROOT --main-task-file PATH   (the app's timed run: see "app")
// bench/duplicates-vs-peers installs the peer tools and runs the analysis and app sections.
//
// Sections (each a key of the JSON object):
//   "rangeDigest": one rangeDigest over a whole page-cached file of N MiB (default 256), read with
//     the app's 256 KiB buffer, beside `openssl dgst -sha256` of the same file. The process is
//     pinned to one core, which the openssl child inherits. Each figure is the best of the
//     repetitions (default 5), taken in turns so that a busy moment of the machine hits both. The
//     ratio is our throughput over openssl's with openssl's start-up time (its run on an empty
//     file) taken off its time, which only makes openssl faster; the raw ratio is beside it.
//   "analysis": a generated tree of N files (default 5,000) of 16 KiB in folders of 100, a tenth of
//     them copies of others, plus pairs of large files (default 3 pairs of 64 MiB; the last pair
//     differs in one middle byte), in a work folder of its own that is removed at the end with
//     whatever the tools left there. Ours is this program started again with `--ours-run ROOT`:
//     it lists the tree into an index snapshot, runs a whole analysis (inventory, verification,
//     extents, paths) with the digests spread over the cores and prints the groups as the peers
//     do. Ours and each of `jdupes -r`, `rmlint` and `fdupes -r` are timed alike, as whole
//     processes; every tool gets one untimed warm-up (the tree sits in the page cache), then the
//     best of the repetitions, taken in turns. A ratio above 1 means ours is faster. Every tool's
//     groups are checked member by member against the planted ones. One more run inside this
//     process times the analysis' phases.
//   "app": the same generated tree, this time as the app runs it: this program started again with
//     `--app-run ROOT` lists the tree, starts the analysis through the app's duplicate-analysis
//     keeper with its default runner (digests on every core) and waits on a main queue for the
//     published completed job, then prints its groups. It is timed alike, in turns with the engine
//     alone (`--ours-run`) and the peers: the peers' ratios are over the app's time, `engineRatio`
//     is the app's time over the engine's, and `longestMainTaskMs` is the longest task the app
//     run's main queue ran in any timed round.
// A section is a function returning its JSON figures; add one to `sections` in main().

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"
#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FileDescriptor.h"

extern char** environ;

namespace quorrel {
namespace {

using Seconds = std::chrono::duration<double>;

struct Options {
  std::int64_t sizeMiB = 256;
  int repetitions = 5;
  std::string directory;
  std::int64_t files = 5'000;
  std::int64_t largePairs = 3;
  std::int64_t largeMiB = 64;
  std::int64_t threads = 0;  // 0: DuplicateDigestWorkers::perCore
  std::set<std::string> sections{"rangeDigest", "analysis", "app"};
  std::string oursRunRoot;  // set: only list and analyse this folder, printing the groups
  std::string appRunRoot;   // set: the same through the app's keeper, the longest main task to a file
  std::string mainTaskFile;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  const char* temporary = std::getenv("TMPDIR");
  options.directory = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string_view name = argv[index];
    const char* value = argv[index + 1];
    if (name == "--size-mib") {
      options.sizeMiB = std::atoll(value);
    } else if (name == "--repetitions") {
      options.repetitions = std::atoi(value);
    } else if (name == "--directory") {
      options.directory = value;
    } else if (name == "--files") {
      options.files = std::atoll(value);
    } else if (name == "--large-pairs") {
      options.largePairs = std::atoll(value);
    } else if (name == "--threads") {
      options.threads = std::atoll(value);
    } else if (name == "--ours-run") {
      options.oursRunRoot = value;
    } else if (name == "--app-run") {
      options.appRunRoot = value;
    } else if (name == "--main-task-file") {
      options.mainTaskFile = value;
    } else if (name == "--large-mib") {
      options.largeMiB = std::atoll(value);
    } else if (name == "--sections") {
      options.sections.clear();
      std::stringstream list{std::string(value)};
      for (std::string section; std::getline(list, section, ',');) {
        options.sections.insert(section);
      }
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.sizeMiB < 1 || options.repetitions < 1 || options.files < 10 ||
      options.largePairs < 0 || options.largeMiB < 1) {
    return std::nullopt;
  }
  return options;
}

// Keeps this process, and the children it starts, on the core it runs on now, until dropped.
class PinnedToCurrentCore {
 public:
  PinnedToCurrentCore() : core_(sched_getcpu()) {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core_, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ~PinnedToCurrentCore() { sched_setaffinity(0, sizeof before_, &before_); }
  PinnedToCurrentCore(const PinnedToCurrentCore&) = delete;
  PinnedToCurrentCore& operator=(const PinnedToCurrentCore&) = delete;

  int core() const { return core_; }

 private:
  int core_;
  cpu_set_t before_{};
};

// A file of pseudo-random bytes, written and read back once so that it sits in the page cache.
// Removed when dropped.
class CachedFile {
 public:
  CachedFile(const std::string& directory, std::int64_t bytes) : path_(directory + "/quorrel-bench-XXXXXX") {
    const FileDescriptor file(mkstemp(path_.data()));
    std::mt19937_64 random(27);
    std::vector<std::uint64_t> chunk(1 << 17);
    std::int64_t written = 0;
    while (file.isOpen() && written < bytes) {
      for (auto& word : chunk) {
        word = random();
      }
      const auto size = std::min<std::int64_t>(bytes - written, std::ssize(chunk) * 8);
      const ssize_t got = write(file.get(), chunk.data(), static_cast<std::size_t>(size));
      if (got <= 0) {
        break;
      }
      written += got;
    }
    complete_ = file.isOpen() && written == bytes;
    std::vector<char> sink(1 << 20);
    for (off_t offset = 0; complete_ && pread(file.get(), sink.data(), sink.size(), offset) > 0;) {
      offset += static_cast<off_t>(sink.size());
    }
  }
  ~CachedFile() { unlink(path_.c_str()); }
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  const std::string& path() const { return path_; }
  bool complete() const { return complete_; }

 private:
  std::string path_;
  bool complete_ = false;
};

// Runs a program with `arguments` (no shell), its output to `output` (a file path), in `folder`
// when one is given, and answers how long it took from its start to its exit, or nothing when it
// could not run or failed.
std::optional<Seconds> timeProgram(const std::vector<std::string>& arguments, const std::string& output,
                                   const std::string& folder = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return std::chrono::steady_clock::now() - start;
}

std::string readText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[512];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

std::string hex(const Sha256::Digest& digest) {
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

double mebibytesPerSecond(std::int64_t bytes, Seconds time) {
  return static_cast<double>(bytes) / (1 << 20) / time.count();
}

nlohmann::json rangeDigestSection(const Options& options) {
  const PinnedToCurrentCore pinned;
  const std::int64_t bytes = options.sizeMiB << 20;
  const CachedFile file(options.directory, bytes);
  const CachedFile empty(options.directory, 0);
  const CachedFile outputFile(options.directory, 0);  // what openssl prints
  const std::string& output = outputFile.path();
  const auto observation = LocalDuplicateFileMetadataReader().metadata(file.path());
  if (!file.complete() || !empty.complete() || !observation) {
    return {{"error", fmt::format("could not write the benchmark file in {}", options.directory)}};
  }
  const LocalDuplicateContentReader reader;
  const std::function<bool()> running = [] { return false; };

  Seconds ours = Seconds::max();
  std::optional<Seconds> peer;
  std::optional<Seconds> peerStartup;
  for (int round = 0; round < options.repetitions; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const auto digest =
        reader.rangeDigest(*observation, 0, bytes, DuplicateAnalysisConfiguration::defaultReadBufferBytes, running);
    const Seconds took = std::chrono::steady_clock::now() - start;
    if (!digest) {
      return {{"error", fmt::format("rangeDigest failed: {}", rawValue(digest.error()))}};
    }
    ours = std::min(ours, took);
    if (const auto time = timeProgram({"openssl", "dgst", "-sha256", file.path()}, output)) {
      peer = std::min(peer.value_or(*time), *time);
    }
    if (const auto time = timeProgram({"openssl", "dgst", "-sha256", empty.path()}, output)) {
      peerStartup = std::min(peerStartup.value_or(*time), *time);
    }
  }

  nlohmann::json figures{
      {"core", pinned.core()},
      {"fileBytes", bytes},
      {"readBufferBytes", DuplicateAnalysisConfiguration::defaultReadBufferBytes},
      {"repetitions", options.repetitions},
      {"rangeDigestSeconds", ours.count()},
      {"rangeDigestMiBPerSecond", mebibytesPerSecond(bytes, ours)},
  };
  if (!peer || !peerStartup) {
    figures["openssl"] = "unavailable";
    return figures;
  }
  timeProgram({"openssl", "dgst", "-sha256", "-r", file.path()}, output);
  const auto full = reader.fullDigest(*observation, DuplicateAnalysisConfiguration::defaultReadBufferBytes, running);
  const Seconds peerWork = std::max(*peer - *peerStartup, Seconds(1e-9));
  figures["opensslSeconds"] = peer->count();
  figures["opensslStartupSeconds"] = peerStartup->count();
  figures["opensslMiBPerSecond"] = mebibytesPerSecond(bytes, peerWork);
  figures["ratio"] = peerWork / ours;
  figures["ratioWithOpensslStartup"] = *peer / ours;
  figures["goal"] = 0.9;
  figures["met"] = peerWork / ours >= 0.9;
  figures["fullDigestMatchesOpenssl"] = full && readText(output).starts_with(hex(full->digest));
  return figures;
}

// --- analysis -----------------------------------------------------------------------------------

// User and system time of this process, all threads.
Seconds processCpuTime() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return Seconds(seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

constexpr std::int64_t kSmallFileBytes = 16 * 1024;
constexpr int kFilesPerFolder = 100;

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
  const FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  std::size_t written = 0;
  while (file.isOpen() && written < bytes.size()) {
    const ssize_t got = write(file.get(), bytes.data() + written, bytes.size() - written);
    if (got <= 0) {
      break;
    }
    written += static_cast<std::size_t>(got);
  }
}

std::vector<char> randomContent(std::mt19937_64& random, std::int64_t bytes) {
  std::vector<char> content(static_cast<std::size_t>(bytes));
  for (std::size_t offset = 0; offset + 8 <= content.size(); offset += 8) {
    const std::uint64_t word = random();
    std::memcpy(content.data() + offset, &word, 8);
  }
  return content;
}

// Duplicate groups by their members' paths, in an order that makes equal sets compare equal.
using PathGroups = std::set<std::set<std::string>>;

// Writes the tree and answers the duplicate groups it holds.
PathGroups plantDuplicateTree(const std::string& root, const Options& options) {
  std::mt19937_64 random(14);
  const std::int64_t copies = options.files / 10;
  std::vector<std::string> originals;
  PathGroups planted;
  for (std::int64_t index = 0; index < options.files; ++index) {
    const std::string folder = fmt::format("{}/d{:03}", root, index / kFilesPerFolder);
    std::filesystem::create_directories(folder);
    const std::string path = fmt::format("{}/f{:04}", folder, index);
    if (index >= options.files - copies) {  // the last tenth copy the first files, one each
      const std::string& original = originals[static_cast<std::size_t>(index - (options.files - copies))];
      std::filesystem::copy_file(original, path);
      planted.insert({original, path});
    } else {
      writeBytes(path, randomContent(random, kSmallFileBytes));
      originals.push_back(path);
    }
  }
  std::filesystem::create_directories(root + "/large");
  for (std::int64_t pair = 0; pair < options.largePairs; ++pair) {
    std::vector<char> content = randomContent(random, options.largeMiB << 20);
    const std::string first = fmt::format("{}/large/pair-{}-a", root, pair);
    const std::string second = fmt::format("{}/large/pair-{}-b", root, pair);
    writeBytes(first, content);
    if (pair == options.largePairs - 1) {
      content[content.size() / 2] ^= 1;
    } else {
      planted.insert({first, second});
    }
    writeBytes(second, content);
  }
  return planted;
}

// The index snapshot of a directory, as the scanner would have published it: one readdir per
// folder and one stat per file, as a peer's walk costs.
IndexNode snapshotOf(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  if (entry.is_symlink()) {
    return IndexNode(name, 0, Timestamp(), NodeKind::symlink, std::nullopt);
  }
  if (!entry.is_directory()) {
    return IndexNode(name, static_cast<std::int64_t>(entry.file_size()), Timestamp(), NodeKind::file,
                     std::nullopt);
  }
  IndexNode directory(name, 0, Timestamp(), NodeKind::directory, std::nullopt);
  for (const auto& child : std::filesystem::directory_iterator(entry.path())) {
    directory.addChild(snapshotOf(child));
  }
  return directory;
}

// The groups printed in the fdupes layout: paths one per line, groups apart by blank lines.
PathGroups printedGroups(const std::string& text) {
  PathGroups groups;
  std::set<std::string> group;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      group.insert(line);
    } else if (!group.empty()) {
      groups.insert(std::move(group));
      group.clear();
    }
  }
  if (!group.empty()) {
    groups.insert(std::move(group));
  }
  return groups;
}

DuplicateDigestWorkers digestWorkers(const Options& options) {
  return options.threads > 0
             ? DuplicateDigestWorkers(BlockingWorkExecutor::shared(), static_cast<std::size_t>(options.threads))
             : DuplicateDigestWorkers::perCore(BlockingWorkExecutor::shared());
}

DuplicateAnalysisConfiguration everyFileConfiguration() {
  DuplicateAnalysisConfiguration configuration;
  configuration.minimumLogicalBytes = 1;
  return configuration;
}

// The groups in the peers' layout: paths one per line, groups apart by blank lines.
void printGroups(const DuplicateAnalysisResult& result) {
  std::string printed;
  for (const VerifiedDuplicateGroup& group : result.groups) {
    for (const DuplicateCandidateObject& object : group.objects) {
      for (const std::string& path : object.paths) {
        printed += path;
        printed += '\n';
      }
    }
    printed += '\n';
  }
  std::cout << printed << std::flush;
}

// Our whole run as a process of its own, as a peer's: list the folder, analyse it and print the
// groups in the peers' layout.
int runOurs(const Options& options) {
  const std::string& root = options.oursRunRoot;
  const IndexNode snapshot = snapshotOf(std::filesystem::directory_entry(root));
  const LocalDuplicateFileMetadataReader metadata;
  const LocalDuplicateContentReader content;
  const LocalDuplicateExtentReader extents;
  const auto result = DuplicateAnalysisCalculator::analyzeRoot(
      snapshot, root, everyFileConfiguration(), {metadata, content, extents}, [](const DuplicateAnalysisProgress&) {},
      [] { return false; }, digestWorkers(options));
  if (!result) {
    std::cerr << "duplicates_benchmark: the analysis of " << root << " failed\n";
    return 1;
  }
  printGroups(*result);
  return 0;
}

// The app's whole run as a process of its own: list the folder, start the analysis through the
// keeper with its default runner, wait on the main queue for the completed job and print it.
int runApp(const Options& options) {
  const std::string& root = options.appRunRoot;
  MainQueue queue;
  Clock::Duration longestTask{};
  queue.setTaskDurationObserver([&](std::chrono::steady_clock::duration task) {
    longestTask = std::max<Clock::Duration>(longestTask, task);
  });
  auto jobs = DuplicateAnalysisCoordinator::make(queue, Clock::system());
  jobs->startAnalysis(snapshotOf(std::filesystem::directory_entry(root)), root, 1, std::nullopt,
                      everyFileConfiguration(), std::make_unique<SecurityScopeAccessLease>(nullptr));
  queue.drainUntil([&] { return !jobs->isJobRunning(root); }, std::chrono::minutes(10));
  const auto job = jobs->snapshot(root);
  if (!job || !job->result) {
    std::cerr << "duplicates_benchmark: the app's analysis of " << root << " did not complete\n";
    return 1;
  }
  printGroups(*job->result);
  std::ofstream(options.mainTaskFile) << std::chrono::duration<double, std::milli>(longestTask).count() << "\n";
  return 0;
}

// This program's own path, to start it again for our timed runs.
std::string ownPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct Peer {
  std::string name;
  std::vector<std::string> arguments;
};

// The peers over the tree; rmlint writes its groups to `output` itself.
std::vector<Peer> peerTools(const std::string& root, const std::string& output) {
  return {{"jdupes", {"jdupes", "-r", "-q", root}},
          {"rmlint", {"rmlint", "-o", "fdupes:" + output, "--no-with-color", root}},
          {"fdupes", {"fdupes", "-r", "-q", root}}};
}

// The generated tree in a work folder of its own, beside the file the tools print their groups to.
struct WorkTree {
  std::string folder;
  std::string root;
  std::string output;
  PathGroups planted;
};

std::optional<WorkTree> plantWorkTree(const Options& options) {
  std::string folder = options.directory + "/quorrel-duplicates-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    return std::nullopt;
  }
  const std::string root = folder + "/tree";
  PathGroups planted = plantDuplicateTree(root, options);
  return WorkTree{folder, root, folder + "/printed", std::move(planted)};
}

// The best time and the printed groups of each tool, all timed alike and in turns, after one
// untimed warm-up round; `afterRun` is told of each timed run.
struct ToolTimes {
  std::vector<std::optional<Seconds>> times;
  std::vector<PathGroups> found;
};

ToolTimes timeInTurns(const std::vector<Peer>& tools, const std::string& output, const std::string& folder,
                      int repetitions, const std::function<void(std::size_t tool)>& afterRun = {}) {
  ToolTimes timed{std::vector<std::optional<Seconds>>(tools.size()), std::vector<PathGroups>(tools.size())};
  for (int round = 0; round <= repetitions; ++round) {  // round 0 warms every tool up
    for (std::size_t index = 0; index < tools.size(); ++index) {
      const std::string printed = tools[index].name == "rmlint" ? "/dev/null" : output;
      const auto time = timeProgram(tools[index].arguments, printed, folder);
      if (time && round > 0) {
        timed.times[index] = std::min(timed.times[index].value_or(*time), *time);
        if (afterRun) {
          afterRun(index);
        }
      }
      timed.found[index] = time ? printedGroups(readText(output)) : PathGroups{};
    }
  }
  return timed;
}

// Each tool's figures, ratios over the first tool's time; true when the first found exactly the
// planted groups and is ahead of every other.
bool addToolFigures(nlohmann::json& figures, const std::vector<Peer>& tools, const ToolTimes& timed,
                    const PathGroups& planted) {
  const auto& times = timed.times;
  bool aheadOfAll = times[0] && timed.found[0] == planted;
  for (std::size_t index = 0; index < tools.size(); ++index) {
    const std::string& name = tools[index].name;
    if (!times[index]) {
      figures[name] = "unavailable";
      aheadOfAll = false;
      continue;
    }
    figures[name] = {{"seconds", times[index]->count()},
                     {"groups", std::ssize(timed.found[index])},
                     {"membersMatchPlanted", timed.found[index] == planted}};
    if (index > 0 && times[0]) {
      const double ratio = *times[index] / *times[0];
      figures[name]["ratio"] = ratio;
      aheadOfAll = aheadOfAll && ratio > 1;
    }
  }
  return aheadOfAll;
}

// One analysis inside this process, timed phase by phase: the inventory ends with its last report,
// hashing with the last fullHash one, and the rest (extents, paths) is assembly.
nlohmann::json analysisPhases(const std::string& root, const DuplicateDigestWorkers& workers) {
  const auto listingStart = std::chrono::steady_clock::now();
  const IndexNode snapshot = snapshotOf(std::filesystem::directory_entry(root));
  const Seconds cpuBefore = processCpuTime();
  const auto start = std::chrono::steady_clock::now();
  const LocalDuplicateFileMetadataReader metadata;
  const LocalDuplicateContentReader content;
  const LocalDuplicateExtentReader extents;
  std::map<DuplicateAnalysisPhase, Seconds> lastReport;
  const auto result = DuplicateAnalysisCalculator::analyzeRoot(
      snapshot, root, everyFileConfiguration(), {metadata, content, extents},
      [&](const DuplicateAnalysisProgress& progress) {
        lastReport[progress.phase] = std::chrono::steady_clock::now() - start;
      },
      [] { return false; }, workers);
  const Seconds total = std::chrono::steady_clock::now() - start;
  if (!result) {
    return {{"error", "the analysis failed"}};
  }
  const Seconds inventory = lastReport[DuplicateAnalysisPhase::inventory];
  const Seconds hashed = lastReport[DuplicateAnalysisPhase::fullHash];
  return {{"listingSeconds", Seconds(start - listingStart).count()},
          {"inventorySeconds", inventory.count()},
          {"verificationSeconds", (hashed - inventory).count()},
          {"assemblySeconds", (lastReport[DuplicateAnalysisPhase::complete] - hashed).count()},
          {"analysisSeconds", total.count()},
          {"cpuSeconds", (processCpuTime() - cpuBefore).count()}};
}

nlohmann::json analysisSection(const Options& options) {
  const std::optional<WorkTree> work = plantWorkTree(options);
  if (!work) {
    return {{"error", fmt::format("could not make a work folder in {}", options.directory)}};
  }
  const auto& [folder, root, output, planted] = *work;
  const DuplicateDigestWorkers workers = digestWorkers(options);
  std::vector<Peer> tools{{"ours", {ownPath(), "--ours-run", root, "--threads", std::to_string(workers.threadCount())}}};
  std::ranges::copy(peerTools(root, output), std::back_inserter(tools));
  const ToolTimes timed = timeInTurns(tools, output, folder, options.repetitions);
  const nlohmann::json phases = analysisPhases(root, workers);
  std::filesystem::remove_all(folder);

  nlohmann::json figures{
      {"files", options.files + 2 * options.largePairs},
      {"largePairs", options.largePairs},
      {"largeMiB", options.largeMiB},
      {"threads", workers.threadCount()},
      {"repetitions", options.repetitions},
      {"plantedGroups", std::ssize(planted)},
      {"oursPhases", phases},
  };
  figures["goal"] = "ahead of jdupes, rmlint and fdupes, each timed as a whole process";
  figures["met"] = addToolFigures(figures, tools, timed, planted);
  return figures;
}

nlohmann::json appSection(const Options& options) {
  const std::optional<WorkTree> work = plantWorkTree(options);
  if (!work) {
    return {{"error", fmt::format("could not make a work folder in {}", options.directory)}};
  }
  const auto& [folder, root, output, planted] = *work;
  const std::string mainTaskFile = folder + "/longest-main-task";
  const DuplicateDigestWorkers workers = DuplicateDigestWorkers::perCore(BlockingWorkExecutor::shared());
  std::vector<Peer> tools{{"app", {ownPath(), "--app-run", root, "--main-task-file", mainTaskFile}}};
  std::ranges::copy(peerTools(root, output), std::back_inserter(tools));
  tools.push_back({"engine", {ownPath(), "--ours-run", root, "--threads", std::to_string(workers.threadCount())}});
  double longestMainTaskMs = 0;
  const ToolTimes timed = timeInTurns(tools, output, folder, options.repetitions, [&](std::size_t tool) {
    if (tool == 0) {
      longestMainTaskMs = std::max(longestMainTaskMs, std::atof(readText(mainTaskFile).c_str()));
    }
  });
  std::filesystem::remove_all(folder);

  nlohmann::json figures{
      {"files", options.files + 2 * options.largePairs},
      {"threads", workers.threadCount()},
      {"repetitions", options.repetitions},
      {"plantedGroups", std::ssize(planted)},
  };
  // The engine alone is the yardstick of engineRatio, not a peer to be ahead of.
  const std::vector<Peer> compared(tools.begin(), tools.end() - 1);
  const bool ahead = addToolFigures(figures, compared, timed, planted);
  const std::optional<Seconds> app = timed.times.front();
  const std::optional<Seconds> engine = timed.times.back();
  // Unavailable reads as infinitely slower than the engine.
  const double engineRatio = app && engine ? *app / *engine : std::numeric_limits<double>::infinity();
  figures["engineSeconds"] = engine ? nlohmann::json(engine->count()) : nlohmann::json("unavailable");
  figures["engineRatio"] = std::isfinite(engineRatio) ? nlohmann::json(engineRatio) : nlohmann::json("unavailable");
  figures["longestMainTaskMs"] = longestMainTaskMs;
  figures["goal"] = "ahead of jdupes, rmlint and fdupes with listing; engineRatio <= 1.05; longest main task <= 8 ms";
  figures["met"] = ahead && engineRatio <= 1.05 && longestMainTaskMs <= 8;
  return figures;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  const auto options = parseOptions(argc, argv);
  if (options && !options->oursRunRoot.empty()) {
    return runOurs(*options);
  }
  if (options && !options->appRunRoot.empty()) {
    return runApp(*options);
  }
  if (!options) {
    std::cerr << "usage: duplicates_benchmark [--size-mib N] [--repetitions N] [--directory DIR] [--files N]\n"
                 "                            [--large-pairs N] [--large-mib N] [--threads N]\n"
                 "                            [--sections rangeDigest,analysis,app]\n"
                 "       duplicates_benchmark --ours-run ROOT [--threads N]\n"
                 "       duplicates_benchmark --app-run ROOT --main-task-file PATH\n";
    return 2;
  }
  const std::vector<std::pair<std::string, std::function<nlohmann::json(const Options&)>>> sections{
      {"rangeDigest", rangeDigestSection},
      {"analysis", analysisSection},
      {"app", appSection},
  };
  nlohmann::json report{{"benchmark", "duplicates"}};
  for (const auto& [name, run] : sections) {
    if (!options->sections.contains(name)) {
      continue;
    }
    report[name] = run(*options);
    std::cerr << name << ": " << report[name].dump(2) << "\n";
  }
  std::cout << report.dump() << std::endl;
  return 0;
}
