/*
 * Checks how the space that duplicate groups could free is added up. Measured groups and groups
 * with only an upper bound go into separate counts and sums, and a sum that grows too large stays
 * at the largest value and sets a flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Quorrel/duplicates/DuplicatePhysicalReclaimSummary.h"

namespace quorrel::testing {
namespace {

constexpr std::int64_t largestReclaimBytes = std::numeric_limits<std::int64_t>::max();

// The parameters run the other way round from the allocation's fields, which take shared before
// distinct.
VerifiedDuplicateGroup measuredGroup(std::int64_t distinct, std::int64_t shared) {
  VerifiedDuplicateGroup group;
  // A bound far above the measured figures: if a measured group's bound were added in, the
  // expected sums would not match.
  group.allocatedBytesUpperBound = 1'000'000;
  group.physicalAllocation = DuplicatePhysicalAllocation{shared, distinct};
  return group;
}

VerifiedDuplicateGroup unmeasuredGroup(std::int64_t upperBound, bool overflowed = false) {
  VerifiedDuplicateGroup group;
  group.allocatedBytesUpperBound = upperBound;
  group.allocatedByteUpperBoundOverflowed = overflowed;
  return group;
}

TEST(DuplicatePhysicalReclaimSummaryTest, SumsMeasuredAndUnmeasuredGroupsApartAndSaturates) {
  // In the second case the groups still count, 1 and 1, while their negative bytes add 0. In the
  // last, max - 1 plus 2 stops at max.
  const struct {
    const char* what;
    std::vector<VerifiedDuplicateGroup> groups;
    DuplicatePhysicalReclaimSummary expected;
  } cases[] = {
      {"one of each kind", {measuredGroup(400, 100), unmeasuredGroup(700)}, {1, 400, 100, 1, 700, false}},
      {"negative figures skipped", {measuredGroup(-5, -1), unmeasuredGroup(-9)}, {1, 0, 0, 1, 0, false}},
      {"an overflowed bound", {unmeasuredGroup(largestReclaimBytes, true)}, {0, 0, 0, 1, largestReclaimBytes, true}},
      {"a sum past Int64",
       {measuredGroup(largestReclaimBytes - 1, 0), measuredGroup(2, 0)},
       {2, largestReclaimBytes, 0, 0, 0, true}},
  };
  for (const auto& test : cases) {
    DuplicateAnalysisResult result;
    result.groups = test.groups;
    EXPECT_EQ(DuplicatePhysicalReclaimSummary::of(result), test.expected) << test.what;
  }
  EXPECT_EQ(DuplicatePhysicalReclaimSummary::of(std::nullopt), DuplicatePhysicalReclaimSummary{});
}

}  // namespace
}  // namespace quorrel::testing
