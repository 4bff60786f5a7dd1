/*
 * Checks the coverage part of a scan report: which unreadable items and exclusion rules are kept
 * under a limit, how the rest are counted, and how the result is written and decoded. Small
 * builders make reports whose items carry their scan position in the path, so a selection can be
 * compared as a list of numbers. fullSnapshot() feeds the round-trip test and also supplies the
 * base JSON for the decoding cases, while default fields give the minimal payload.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/cliprotocol/QuorrelCLIScanCoverage.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Classification = ScanUnreadableClassification;

// The number at the end of the path is what chosenNumbers() reads back, so the "-" before it must
// stay the last one in the path.
ScanUnreadableObservation coverageObservation(int number, Classification classification) {
  return {"/data/item-" + std::to_string(number), ScanUnreadableReason::permissionDenied, classification, {}};
}

// `pattern` lists the classifications in scan order: 'e' expected system restriction, 'o' other.
ScanUnreadableReport coverageReport(const std::string& pattern, std::int64_t observedCount) {
  // The observed count is set apart from the list, so a test can claim more items than are listed,
  // or fewer.
  ScanUnreadableReport report;
  for (std::size_t index = 0; index < pattern.size(); ++index) {
    report.observations.push_back(coverageObservation(
        static_cast<int>(index), pattern[index] == 'e' ? Classification::expectedSystemRestriction : Classification::other));
  }
  report.observedCount = observedCount;
  return report;
}

std::vector<int> chosenNumbers(const QuorrelCLIUnreadableReport& report) {
  std::vector<int> numbers;
  for (const ScanUnreadableObservation& observation : report.observations) {
    // Takes the digits after the last "-": "/data/item-82" gives 82.
    numbers.push_back(std::stoi(observation.path.substr(observation.path.rfind('-') + 1)));
  }
  return numbers;
}

// Both ends are included, so numbersFrom(0, 49) has 50 entries.
std::vector<int> numbersFrom(int first, int last) {
  std::vector<int> numbers;
  for (int number = first; number <= last; ++number) {
    numbers.push_back(number);
  }
  return numbers;
}

std::vector<int> concatenated(std::vector<int> first, const std::vector<int>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(QuorrelCLIScanCoverage, SelectsUnreadableObservationsHalfPerClassificationThenFillsInScanOrder) {
  struct Case {
    const char* name;
    std::string pattern;
    std::int64_t maximum;
    std::vector<int> expectedNumbers;
  };
  const std::string eightyEach = std::string(80, 'e') + std::string(80, 'o');
  const std::string eightyTen = std::string(80, 'e') + std::string(10, 'o');
  // Half of the maximum goes to each classification, expected ones first, and free places are then
  // filled in scan order. With 80 and 10 under a maximum of 100, 50 expected (0-49) and all 10
  // others (80-89) are taken, and the 40 free places take the remaining 30 (50-79), making 90.
  // With a maximum of 5 the half is 2, giving 0, 1, 3, 4, and the last place goes to 2. A negative
  // maximum selects nothing.
  const Case cases[] = {
      {"80 and 80", eightyEach, 100, concatenated(numbersFrom(0, 49), numbersFrom(80, 129))},
      {"80 and 10", eightyTen, 100, concatenated(concatenated(numbersFrom(0, 49), numbersFrom(80, 89)), numbersFrom(50, 79))},
      {"others first in the scan", "ooeoe", 100, {2, 4, 0, 1, 3}},
      {"odd maximum", "eeeooo", 5, {0, 1, 3, 4, 2}},
      {"none", "", 100, {}},
      {"negative maximum", "eo", -1, {}},
  };
  for (const Case& testCase : cases) {
    const auto report = QuorrelCLIUnreadableReport::from(coverageReport(testCase.pattern, 500), testCase.maximum);
    EXPECT_EQ(chosenNumbers(report), testCase.expectedNumbers) << testCase.name;
    // The omitted count is measured against the 500 observed and not against the listed items: 100
    // chosen leave 400, and 90 chosen leave 410.
    EXPECT_EQ(report.omittedObservationCount, 500 - static_cast<std::int64_t>(testCase.expectedNumbers.size()))
        << testCase.name;
  }
  EXPECT_EQ(QuorrelCLIUnreadableReport::from(coverageReport("", 7), 100).omittedObservationCount, 7);
  // Three items are kept although the count says 2. The difference would be -1, so the result is
  // held at 0.
  EXPECT_EQ(QuorrelCLIUnreadableReport::from(coverageReport("eee", 2), 100).omittedObservationCount, 0);
}

ScanCoverageSnapshot snapshotWithDescriptors(std::size_t count) {
  ScanCoverageSnapshot::Fields fields;
  for (std::size_t index = 0; index < count; ++index) {
    // The code carries the index, which lets the limit test see that the front of the list was
    // kept.
    fields.exclusionDescriptors.push_back({"rule_" + std::to_string(index), ScanExclusionOrigin::custom, "*.tmp"});
  }
  return ScanCoverageSnapshot(std::move(fields));
}

TEST(QuorrelCLIScanCoverage, KeepsTheFirstExclusionDescriptorsAndCountsTheRest) {
  struct Case {
    std::size_t descriptors;
    std::int64_t limit;
    std::size_t kept;
    std::int64_t truncated;
  };
  // Kept and truncated add up to the number of descriptors: 150 under a limit of 100 gives 100 and
  // 50. A limit of -1 acts like zero, so all 150 are counted as truncated.
  const Case cases[] = {{150, 100, 100, 50}, {30, 100, 30, 0}, {150, -1, 0, 150}, {0, 100, 0, 0}};
  for (const Case& testCase : cases) {
    const auto coverage = QuorrelCLIScanCoverage::from(snapshotWithDescriptors(testCase.descriptors), testCase.limit);
    // The size must be right before back() is used below, since calling it on an empty vector is
    // undefined.
    ASSERT_EQ(coverage.exclusionDescriptors.size(), testCase.kept) << testCase.descriptors << "/" << testCase.limit;
    EXPECT_EQ(coverage.exclusionDescriptorTruncationCount, testCase.truncated);
    if (testCase.kept > 0) {
      EXPECT_EQ(coverage.exclusionDescriptors.back().code, "rule_" + std::to_string(testCase.kept - 1));
    }
  }
  // Without an explicit limit, 100 descriptors are kept, so the last of these 101 is dropped.
  EXPECT_EQ(QuorrelCLIScanCoverage::from(snapshotWithDescriptors(101)).exclusionDescriptors.size(), 100u);
}

ScanCoverageSnapshot fullSnapshot() {
  ScanCoverageSnapshot::Fields fields;
  fields.source = ScanCoverageSource::fullRecovery;
  fields.outcome = ScanCoverageOutcome::partial;
  // The byte 0xFF cannot occur in valid UTF-8. Together with the 0xE9 in the unreadable item's
  // path, it makes the round trip prove that paths which are not text are kept exactly.
  fields.bestKnownProgress = ScanProgress::make("/data/b\xFFz", 10, {}, 1, 2, 1, 1, 0, 0, 4096, 1.5);
  fields.failureCode = "scan_interrupted";
  fields.failureReason = "The scan was interrupted.";
  // 250 milliseconds past the second become .25, which a double holds exactly, so the converted
  // time can be compared with EXPECT_EQ.
  fields.completedAt = Timestamp(std::chrono::milliseconds(1'700'000'000'250));
  fields.publishedVersion = 42;
  fields.exclusionDescriptors = {{"node_modules", ScanExclusionOrigin::builtIn, "node_modules"}};
  fields.undescribedExclusionRuleCount = 2;
  fields.accessScope = ScanAccessScope::directSelectedDirectory;
  fields.filesystemReadability = ScanFilesystemReadability::partiallyReadable;
  fields.metadataCoverage = {FilesystemMetadataCapturePolicy::bounded(1000), 5, 4, 0, 0, 1};
  fields.unreadableReport = ScanUnreadableReport::make(
      {{"/data/caf\xE9", ScanUnreadableReason::permissionDenied, Classification::other, ScanUnreadableDenialMechanism::posixOrACL}},
      3, 0);
  return ScanCoverageSnapshot(std::move(fields));
}

TEST(QuorrelCLIScanCoverage, RoundTripsFullAndMinimalPayloadsLeavingAbsentFieldsOut) {
  const auto full = QuorrelCLIScanCoverage::from(fullSnapshot());
  EXPECT_EQ(full.completedAtUnixSeconds, 1'700'000'000.25);
  EXPECT_EQ(full.metadataCoverage.maximumItems, 1000);
  EXPECT_TRUE(full.metadataCoverage.isTruncatedByBudget);  // one item refused for the budget is enough
  const auto fullText = jsonText(full.toJson());
  EXPECT_EQ(QuorrelCLIScanCoverage::fromJson(*parseJson(fullText)), full);

  ScanCoverageSnapshot::Fields fields;
  // An unbounded policy has no item limit to report, so maximumItems must be missing from the JSON
  // instead of appearing as zero or null.
  fields.metadataCoverage.policy = FilesystemMetadataCapturePolicy::unbounded();
  const auto minimal = QuorrelCLIScanCoverage::from(ScanCoverageSnapshot(std::move(fields)));
  const auto json = *parseJson(jsonText(minimal.toJson()));
  for (const char* absent : {"bestKnownProgress", "failureCode", "failureReason", "completedAtUnixSeconds",
                             "unreadableReport"}) {
    EXPECT_FALSE(json.contains(absent)) << absent;
  }
  EXPECT_EQ(json["metadataCoverage"]["policy"], "unbounded");
  EXPECT_FALSE(json["metadataCoverage"].contains("maximumItems"));
  EXPECT_EQ(QuorrelCLIScanCoverage::fromJson(json), minimal);
}

TEST(QuorrelCLIScanCoverage, DecodingRequiresEveryAlwaysWrittenKeyButNotAKnownPolicyName) {
  const auto json = *parseJson(jsonText(QuorrelCLIScanCoverage::from(fullSnapshot()).toJson()));
  struct Case {
    const char* pointer;
    nlohmann::json value;  // null: remove the key
    std::optional<JsonDecodeErrorCode> code;
  };
  // A row with no code must decode. The policy is kept as plain text, so the unfamiliar name
  // "someday" passes, whereas outcome and accessScope must match a known raw value.
  const Case cases[] = {
      {"/metadataCoverage", nullptr, JsonDecodeErrorCode::missingKey},
      {"/exclusionDescriptorTruncationCount", nullptr, JsonDecodeErrorCode::missingKey},
      {"/unreadableReport/omittedObservationCount", nullptr, JsonDecodeErrorCode::missingKey},
      {"/publishedVersion", -1, JsonDecodeErrorCode::valueOutOfRange},
      {"/publishedVersion", 1.5, JsonDecodeErrorCode::wrongType},
      {"/outcome", "done", JsonDecodeErrorCode::unknownRawValue},
      {"/accessScope", "securityScopedAuthorizedRoot", JsonDecodeErrorCode::unknownRawValue},
      {"/metadataCoverage/policy", "someday", std::nullopt},
  };
  for (const Case& testCase : cases) {
    nlohmann::json changed = json;
    const nlohmann::json::json_pointer pointer(testCase.pointer);
    if (testCase.value.is_null()) {
      // Erasing has to go through the parent object: for
      // "/unreadableReport/omittedObservationCount", the parent pointer finds the report and
      // back() gives the key to remove.
      changed[pointer.parent_pointer()].erase(pointer.back());
    } else {
      changed[pointer] = testCase.value;
    }
    const auto decoded = QuorrelCLIScanCoverage::fromJson(changed);
    if (testCase.code) {
      ASSERT_FALSE(decoded) << testCase.pointer;
      EXPECT_EQ(decoded.error().code, *testCase.code) << testCase.pointer;
    } else {
      ASSERT_TRUE(decoded) << testCase.pointer;
      EXPECT_EQ(decoded->metadataCoverage.policy, "someday");
    }
  }
}

}  // namespace
}  // namespace quorrel
