// Measures the command-line records on their largest inputs:
// 1. Bounding a scan's coverage (10,000 exclusion descriptors, 500 unreadable observations) to
//    its command-line payload and writing it as text.
// 2. A full results page of 500 duplicate groups of three copies each: text out and back.
// 3. Escaping 100,000 file names (a tenth with control characters or stray bytes) for a terminal.
// Each figure is the median of 15 rounds in milliseconds. Prints one JSON object on its last line.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"
#include "core/cliprotocol/QuorrelCLIScanCoverage.h"
#include "platform/format/DisplayText.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// Calls `work` 15 times on one thread, so it must give the same result when repeated; anything it
// stores outside itself is overwritten by the next round.
double medianMilliseconds(const std::function<void()>& work) {
  std::vector<double> rounds;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // Only position 7 has to be in its sorted place: of 15 rounds, seven are no slower and seven no
  // faster. The 7 here and below must change along with the round count.
  std::nth_element(rounds.begin(), rounds.begin() + 7, rounds.end());
  return rounds[7];
}

ScanCoverageSnapshot largeSnapshot() {
  ScanCoverageSnapshot::Fields fields;
  for (int index = 0; index < 10'000; ++index) {
    fields.exclusionDescriptors.push_back({"rule_" + std::to_string(index), ScanExclusionOrigin::custom, "*.tmp"});
  }
  std::vector<ScanUnreadableObservation> observations;
  for (int index = 0; index < 500; ++index) {
    // Indexes 0, 3, ... 498 take the first classification, which makes 167 expected restrictions
    // and 333 others.
    observations.push_back({"/data/locked/folder-" + std::to_string(index), ScanUnreadableReason::permissionDenied,
                            index % 3 == 0 ? ScanUnreadableClassification::expectedSystemRestriction
                                           : ScanUnreadableClassification::other,
                            {}});
  }
  fields.unreadableReport = ScanUnreadableReport::make(observations, 40'000, 13'000);
  return ScanCoverageSnapshot(std::move(fields));
}

QuorrelCLIDuplicateAnalysis fullPage() {
  QuorrelCLIDuplicateAnalysis analysis;
  analysis.rootPath = "/data";
  // The groups are optional, so an empty list has to exist before the loop can append through
  // `->`.
  analysis.groups.emplace();
  for (int index = 0; index < 500; ++index) {
    QuorrelCLIDuplicateGroup group;
    group.id = "duplicate-" + std::to_string(100'000 + index);
    for (int copy = 0; copy < 3; ++copy) {
      group.objects.push_back({1 << 20, 1 << 20, 1,
                               {"/data/photos/2026/album-" + std::to_string(index) + "/copy-" + std::to_string(copy) + ".jpg"}});
    }
    // Two of the three copies of 1 MiB each are surplus: 2 << 20 is 2,097,152 bytes.
    group.distinctAllocatedDuplicateBytes = 2 << 20;
    group.sharedExtentBytesWithinGroup = 0;
    analysis.groups->push_back(std::move(group));
  }
  return analysis;
}

// Builds each input before its timed work, so that only the conversions are measured. The closures
// pass their sizes out by reference, for the figures printed at the end.
int run() {
  const ScanCoverageSnapshot snapshot = largeSnapshot();
  std::size_t coverageBytes = 0;
  const double coverageMs = medianMilliseconds([&] {
    coverageBytes = jsonText(QuorrelCLIScanCoverage::from(snapshot).toJson()).size();
  });

  const QuorrelCLIDuplicateAnalysis page = fullPage();
  std::size_t pageBytes = 0;
  bool pageRoundTrips = false;
  const double pageMs = medianMilliseconds([&] {
    const std::string text = jsonText(page.toJson());
    pageBytes = text.size();
    // The parse result is dereferenced unchecked because the text was written just above. The
    // comparison with the page counts towards the measured time.
    pageRoundTrips = QuorrelCLIDuplicateAnalysis::fromJson(*parseJson(text)) == page;
  });

  std::vector<std::string> names;
  for (int index = 0; index < 100'000; ++index) {
    // A hex escape takes in every hex digit after it; here `[` and `-` end the two escapes. Byte
    // FF never occurs in valid UTF-8.
    names.push_back(index % 10 == 0 ? "bad\x1B[2Jname\xFF-" + std::to_string(index) : "plain-name-" + std::to_string(index));
  }
  std::size_t escapedBytes = 0;
  const double escapeMs = medianMilliseconds([&] {
    // Starts again each round, or the total would cover 15 passes instead of one.
    escapedBytes = 0;
    for (const std::string& name : names) {
      escapedBytes += escapedForDisplay(name).size();
    }
  });

  double load[1] = {0};
  // Asks for the one-minute average alone; if the call fails, the figure stays 0.
  getloadavg(load, 1);
  const nlohmann::json figures{
      {"coverageFromSnapshotMs", coverageMs},
      {"coveragePayloadBytes", coverageBytes},
      {"duplicatePageRoundTripMs", pageMs},
      {"duplicatePageBytes", pageBytes},
      {"duplicatePageRoundTrips", pageRoundTrips},
      {"escape100kNamesMs", escapeMs},
      {"escapedBytes", escapedBytes},
      {"loadAverage", load[0]},
  };
  std::cout << jsonText(figures) << std::endl;
  // The timings never affect the exit status; only a page that came back different does.
  return pageRoundTrips ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main() { return quorrel::run(); }
