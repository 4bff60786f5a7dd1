/*
 * Checks the values a scan reports: how progress counts are reconciled and written to JSON, how
 * bad input is refused with a code and key path, and how boundary counts and errno values are
 * classified. One helper builds progress through make(), the other decodes text through parseJson
 * and fromJson. The larger case sets are tables whose loops print the failing input.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "core/coverage/records/ScanUnreadableDenialMechanism.h"
#include "core/scanner/ScanDirectoryCompletion.h"
#include "core/index/metadata/ScanFileLinkMultiplicity.h"
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/coverage/records/ScanUnreadableReason.h"

namespace quorrel {
namespace {

// The skipped total is left as nullopt, so make() has to derive it: 3 excluded plus 4 unreadable
// gives the skippedCount of 7 expected below.
ScanProgress progress(std::optional<std::int64_t> expectedSystem = std::nullopt,
                      std::optional<std::int64_t> other = std::nullopt) {
  return ScanProgress::make("/data/photos", 120, std::nullopt, 3, 4, expectedSystem, other, 1, 2, 1 << 20, 1.5);
}

std::expected<ScanProgress, JsonDecodeError> progressFrom(std::string_view text) {
  auto json = parseJson(text);
  EXPECT_TRUE(json.has_value()) << text;
  return ScanProgress::fromJson(*json);
}

TEST(ScanProgressTest, WritesKeysInFieldOrderAndReadsBackEqual) {
  // The two optional counts are empty here, and their keys are absent from the text rather than
  // written as null.
  EXPECT_EQ(
      jsonText(progress().toJson()),
      R"({"currentPath":"/data/photos","filesSeen":120,"excludedCount":3,"unreadableCount":4,)"
      R"("mountBoundaryCount":1,"identityUnavailableCount":2,"skippedCount":7,"bytesSeen":1048576,"elapsed":1.5})");
  for (const ScanProgress& original : {progress(), progress(1, 3)}) {
    EXPECT_EQ(ScanProgress::fromJson(original.toJson()), original);
  }
}

TEST(ScanProgressTest, ReconcilesSkippedTotalAndDefaultsCounts) {
  constexpr std::string_view required = R"("currentPath":"/a","filesSeen":1,"bytesSeen":2,"elapsed":0.25)";
  struct Case {
    std::string extra;
    std::int64_t excluded, unreadable, skipped, mountBoundaries;
  };
  // The parts win over the total. With skippedCount 7 and excludedCount 2, the missing unreadable
  // count becomes 0 and the total is recomputed as 2. Mount boundaries stay outside the total, so
  // 6 of them still leave skippedCount at 0, and -5 of them reads as 0.
  const Case cases[] = {
      {R"(,"skippedCount":7)", 0, 7, 7, 0},  // a total given alone is the unreadable count
      {R"(,"skippedCount":7,"excludedCount":2)", 2, 0, 2, 0},
      {R"(,"excludedCount":3,"unreadableCount":4)", 3, 4, 7, 0},
      {R"(,"mountBoundaryCount":-5,"excludedCount":null)", 0, 0, 0, 0},
      {R"(,"mountBoundaryCount":6)", 0, 0, 0, 6},
  };
  for (const Case& c : cases) {
    auto decoded = progressFrom("{" + std::string(required) + c.extra + "}");
    ASSERT_TRUE(decoded.has_value()) << c.extra;
    EXPECT_EQ(decoded->excludedCount, c.excluded) << c.extra;
    EXPECT_EQ(decoded->unreadableCount, c.unreadable) << c.extra;
    EXPECT_EQ(decoded->skippedCount, c.skipped) << c.extra;
    EXPECT_EQ(decoded->mountBoundaryCount, c.mountBoundaries) << c.extra;
    EXPECT_FALSE(decoded->expectedSystemUnreadableCount.has_value());
  }
  // make() follows the same rules.
  EXPECT_EQ(ScanProgress::make("/a", 1, 7, 0, 0, {}, {}, -1, -1, 2, 0.25).unreadableCount, 7);
}

TEST(ScanProgressTest, RefusesMalformedOrOverflowingJsonWhole) {
  const auto max = std::to_string(std::numeric_limits<std::int64_t>::max());
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // The overflow cases give no skippedCount, yet that is the key reported, because the sum of the
  // parts is what fails. The largest int64 plus 1 is too big. Its negation is one above the
  // smallest int64, so -2 rather than -1 is needed to pass the lower end. A root that is not an
  // object has no key to blame and gives an empty path.
  const Case cases[] = {
      {R"({"currentPath":"/a","filesSeen":1,"bytesSeen":2})", JsonDecodeErrorCode::missingKey, "elapsed"},
      {R"({"currentPath":"/a","filesSeen":"1","bytesSeen":2,"elapsed":0})", JsonDecodeErrorCode::wrongType,
       "filesSeen"},
      {R"({"currentPath":"/a","filesSeen":1.5,"bytesSeen":2,"elapsed":0})", JsonDecodeErrorCode::wrongType,
       "filesSeen"},
      {R"({"currentPath":7,"filesSeen":1,"bytesSeen":2,"elapsed":0})", JsonDecodeErrorCode::wrongType, "currentPath"},
      {R"({"currentPath":"/a","filesSeen":1,"bytesSeen":18446744073709551615,"elapsed":0})",
       JsonDecodeErrorCode::valueOutOfRange, "bytesSeen"},
      {R"({"currentPath":"/a","filesSeen":1,"bytesSeen":2,"elapsed":0,"excludedCount":)" + max +
           R"(,"unreadableCount":1})",
       JsonDecodeErrorCode::valueOutOfRange, "skippedCount"},
      {R"({"currentPath":"/a","filesSeen":1,"bytesSeen":2,"elapsed":0,"excludedCount":-)" + max +
           R"(,"unreadableCount":-2})",
       JsonDecodeErrorCode::valueOutOfRange, "skippedCount"},
      {R"({"currentPath":"/a","filesSeen":1,"bytesSeen":2,"elapsed":0,"otherUnreadableCount":true})",
       JsonDecodeErrorCode::wrongType, "otherUnreadableCount"},
      {R"(["currentPath"])", JsonDecodeErrorCode::wrongType, ""},
  };
  for (const Case& c : cases) {
    auto decoded = progressFrom(c.text);
    ASSERT_FALSE(decoded.has_value()) << c.text;
    EXPECT_EQ(decoded.error().code, c.code) << c.text;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.text;
  }
}

TEST(ScanFilesystemBoundaryCoverageTest, ReasonsClampingAndJson) {
  using Reason = ScanCoverageBoundaryReason;
  // A count contributes its reason when it is above zero: 2 gives one reason, 0 and -3 give none.
  EXPECT_EQ((ScanFilesystemBoundaryCoverage{0, 2}.reasons()), std::set{Reason::filesystemIdentityUnavailable});
  EXPECT_EQ((ScanFilesystemBoundaryCoverage{-3, 0}.reasons()), std::set<Reason>{});
  EXPECT_EQ(ScanFilesystemBoundaryCoverage::make(-3, 4), (ScanFilesystemBoundaryCoverage{0, 4}));

  const ScanFilesystemBoundaryCoverage coverage{5, 1};
  EXPECT_EQ(jsonText(coverage.toJson()), R"({"mountBoundaryCount":5,"identityUnavailableCount":1})");
  EXPECT_EQ(ScanFilesystemBoundaryCoverage::fromJson(coverage.toJson()), coverage);
  // Both keys are required here, whereas ScanProgress reads an absent mountBoundaryCount as 0.
  auto missing = ScanFilesystemBoundaryCoverage::fromJson(nlohmann::json{{"mountBoundaryCount", 5}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().keyPath, "identityUnavailableCount");
}

TEST(ScanErrorClassificationTest, MapsErrnoToReasonAndMechanism) {
  using Reason = ScanUnreadableReason;
  using Mechanism = ScanUnreadableDenialMechanism;
  struct Case {
    int errorNumber;
    Reason reason;
    std::optional<Mechanism> mechanism;
  };
  // EPERM and EACCES share a reason, and the mechanism alone tells them apart. Errors that are not
  // denials have no mechanism. ETIMEDOUT, EINVAL and 0 fall back to other, so a timeout reported
  // by errno does not become enumerationTimedOut.
  const Case cases[] = {
      {EPERM, Reason::permissionDenied, Mechanism::mandatoryOrPrivacy},
      {EACCES, Reason::permissionDenied, Mechanism::posixOrACL},
      {ENOENT, Reason::notFound, std::nullopt},
      {EIO, Reason::inputOutput, std::nullopt},
      {ENXIO, Reason::inputOutput, std::nullopt},
      {ENODEV, Reason::inputOutput, std::nullopt},
      {ETIMEDOUT, Reason::other, std::nullopt},
      {EINVAL, Reason::other, std::nullopt},
      {0, Reason::other, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scanUnreadableReason(c.errorNumber), c.reason) << c.errorNumber;
    EXPECT_EQ(scanUnreadableDenialMechanism(c.errorNumber), c.mechanism) << c.errorNumber;
  }
  // The raw strings are spelled differently from the enumerators, and an unknown string gives
  // nullopt, not other.
  EXPECT_EQ(rawValue(Reason::inputOutput), "io_error");
  EXPECT_EQ(fromRawValue<Reason>("enumeration_timeout"), Reason::enumerationTimedOut);
  EXPECT_EQ(fromRawValue<Reason>("timeout"), std::nullopt);
}

TEST(ScanEventModelTest, LinkMultiplicityRawValuesAndCompletionPrecondition) {
  // A raw value of 3 matches no enumerator and is refused here, not mapped to unknown.
  EXPECT_EQ(scanFileLinkMultiplicityFromRawValue(2), ScanFileLinkMultiplicity::multiple);
  EXPECT_EQ(scanFileLinkMultiplicityFromRawValue(3), std::nullopt);
  EXPECT_EQ(ScanDirectoryCompletion("/a", HardlinkID{1, 2}, 1).representedNodeCount, 1);
  // A count of 0 ends the process instead of returning an error, and the quoted text must appear
  // on its stderr.
  EXPECT_DEATH(ScanDirectoryCompletion("/a", HardlinkID{1, 2}, 0), "represented node count");
}

}  // namespace
}  // namespace quorrel
