/*
 * Checks the value types around the duplicate analysis without any disk: result counts and roots,
 * configuration ranges, version matching of observations, group identifiers, issue counting and
 * the handling of reader failures. The tests are independent and mostly table-driven. The tables
 * start from one valid or matching value and change a single thing per row, so a failing row
 * points at the field that caused it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/analysis/duplicates/AnalysisState.h"
#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"

namespace quorrel {
namespace {

using testing::kLargest;

// Groups differ only in their identifier, which is enough for tests that count them.
VerifiedDuplicateGroup group(std::int64_t rank) {
  return VerifiedDuplicateGroup{VerifiedDuplicateGroup::identifier(rank), 10, {}, 10, false, std::nullopt};
}

TEST(DuplicateAnalysisResult, CountsGroupsBeforeTheLimitNeverBelowTheGroupsItHolds) {
  const std::vector<VerifiedDuplicateGroup> three{group(1), group(2), group(3)};
  // The count is the larger of the given one and the groups held, and the omitted groups are the
  // difference. With three groups, a given 2 is raised to 3 and omits 0, a given 5 stays and omits
  // 2, and no count means 3.
  const struct {
    std::optional<std::int64_t> given;
    std::int64_t counted;
    std::int64_t omitted;
  } cases[] = {{2, 3, 0}, {5, 5, 2}, {std::nullopt, 3, 0}};
  for (const auto& test : cases) {
    const auto result = DuplicateAnalysisResult::make("/r", three, {}, test.given);
    EXPECT_EQ(result.verifiedGroupCountBeforeLimit, test.counted);
    EXPECT_EQ(result.omittedGroupCount(), test.omitted);
    EXPECT_EQ(result.hasOmittedGroups(), test.omitted > 0);
  }
}

TEST(DuplicateAnalysisResult, WithoutRootPathsListsItsRootPathAlone) {
  EXPECT_EQ(DuplicateAnalysisResult::make("/r", {}, {}).rootPaths, std::vector<std::string>{"/r"});
  // A given list is kept as it is, while rootPath still comes from the first argument.
  const auto both = DuplicateAnalysisResult::make("/a", {}, {}, std::nullopt, std::vector<std::string>{"/a", "/b"});
  EXPECT_EQ(both.rootPaths, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(both.rootPath, "/a");
}

TEST(DuplicateAnalysisConfiguration, IsValidOnlyWithEveryFieldInRange) {
  using Field = std::int64_t DuplicateAnalysisConfiguration::*;
  using C = DuplicateAnalysisConfiguration;
  // Each row breaks one field of an otherwise default configuration, going below the smallest
  // allowed value or above the largest.
  const std::pair<Field, std::int64_t> invalid[] = {
      {&C::sampleBytes, 0},
      {&C::sampleBytes, 1'048'577},
      {&C::verificationBlockBytes, 67'108'865},
      {&C::readBufferBytes, 0},
      {&C::readBufferBytes, 16'777'217},
      {&C::maximumCandidateObjects, 1'000'001},
      {&C::maximumCandidatePathBytes, 268'435'457},
      {&C::maximumResultGroups, 10'001},
      {&C::maximumPathsPerObject, 4'097},
      {&C::maximumRetainedPathBytes, 0},
      {&C::cancellationCheckInterval, 0},
      {&C::progressInterval, -1},
      {&C::minimumLogicalBytes, -1},
  };
  // The defaults have to be valid by themselves, or the refusals below would prove nothing about
  // the changed field.
  EXPECT_TRUE(C{}.isValid());
  for (const auto& [field, value] : invalid) {
    C configuration;
    configuration.*field = value;
    EXPECT_FALSE(configuration.isValid()) << value;
  }

  // The limits themselves are still allowed. The values are matched to the fields by position, so
  // moving a field in the struct changes what this list sets.
  const C atLimits{0,
                   C::sampleBytesLimit,
                   C::verificationBlockBytesLimit,
                   C::readBufferBytesLimit,
                   C::candidateObjectsLimit,
                   C::candidatePathBytesLimit,
                   C::resultGroupsLimit,
                   C::pathsPerObjectLimit,
                   C::retainedPathBytesLimit,
                   1,
                   1};
  EXPECT_TRUE(atLimits.isValid());
}

TEST(DuplicatePathObservation, MatchesTheSameVersionWhateverItsPathOrAllocation) {
  const DuplicatePathObservation base{
      "/r/a", {7, 11}, 100, 4096, 1, {50, 5}, {60, 6}, DuplicateFileResidency::resident, std::nullopt};
  using Change = std::function<void(DuplicatePathObservation&)>;
  // Identity, logical size and both times make up a version, and a difference of one nanosecond is
  // enough to break the match. Path, allocation, link count, residency and access root may differ
  // freely.
  const std::pair<Change, bool> cases[] = {
      {[](auto& o) { o.path = "/r/b"; }, true},
      {[](auto& o) { o.allocatedBytes = 0; }, true},
      {[](auto& o) { o.linkCount = 3; }, true},
      {[](auto& o) { o.residency = DuplicateFileResidency::offline; }, true},
      {[](auto& o) { o.accessRootPath = "/r"; }, true},
      {[](auto& o) { o.modificationTime.nanoseconds += 1; }, false},
      {[](auto& o) { o.changeTime.seconds += 1; }, false},
      {[](auto& o) { o.logicalBytes = 101; }, false},
      {[](auto& o) { o.identity.inode = 12; }, false},
      {[](auto& o) { o.identity.deviceID = 8; }, false},
  };
  for (const auto& [change, matches] : cases) {
    DuplicatePathObservation other = base;
    change(other);
    // Asked both ways round, since the answer must not depend on which observation came first.
    EXPECT_EQ(base.matchesVersion(other), matches);
    EXPECT_EQ(other.matchesVersion(base), matches);
  }
}

TEST(VerifiedDuplicateGroup, IdentifierIsTheRankInSixDigits) {
  EXPECT_EQ(VerifiedDuplicateGroup::identifier(1), "duplicate-000001");
  EXPECT_EQ(VerifiedDuplicateGroup::identifier(7), "duplicate-000007");
  EXPECT_EQ(VerifiedDuplicateGroup::identifier(1000), "duplicate-001000");
}

TEST(AnalysisState, AddsIssuesSaturatingAtTheLargestCount) {
  // Counts for one code add up, 1 + 2 = 3, where a call without a count adds one. Adding 5 to
  // kLargest - 1 stops at kLargest instead of overflowing, and adding 0 leaves no entry at all, so
  // resultLimitReached is missing from the map.
  AnalysisState state;
  state.addIssue(DuplicateAnalysisIssueCode::changedDuringRead);
  state.addIssue(DuplicateAnalysisIssueCode::changedDuringRead, 2);
  state.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow, kLargest - 1);
  state.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow, 5);
  state.addIssue(DuplicateAnalysisIssueCode::resultLimitReached, 0);
  EXPECT_EQ(state.issueCounts, (std::map<DuplicateAnalysisIssueCode, std::int64_t>{
                                   {DuplicateAnalysisIssueCode::changedDuringRead, 3},
                                   {DuplicateAnalysisIssueCode::arithmeticOverflow, kLargest},
                               }));
}

TEST(DuplicateAnalysisCalculator, ReaderFailuresEndTheRunOnlyWhenItWasCancelled) {
  const std::function<bool()> running = [] { return false; };
  const std::function<bool()> stopped = [] { return true; };
  // Either sign of cancellation is enough: the reader's own cancelled error even while the check
  // says running, or another error while the check says stopped.
  EXPECT_EQ(DuplicateAnalysisCalculator::rethrowIfCancelled(DuplicateFileReaderError::cancelled, running),
            std::unexpected(DuplicateAnalysisError::cancelled));
  EXPECT_EQ(DuplicateAnalysisCalculator::rethrowIfCancelled(DuplicateFileReaderError::metadataUnavailable, stopped),
            std::unexpected(DuplicateAnalysisError::cancelled));
  EXPECT_TRUE(DuplicateAnalysisCalculator::rethrowIfCancelled(DuplicateFileReaderError::unexpectedEndOfFile, running)
                  .has_value());
  // An empty function counts as not cancelled; calling it would throw std::bad_function_call.
  EXPECT_TRUE(
      DuplicateAnalysisCalculator::rethrowIfCancelled(DuplicateFileReaderError::metadataUnavailable, {}).has_value());
}

}  // namespace
}  // namespace quorrel
