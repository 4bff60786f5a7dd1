// Times the investigation engines on one scanned tree and prints one JSON line of figures last:
//   investigation_benchmark ROOT [--rounds N]
// Scans ROOT into an index as the initial scan does, then times, each as the median wall time of
// N rounds (default 5) after one warm-up, with the CPU time beside it: a whole-tree query without a filter returning
// the top 1,000 (the default order, largest first), the same with a case-insensitive name-contains "x" filter, and the
// age-and-size analysis with the viewer's settings. For scale it times `find ROOT -iname '*x*' | wc -l` on the same
// tree in the same run (lines counted here, no shell). Every engine runs as its callers run it: checking for
// cancellation every 256 nodes.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bench/ScannedTree.h"
#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"
#include "core/analysis/listing/Query.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/json/JsonText.h"

extern char** environ;

namespace quorrel {
namespace {

constexpr std::int64_t kCheckInterval = 256;
const std::function<bool()> kNeverCancelled = [] { return false; };

using Milliseconds = std::chrono::duration<double, std::milli>;

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;  // this thread's, or find's for find: the machine may be shared, wall time inflates
};

double cpuMilliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double childrenCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto milliseconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// The medians of `rounds` runs of `body`, after one untimed warm-up.
Timing median(int rounds, const std::function<void()>& body, bool childProcess = false) {
  body();
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int round = 0; round < rounds; ++round) {
    const double cpuBefore = childProcess ? childrenCpuMilliseconds() : cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    body();
    walls.push_back(Milliseconds(std::chrono::steady_clock::now() - start).count());
    cpus.push_back((childProcess ? childrenCpuMilliseconds() : cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID)) - cpuBefore);
  }
  std::ranges::sort(walls);
  std::ranges::sort(cpus);
  return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// `find ROOT -iname '*x*'`, its output lines counted as `wc -l` would; -1 when find fails.
std::int64_t findCount(const std::string& root) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> arguments{"find", root, "-iname", "*x*"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "find", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::int64_t lines = 0;
  char buffer[1 << 16];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    lines += std::count(buffer, buffer + got, '\n');
  }
  close(pipeEnds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return lines;
}

// The machine's one-minute load average, printed with the figures: a shared machine slows them.
double loadAverage() {
  double loads[1] = {0};
  return getloadavg(loads, 1) == 1 ? loads[0] : -1;
}

InvestigationQuery nameContainsX() {
  InvestigationQuery query;
  query.include = InvestigationFilter::matching(
      {InvestigationPredicate::Text{InvestigationTextField::name, InvestigationTextMatch::contains, "x", false}});
  return query;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: investigation_benchmark ROOT [--rounds N]\n";
    return 2;
  }
  const std::string root = argv[1];
  int rounds = 5;
  if (argc == 4 && std::string_view(argv[2]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[3]));
  } else if (argc != 2) {
    std::cerr << "investigation_benchmark: unknown arguments\n";
    return 2;
  }
  struct stat rootStat {};
  if (lstat(root.c_str(), &rootStat) != 0) {
    std::cerr << "investigation_benchmark: cannot read " << root << "\n";
    return 1;
  }

  const IndexNode tree = bench::scannedTree(root, rootStat);
  std::int64_t nodes = 0;
  Query::forEachNode(tree, [&nodes](IndexNodeView) { ++nodes; });
  const Timestamp now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());

  InvestigationQueryResult whole;
  const Timing wholeTime = median(rounds, [&] {
    whole =
        *InvestigationQueryEvaluator::evaluate(InvestigationQuery{}, tree, root, now, kCheckInterval, kNeverCancelled);
  });
  InvestigationQueryResult named;
  const InvestigationQuery nameQuery = nameContainsX();
  const Timing nameTime = median(rounds, [&] {
    named = *InvestigationQueryEvaluator::evaluate(nameQuery, tree, root, now, kCheckInterval, kNeverCancelled);
  });
  AgeSizeAnalysisResult ageSize;
  const Timing ageSizeTime =
      median(rounds, [&] { ageSize = *AgeSizeAnalysisCalculator::analyze(tree, root, now, {}, kNeverCancelled); });
  std::int64_t found = 0;
  const Timing findTime = median(
      rounds, [&] { found = findCount(root); }, /*childProcess=*/true);

  std::printf("tree: %lld nodes under %s; median of %d rounds, wall (cpu) ms\n", static_cast<long long>(nodes),
              root.c_str(), rounds);
  std::printf("whole-tree query, top 1000:   %7.1f (%7.1f)  goal 150, %lld matched\n", wholeTime.wallMs,
              wholeTime.cpuMs, static_cast<long long>(whole.totalMatched));
  std::printf("name contains \"x\", top 1000: %7.1f (%7.1f)  goal 400, %lld matched\n", nameTime.wallMs, nameTime.cpuMs,
              static_cast<long long>(named.totalMatched));
  std::printf("age-and-size analysis:        %7.1f (%7.1f)  goal 150, %lld files\n", ageSizeTime.wallMs,
              ageSizeTime.cpuMs, static_cast<long long>(ageSize.analyzedFileCount));
  std::printf("find -iname '*x*' | wc -l:    %7.1f (%7.1f)  %lld lines\n", findTime.wallMs, findTime.cpuMs,
              static_cast<long long>(found));

  const nlohmann::json figures{
      {"root", root},
      {"nodes", nodes},
      {"rounds", rounds},
      {"wholeTreeTop1000Ms", wholeTime.wallMs},
      {"wholeTreeTop1000CpuMs", wholeTime.cpuMs},
      {"wholeTreeTop1000GoalMs", 150},
      {"wholeTreeTop1000Met", wholeTime.wallMs <= 150},
      {"nameContainsMs", nameTime.wallMs},
      {"nameContainsCpuMs", nameTime.cpuMs},
      {"nameContainsGoalMs", 400},
      {"nameContainsMet", nameTime.wallMs <= 400},
      {"nameContainsMatched", named.totalMatched},
      {"ageSizeMs", ageSizeTime.wallMs},
      {"ageSizeCpuMs", ageSizeTime.cpuMs},
      {"ageSizeGoalMs", 150},
      {"ageSizeMet", ageSizeTime.wallMs <= 150},
      {"findInameMs", findTime.wallMs},
      {"findInameCpuMs", findTime.cpuMs},
      {"findInameLines", found},
      {"loadAverage", loadAverage()},
  };
  std::cout << jsonText(figures) << std::endl;
  return found < 0 ? 1 : 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
