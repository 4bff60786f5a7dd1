/*
 * Decides whether a run's limits and step sizes are usable, by testing each field against its
 * range without changing it.
 */
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"

namespace quorrel {
namespace {

// The limit itself passes: sampleBytes defaults to 1'048'576, equal to its limit, while 0 is
// refused.
constexpr bool within(std::int64_t value, std::int64_t limit) noexcept { return value >= 1 && value <= limit; }

}  // namespace

bool DuplicateAnalysisConfiguration::isValid() const noexcept {
  // The two intervals must not be 0 because the run's counters are taken modulo them.
  return minimumLogicalBytes >= 0 && within(sampleBytes, sampleBytesLimit) &&
         within(verificationBlockBytes, verificationBlockBytesLimit) && within(readBufferBytes, readBufferBytesLimit) &&
         within(maximumCandidateObjects, candidateObjectsLimit) &&
         within(maximumCandidatePathBytes, candidatePathBytesLimit) && within(maximumResultGroups, resultGroupsLimit) &&
         within(maximumPathsPerObject, pathsPerObjectLimit) &&
         within(maximumRetainedPathBytes, retainedPathBytesLimit) && cancellationCheckInterval >= 1 &&
         progressInterval >= 1;
}

}  // namespace quorrel
