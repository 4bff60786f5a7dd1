/*
 * Chooses which completed scans to give up, returning their root URLs with the least recently used
 * first. Each selector takes its candidates by value, sorts that copy and returns its leading
 * part, so the caller's list keeps its order. The selectors differ in where that part ends: at a
 * count, at a byte target, after one scan or at the end of the list.
 */
#include "Quorrel/coordinator/ScanMemoryRetention.h"

#include <algorithm>
#include <limits>

namespace quorrel {
namespace {

constexpr std::int64_t gibibyte = std::int64_t{1} << 30;

std::vector<std::string> rootsOf(const std::vector<ScanMemoryRetentionCandidate>& candidates, std::size_t count) {
  std::vector<std::string> roots;
  for (std::size_t index = 0; index < std::min(count, candidates.size()); ++index) {
    roots.push_back(candidates[index].rootURL);
  }
  return roots;
}

}  // namespace

void sortRetentionCandidates(std::vector<ScanMemoryRetentionCandidate>& candidates) {
  std::ranges::stable_sort(candidates, [](const ScanMemoryRetentionCandidate& left,
                                          const ScanMemoryRetentionCandidate& right) {
    if (left.lastAccessedAt != right.lastAccessedAt) {
      return left.lastAccessedAt < right.lastAccessedAt;
    }
    // The tie-break on the root makes the result independent of input order when dates match.
    // Scans with no recorded access carry the minimum time and so go first.
    return left.rootURL < right.rootURL;
  });
}

std::int64_t scanMemoryHighThreshold(std::int64_t totalSystemBytes) {
  if (totalSystemBytes < 10 * gibibyte) {
    return gibibyte;
  }
  // At exactly 10 GiB a tenth equals the 1 GiB floor, so the threshold doesn't jump there. 20 GiB
  // gives 2 GiB; from 50 GiB up the cap of 5 GiB holds.
  return std::min(totalSystemBytes / 10, 5 * gibibyte);
}

std::vector<std::string> selectRetainedScansBeyondLimit(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                        std::int64_t limit) {
  // Signed arithmetic lets a short list give a negative excess instead of wrapping round. Five
  // candidates with limit 3 give 2; with limit -1 all five go.
  const auto excess = static_cast<std::int64_t>(candidates.size()) - std::max<std::int64_t>(limit, 0);
  if (excess <= 0) {
    return {};
  }
  sortRetentionCandidates(candidates);
  return rootsOf(candidates, static_cast<std::size_t>(excess));
}

std::vector<std::string> selectScansForHighMemory(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                  std::int64_t usedBytes, std::int64_t totalSystemBytes) {
  if (candidates.empty()) {
    return {};
  }
  sortRetentionCandidates(candidates);
  const std::int64_t target = scanMemoryHighThreshold(totalSystemBytes) / 10 * 8;
  // At or below the target the excess is 1, so the walk still takes scans until one has a positive
  // estimate.
  const std::int64_t excess = usedBytes > target ? usedBytes - target : 1;
  std::vector<std::string> roots;
  std::int64_t covered = 0;
  for (const ScanMemoryRetentionCandidate& candidate : candidates) {
    roots.push_back(candidate.rootURL);
    // The root is already in the list here, so a scan of unknown size is still released. Comparing
    // against the room left keeps the sum below from overflowing.
    if (!candidate.estimatedBytes || *candidate.estimatedBytes > std::numeric_limits<std::int64_t>::max() - covered) {
      break;
    }
    covered += *candidate.estimatedBytes;
    if (covered >= excess) {
      break;
    }
  }
  return roots;
}

std::vector<std::string> selectScansForPressureWarning(std::vector<ScanMemoryRetentionCandidate> candidates) {
  sortRetentionCandidates(candidates);
  return rootsOf(candidates, 1);
}

std::vector<std::string> selectScansForPressureCritical(std::vector<ScanMemoryRetentionCandidate> candidates) {
  sortRetentionCandidates(candidates);
  return rootsOf(candidates, candidates.size());
}

}  // namespace quorrel
