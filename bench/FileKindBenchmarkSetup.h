#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Quorrel/search/FileKindStats.h"
#include "core/analysis/query/records/InvestigationFilter.h"

namespace quorrel::bench {

// Repeated timings of one piece of work: wall time, and the processor time of the whole process
// (every thread the work spreads over), which a loaded machine inflates less than the wall.
struct TimedSamples {
  std::vector<double> wallMs;
  std::vector<double> cpuMs;

  static double medianOf(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples.empty() ? 0 : samples[samples.size() / 2];
  }
  double wallMedian() const { return medianOf(wallMs); }
  double cpuMedian() const { return medianOf(cpuMs); }

  // Runs `work` once and records it.
  void time(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCPUMs();
    work();
    cpuMs.push_back(processCPUMs() - cpuStart);
    wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }

  static double processCPUMs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }
};

// The machine's one-minute load, for reading a figure beside what else ran.
inline double loadAverage() {
  std::ifstream file("/proc/loadavg");
  double load = 0;
  file >> load;
  return load;
}

// The kind a user would open first: the most bytes, symbolic links aside (a link's size is its
// own, not its target's); on a tree whose files take no space, the most files. `decidedBy` says
// which ("bytes" or "files").
struct LargestFileKind {
  FileKindCategory category = FileKindCategory::other;
  std::string_view decidedBy = "bytes";
};

inline LargestFileKind largestFileKind(const std::vector<FileKindStatsRow>& rows) {
  const auto weight = [](const FileKindStatsRow& each) { return std::pair(each.totalBytes, each.fileCount); };
  const FileKindStatsRow* largest = nullptr;
  for (const FileKindStatsRow& row : rows) {
    if (row.category != FileKindCategory::symlink && (largest == nullptr || weight(row) > weight(*largest))) {
      largest = &row;
    }
  }
  if (largest == nullptr) {
    return {};
  }
  return {largest->category, largest->totalBytes == 0 ? "files" : "bytes"};
}

// The filter a user types into the search field: the name contains `text`, any case.
inline InvestigationFilter nameContains(std::string text) {
  return InvestigationFilter::matching(
      {InvestigationPredicate::Text{InvestigationTextField::name, InvestigationTextMatch::contains, std::move(text),
                                    false}});
}

}  // namespace quorrel::bench
