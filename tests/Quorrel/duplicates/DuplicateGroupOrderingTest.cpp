/*
 * Checks the order in which duplicate groups are listed, and the stored names and menu titles of
 * the orderings. One set of five groups is sorted by each of the three keys, and its figures are
 * chosen so that each key gives a different order.
 */
#include <gtest/gtest.h>

#include "Quorrel/duplicates/DuplicateGroupOrdering.h"
#include "tests/Quorrel/duplicates/DuplicateGroupFixtures.h"

namespace quorrel::testing {
namespace {

// Reduces the sorted pointers to ids, so that a failed expectation prints readable names. The
// pointers are read while the caller's vector is still alive.
std::vector<std::string> idsIn(const std::vector<VerifiedDuplicateGroup>& groups, DuplicateGroupOrdering ordering) {
  std::vector<std::string> ids;
  for (const VerifiedDuplicateGroup* group : sortedDuplicateGroups(groups, ordering)) {
    ids.push_back(group->id);
  }
  return ids;
}

TEST(DuplicateGroupOrderingTest, EachOrderingSortsByItsKeyThenById) {
  constexpr std::int64_t mib = 1 << 20;
  // By reclaimable bytes the order is 10, 4, 2, 1 and 1 MiB. The group with no measurement takes
  // part with its upper bound of 10 MiB and so comes first.
  const std::vector<VerifiedDuplicateGroup> groups{
      duplicateTestGroup("small-many", mib, {{{"/1"}}, {{"/2"}}, {{"/3"}}, {{"/4"}}, {{"/5"}}},
                         DuplicatePhysicalAllocation{0, 4 * mib}),
      duplicateTestGroup("large-few", 1024 * mib, {{{"/6"}}, {{"/7"}}, {{"/8"}}}, DuplicatePhysicalAllocation{0, 2 * mib}),
      duplicateTestGroup("unmeasured", 10 * mib, {{{"/9"}}, {{"/10"}}}, std::nullopt, 10 * mib),
      duplicateTestGroup("b-tie", mib, {{{"/11"}}, {{"/12"}}}, DuplicatePhysicalAllocation{0, mib}),
      duplicateTestGroup("a-tie", mib, {{{"/13"}}, {{"/14"}}}, DuplicatePhysicalAllocation{0, mib}),
  };
  EXPECT_EQ(idsIn(groups, DuplicateGroupOrdering::reclaimBytes),
            (std::vector<std::string>{"unmeasured", "small-many", "large-few", "a-tie", "b-tie"}));
  // The copy counts are 5, 3, 2, 2 and 2, so the last three are ordered by id.
  EXPECT_EQ(idsIn(groups, DuplicateGroupOrdering::copyCount),
            (std::vector<std::string>{"small-many", "large-few", "a-tie", "b-tie", "unmeasured"}));
  EXPECT_EQ(idsIn(groups, DuplicateGroupOrdering::objectSize),
            (std::vector<std::string>{"large-few", "unmeasured", "a-tie", "b-tie", "small-many"}));
  EXPECT_EQ(groups.front().id, "small-many") << "sorting leaves the result as it was";
}

TEST(DuplicateGroupOrderingTest, RawValuesAndMenuTitles) {
  EXPECT_EQ(fromRawValue<DuplicateGroupOrdering>("copyCount"), DuplicateGroupOrdering::copyCount);
  // Raw values match by exact case.
  EXPECT_EQ(fromRawValue<DuplicateGroupOrdering>("CopyCount"), std::nullopt);
  EXPECT_EQ(menuTitle(DuplicateGroupOrdering::reclaimBytes), "Frees the most space");
  EXPECT_EQ(menuTitle(DuplicateGroupOrdering::objectSize), "Largest files");
}

}  // namespace
}  // namespace quorrel::testing
