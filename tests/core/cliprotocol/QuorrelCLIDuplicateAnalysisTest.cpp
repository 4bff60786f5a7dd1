/*
 * Checks the JSON form of a duplicate-file analysis, and the rule that decides whether its
 * coverage counts as complete. A finished analysis is assembled from engine results through the
 * from conversions, written with toJson, passed through text and read back. Tests then strip it to
 * look like a running job, or edit single values in its JSON to see them refused. The last test
 * skips JSON and feeds pairs of pass result and scan snapshot straight to the coverage conversion.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysisContract.h"
#include "platform/json/JsonText.h"
#include "tests/core/cliprotocol/JsonEditRefusals.h"

namespace quorrel {
namespace {

// Goes through jsonText and not dump(), which by default throws on strings that aren't valid
// UTF-8; the fixture has a path with the lone byte 0xFF.
nlohmann::json duplicatesWire(const nlohmann::json& json) { return *parseJson(jsonText(json)); }

VerifiedDuplicateGroup engineGroup(bool measured) {
  VerifiedDuplicateGroup group;
  group.id = VerifiedDuplicateGroup::identifier(1);
  group.logicalBytesPerObject = 4096;
  group.objects = {{{}, 4096, 8192, 2, {}, {"/data/a", "/data/hard\xFF-link"}}, {{}, 4096, 4096, 1, {}, {"/data/b"}}};
  group.allocatedBytesUpperBound = 4096;
  // Without a measurement the optional stays empty. With one, 1024 shared and 3072 distinct bytes
  // add up to the 4096 logical bytes of one object.
  if (measured) {
    group.physicalAllocation = DuplicatePhysicalAllocation{1024, 3072};
  }
  return group;
}

QuorrelCLIDuplicateAnalysis completedAnalysis() {
  DuplicateAnalysisResult result;
  result.coverage.issues = {{DuplicateAnalysisIssueCode::changedDuringRead, 3}};
  result.coverage.isComplete = false;
  result.verifiedGroupCountBeforeLimit = 1;
  QuorrelCLIDuplicateAnalysis analysis;
  analysis.rootPath = "/data";
  analysis.publishedVersion = 12;
  analysis.state = "completed";
  analysis.phase = "complete";
  analysis.minimumLogicalBytes = QuorrelCLIDuplicateAnalysisContract::defaultMinimumLogicalBytes;
  analysis.progress.phase = DuplicateAnalysisPhase::complete;
  analysis.sourceScanCoverage = QuorrelCLIScanCoverage::from(ScanCoverageSnapshot({}));
  analysis.coverage = QuorrelCLIDuplicateCoverage::from(result, std::nullopt);
  // Tests rely on this order: group 0 was measured and group 1 wasn't.
  analysis.groups = {QuorrelCLIDuplicateGroup::from(engineGroup(true)), QuorrelCLIDuplicateGroup::from(engineGroup(false))};
  analysis.nextCursor = "2";
  // Eighths and halves of a second are exact in a double, so the round trip can be compared with
  // plain equality.
  analysis.startedAtUnixSeconds = 1'700'000'000.125;
  analysis.finishedAtUnixSeconds = 1'700'000'060.5;
  return analysis;
}

TEST(QuorrelCLIDuplicateAnalysis, RoundTripsACompletedPageWithExactPathsAndTheSingularOverflowKey) {
  const auto analysis = completedAnalysis();
  const auto json = duplicatesWire(analysis.toJson());
  EXPECT_EQ(json["schemaVersion"], 3);
  EXPECT_EQ(json["coverage"]["issues"][0], (nlohmann::json{{"code", "changedDuringRead"}, {"count", 3}}));
  // The key says Byte where its neighbours say Bytes. Decoding needs it under this exact name and
  // reports missingKey without it.
  EXPECT_TRUE(json["groups"][0].contains("allocatedByteUpperBoundOverflowed"));
  EXPECT_EQ(json["groups"][0]["distinctAllocatedDuplicateBytes"], 3072);
  EXPECT_EQ(json["groups"][0]["sharedExtentBytesWithinGroup"], 1024);
  // An unmeasured group leaves both keys out, so a reader can tell unknown from a measured zero.
  EXPECT_FALSE(json["groups"][1].contains("distinctAllocatedDuplicateBytes"));
  EXPECT_FALSE(json["groups"][1].contains("sharedExtentBytesWithinGroup"));
  EXPECT_EQ(json["groups"][0]["id"], "duplicate-000001");

  const auto decoded = QuorrelCLIDuplicateAnalysis::fromJson(json);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(*decoded, analysis);
  EXPECT_EQ(decoded->groups->at(0).objects[0].paths[1], "/data/hard\xFF-link");
  EXPECT_EQ(decoded->startedAtUnixSeconds, 1'700'000'000.125);
}

TEST(QuorrelCLIDuplicateAnalysis, ARunningJobLeavesItsResultKeysOutAndDecodingKeepsUnknownWords) {
  auto running = completedAnalysis();
  running.state = "paused";  // a word this tool does not know
  // Decoding hands back version 2 as well, so it does not insist on the version 3 that a fresh
  // analysis carries.
  running.schemaVersion = 2;
  running.coverage.reset();
  running.groups.reset();
  running.nextCursor.reset();
  running.finishedAtUnixSeconds.reset();
  const auto json = duplicatesWire(running.toJson());
  for (const char* absent : {"coverage", "groups", "nextCursor", "finishedAtUnixSeconds"}) {
    EXPECT_FALSE(json.contains(absent)) << absent;
  }
  EXPECT_EQ(QuorrelCLIDuplicateAnalysis::fromJson(json), running);

  auto emptyPage = completedAnalysis();
  // A page with no groups is written as an empty array; only an analysis without a group list
  // drops the key.
  emptyPage.groups = std::vector<QuorrelCLIDuplicateGroup>{};
  EXPECT_EQ(duplicatesWire(emptyPage.toJson())["groups"], nlohmann::json::array());
}

TEST(QuorrelCLIDuplicateAnalysis, RefusesMissingKeysAndMistypedValues) {
  const auto json = duplicatesWire(completedAnalysis().toJson());
  // Each entry is a JSON path, the value put there and the expected error. 4294967296 is 2^32, one
  // more than 32 unsigned bits can hold.
  const testing::JsonEditRefusal cases[] = {
      {"/progress", nullptr, JsonDecodeErrorCode::missingKey},
      {"/startedAtUnixSeconds", "now", JsonDecodeErrorCode::wrongType},
      {"/publishedVersion", -1, JsonDecodeErrorCode::valueOutOfRange},
      {"/groups/0/objects/0/linkCount", 4294967296LL, JsonDecodeErrorCode::valueOutOfRange},
      {"/groups/0/objects/0/linkCount", 1.5, JsonDecodeErrorCode::wrongType},
      {"/groups/0/allocatedByteUpperBoundOverflowed", nullptr, JsonDecodeErrorCode::missingKey},
      {"/coverage/issues/0/count", "3", JsonDecodeErrorCode::wrongType},
  };
  testing::expectEachEditRefused(json, cases, [](const nlohmann::json& changed) { return QuorrelCLIDuplicateAnalysis::fromJson(changed); });
}

TEST(QuorrelCLIDuplicateAnalysis, CoverageIsCompleteOnlyForACompletePassOverAWholeReadableScan) {
  // Each variant below copies this snapshot and changes one field, so a false result can be traced
  // to that field alone.
  ScanCoverageSnapshot::Fields whole;
  whole.outcome = ScanCoverageOutcome::complete;
  whole.filesystemReadability = ScanFilesystemReadability::readable;
  ScanCoverageSnapshot::Fields partlyReadable = whole;
  partlyReadable.filesystemReadability = ScanFilesystemReadability::partiallyReadable;
  ScanCoverageSnapshot::Fields excluding = whole;
  excluding.exclusionDescriptors = {{"node_modules", ScanExclusionOrigin::builtIn, "node_modules"}};
  ScanCoverageSnapshot::Fields undescribed = whole;
  undescribed.undescribedExclusionRuleCount = 1;
  ScanCoverageSnapshot::Fields partial = whole;
  partial.outcome = ScanCoverageOutcome::partial;

  struct Case {
    const char* name;
    bool passComplete;
    std::optional<ScanCoverageSnapshot> scan;
    bool expected;
  };
  // Both halves must hold: the pass has to be complete, and the scan recorded, complete, readable
  // and free of exclusions. An exclusion rule counts against completeness even when only its
  // number is known.
  const Case cases[] = {
      {"whole", true, ScanCoverageSnapshot(whole), true},
      {"incomplete pass", false, ScanCoverageSnapshot(whole), false},
      {"no recorded scan", true, std::nullopt, false},
      {"partly readable", true, ScanCoverageSnapshot(partlyReadable), false},
      {"exclusion", true, ScanCoverageSnapshot(excluding), false},
      {"undescribed exclusion", true, ScanCoverageSnapshot(undescribed), false},
      {"partial scan", true, ScanCoverageSnapshot(partial), false},
  };
  for (const Case& testCase : cases) {
    DuplicateAnalysisResult result;
    result.coverage.isComplete = testCase.passComplete;
    EXPECT_EQ(QuorrelCLIDuplicateCoverage::from(result, testCase.scan).isComplete, testCase.expected) << testCase.name;
  }
}

}  // namespace
}  // namespace quorrel
