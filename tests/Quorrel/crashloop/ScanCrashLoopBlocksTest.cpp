/*
 * Checks how recorded incidents are turned into blocks for locations that keep ending abnormally.
 * Incidents are grouped by the target's key, and a group becomes a block once it spans enough
 * distinct sessions. A block carries its incidents oldest first, the newest target and the other
 * locations involved in the same exit. The tests vary sessions, times and labels to separate these
 * rules from each other.
 */
#include "Quorrel/crashloop/ScanCrashLoopBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"

namespace quorrel {
namespace {

using testing::crashLoopIncident;
using testing::crashLoopUuid;

std::vector<std::string> crashLoopBlockKeys(const std::vector<ScanCrashLoopBlock>& blocks) {
  std::vector<std::string> keys;
  for (const ScanCrashLoopBlock& block : blocks) {
    keys.push_back(block.target.stableKey);
  }
  return keys;
}

TEST(ScanCrashLoopBlocksTest, PausesALocationOnlyAfterTwoDistinctAbnormalSessions) {
  // Three incidents share one session, so the session count is 1 and stays below the threshold of
  // 2.
  const std::vector<ScanCrashLoopIncident> oneSession{crashLoopIncident("alpha", crashLoopUuid(1), 0),
                                                      crashLoopIncident("alpha", crashLoopUuid(1), 5),
                                                      crashLoopIncident("alpha", crashLoopUuid(1), 9)};
  EXPECT_TRUE(scanCrashLoopBlocks(oneSession, 2).empty()) << "any number of incidents from one session";

  std::vector<ScanCrashLoopIncident> twoSessions = oneSession;
  // Time 3 falls between the existing 0 and 5, so this incident sorts to index 1 although it is
  // added last. Its new label must not win either, because the incident at 9 is newer.
  twoSessions.push_back(crashLoopIncident("alpha", crashLoopUuid(2), 3));
  twoSessions.back().target.displayLabel = "Alpha renamed";
  // Thresholds below 2 are raised to 2, so a single abnormal session never makes a block. Two
  // sessions do not reach 3, as the check after the loop shows.
  for (const std::int64_t threshold : {0, 1, 2}) {
    const auto blocks = scanCrashLoopBlocks(twoSessions, threshold);
    ASSERT_EQ(blocks.size(), 1u) << "threshold " << threshold << " counts as 2";
    EXPECT_EQ(blocks[0].abnormalSessionCount, 2);
    ASSERT_EQ(blocks[0].incidents.size(), 4u);
    EXPECT_EQ(blocks[0].incidents[1].sessionID, crashLoopUuid(2)) << "oldest first";
    EXPECT_EQ(blocks[0].target.displayLabel, "alpha") << "the newest incident's target";
  }
  EXPECT_TRUE(scanCrashLoopBlocks(twoSessions, 3).empty());
}

TEST(ScanCrashLoopBlocksTest, OrdersBlocksNewestFirstThenByKey) {
  std::vector<ScanCrashLoopIncident> incidents;
  // Each key gets two sessions so that it qualifies. The blocks are ordered by their latest
  // incident, 20 before 10, and the tie at 20 is settled by key, although tie-b is added first.
  for (const auto& [key, newest] : {std::pair<std::string, double>{"older", 10}, {"tie-b", 20}, {"tie-a", 20}}) {
    incidents.push_back(crashLoopIncident(key, crashLoopUuid(1), 0));
    incidents.push_back(crashLoopIncident(key, crashLoopUuid(2), newest));
  }
  EXPECT_EQ(crashLoopBlockKeys(scanCrashLoopBlocks(incidents, 2)),
            (std::vector<std::string>{"tie-a", "tie-b", "older"}));
}

TEST(ScanCrashLoopBlocksTest, ListsEachOtherLocationOfTheNewestExitOnceInDisplayOrder) {
  const Uuid lastExit = crashLoopUuid(9);
  std::vector<ScanCrashLoopIncident> incidents{crashLoopIncident("self", crashLoopUuid(1), 0),
                                               crashLoopIncident("self", lastExit, 50)};
  // Passes the cohort as the session too, and the helper then uses it for both. None of these
  // locations reaches two sessions, so only self gets a block.
  const auto concurrent = [&](const std::string& key, const std::string& label, double at, const Uuid& cohort) {
    ScanCrashLoopIncident incident = crashLoopIncident(key, cohort, at);
    incident.target.displayLabel = label;
    incidents.push_back(incident);
  };
  concurrent("k10", "Disk 10", 40, lastExit);
  concurrent("k9", "disk 9", 41, lastExit);
  concurrent("k9", "Disk 9 renamed", 42, lastExit);  // the later target of the same key wins
  concurrent("kA", "archive", 43, lastExit);
  // Belongs to the exit of session 1, while the newest incident of self, at 50, belongs to session
  // 9. It is therefore left out of the list.
  concurrent("kOld", "Another exit", 44, crashLoopUuid(1));
  const auto blocks = scanCrashLoopBlocks(incidents, 2);
  ASSERT_EQ(blocks.size(), 1u);
  std::vector<std::string> labels;
  for (const ScanCrashLoopTarget& target : blocks[0].concurrentTargets) {
    labels.push_back(target.displayLabel);
  }
  // The order ignores case and compares digits as numbers: archive comes before Disk, and 9 before
  // 10. A plain byte comparison would give Disk 10, Disk 9 renamed, archive.
  EXPECT_EQ(labels, (std::vector<std::string>{"archive", "Disk 9 renamed", "Disk 10"}));
}

}  // namespace
}  // namespace quorrel
