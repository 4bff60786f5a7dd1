/*
 * Checks the path of an unreadable item from its errno to the final report. An observation is
 * classified by error and place, the accumulator counts every one it receives but retains a
 * limited choice, and the report bounds its list and makes its counts agree. The helpers build
 * observations directly, so the accumulator and report tests don't depend on the classifying
 * rules. JSON forms are checked for the observation and the report.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "core/scanner/ScanUnreadableAccumulator.h"
#include "core/coverage/ScanUnreadableReport.h"

namespace quorrel {
namespace {

using Classification = ScanUnreadableClassification;
using Mechanism = ScanUnreadableDenialMechanism;
using Reason = ScanUnreadableReason;

// Leaves the denial mechanism out whatever the reason, even for permissionDenied, so these values
// differ from what classify would return for a denial.
ScanUnreadableObservation other(std::string path, Reason reason = Reason::notFound) {
  return {std::move(path), reason, Classification::other, std::nullopt};
}

ScanUnreadableObservation expected(std::string path) {
  return {std::move(path), Reason::permissionDenied, Classification::expectedSystemRestriction, Mechanism::posixOrACL};
}

TEST(ScanUnreadableObservationTest, ClassifiesErrnoAndPlace) {
  // The errno sets both reason and mechanism: EACCES gives posixOrACL and EPERM gives
  // mandatoryOrPrivacy. The place matters only once access was denied.
  EXPECT_EQ(ScanUnreadableObservation::classify("/private/var/db/x", EACCES),
            (ScanUnreadableObservation{"/private/var/db/x", Reason::permissionDenied,
                                       Classification::expectedSystemRestriction, Mechanism::posixOrACL}));
  EXPECT_EQ(ScanUnreadableObservation::classify("/Users/ann/Documents", EACCES).classification, Classification::other);
  // A missing item inside a protected place is not a restriction.
  EXPECT_EQ(ScanUnreadableObservation::classify("/System/Library", ENOENT),
            (ScanUnreadableObservation{"/System/Library", Reason::notFound, Classification::other, std::nullopt}));
  // The stored path is tidied as well: the "." component and the trailing slash are gone.
  EXPECT_EQ(ScanUnreadableObservation::classify("/root/./.ssh/", EPERM),
            (ScanUnreadableObservation{"/root/.ssh", Reason::permissionDenied,
                                       Classification::expectedSystemRestriction, Mechanism::mandatoryOrPrivacy}));
}

TEST(ScanUnreadableObservationTest, ExpectedSystemRestrictionPlaces) {
  struct Case {
    std::string_view path;
    bool expected;
  };
  // Places match by whole components and by case, so "/Systemic/x" and "/users/ann/Library/Mail"
  // are not expected. Names such as ".fseventsd" count only at the root of a volume: directly
  // under "/Volumes/X" they match, one level deeper they don't. Inside a home only certain Library
  // folders qualify, not Library itself.
  const Case cases[] = {
      {"/System", true},
      {"/Systemic/x", false},
      {"/private/var/root/Library", true},
      {"/root", true},
      {"/rootkit", false},
      {"/var/log/audit/audit.log", true},
      {"/.Spotlight-V100/Store", true},
      {"/System/Volumes/Data/.fseventsd/x", true},
      {"/Volumes/X/.fseventsd", true},
      {"/Volumes/X/Y/.fseventsd", false},
      {"/lost+found", true},
      {"/media/ann/USB/lost+found", true},
      {"/run/media/ann/USB/.Trashes", true},
      {"/mnt/backup/lost+found/#1234", true},
      {"/home/ann/lost+found", false},
      {"/a/.Trashes/Users/u/Library/Mail", true},  // decided by the Library test
      {"/Users/ann/Library/Mail/V10", true},
      {"/Volumes/Old/Users/bob/Library/Safari", true},
      {"/Users/ann/Library/Caches/x", false},
      {"/Users/ann/Library", false},
      {"/users/ann/Library/Mail", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanUnreadableObservation::isExpectedSystemRestriction(c.path), c.expected) << c.path;
  }
}

TEST(ScanUnreadableObservationTest, JsonLeavesOutAbsentMechanism) {
  const auto withMechanism = expected("/private/var/root");
  EXPECT_EQ(
      jsonText(withMechanism.toJson()),
      R"({"path":"/private/var/root","reason":"permission_denied","classification":"expected_system_restriction",)"
      R"("denialMechanism":"posix_or_acl"})");
  const auto without = other("/gone");
  EXPECT_EQ(jsonText(without.toJson()), R"({"path":"/gone","reason":"not_found","classification":"other"})");
  for (const auto& observation : {withMechanism, without}) {
    EXPECT_EQ(ScanUnreadableObservation::fromJson(observation.toJson()), observation);
  }
  // A null mechanism is read as an absent one, so both forms decode to the same observation.
  auto nullMechanism = ScanUnreadableObservation::fromJson(
      *parseJson(R"({"path":"/gone","reason":"not_found","classification":"other","denialMechanism":null})"));
  EXPECT_EQ(nullMechanism, without);
  auto badReason = ScanUnreadableObservation::fromJson(
      *parseJson(R"({"path":"/gone","reason":"gone","classification":"other"})"));
  ASSERT_FALSE(badReason.has_value());
  EXPECT_EQ(badReason.error().code, JsonDecodeErrorCode::unknownRawValue);
}

TEST(ScanUnreadableAccumulatorTest, HomeRoots) {
  struct Case {
    std::string_view path;
    std::optional<std::string> root;
  };
  // A home is the component right after a Users or home folder, either at the top or inside a
  // mounted volume. In "/Volumes/Users/x" the word Users is the volume's own name, so no home is
  // found. "/Users/Shared" is not a home, and the match depends on case.
  const Case cases[] = {
      {"/Users/ann/Documents/x", "/Users/ann"},
      {"/home/ann/.cache", "/home/ann"},
      {"/Volumes/Ext/Users/bob/x", "/Volumes/Ext/Users/bob"},
      {"/System/Volumes/Data/Users/carol", "/System/Volumes/Data/Users/carol"},
      {"/Users/Shared/x", std::nullopt},
      {"/Users", std::nullopt},
      {"/USERS/ann", std::nullopt},
      {"/Volumes/Users/x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanUnreadableAccumulator::homeRoot(c.path), c.root) << c.path;
  }
}

TEST(ScanUnreadableAccumulatorTest, CountsEveryObservationAndRetainsEachPathOnce) {
  ScanUnreadableAccumulator accumulator;
  auto first = accumulator.record(expected("/private/var/db/a"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (ScanUnreadableUpdate{expected("/private/var/db/a"), std::nullopt, 1, 1, 0}));
  // A repeated path gives no update but is still counted, which is why the third record reports 3
  // observed and 2 expected.
  EXPECT_FALSE(accumulator.record(expected("/private/var/db/a")).has_value());
  auto third = accumulator.record(other("/gone"));
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->observedCount, 3);
  EXPECT_EQ(third->expectedSystemRestrictionCount, 2);
  EXPECT_EQ(third->otherCount, 1);
}

TEST(ScanUnreadableAccumulatorTest, UnrepresentedHomeDisplacesTheNewestGenericPath) {
  ScanUnreadableAccumulator accumulator;
  // Fills the 250 places for other observations with paths that belong to no home.
  for (int index = 0; index < 250; ++index) {
    ASSERT_TRUE(accumulator.record(other("/data/" + std::to_string(index))).has_value());
  }
  EXPECT_FALSE(accumulator.record(other("/data/more")).has_value());

  // A home with no retained path yet may take a place from a generic one. The newest generic path
  // gives way, here "/data/249", so the number retained stays at 250.
  auto bob = accumulator.record(other("/Users/bob/Documents", Reason::permissionDenied));
  ASSERT_TRUE(bob.has_value());
  EXPECT_EQ(bob->replacedPath, "/data/249");
  EXPECT_EQ(accumulator.retainedOtherCount(), 250);
  // Bob's home is already represented by Documents, so a second path from it has no claim to a
  // place.
  EXPECT_FALSE(accumulator.record(other("/Users/bob/Desktop", Reason::permissionDenied)).has_value());
  // The displaced path is no longer retained, so it can come back only by displacing another.
  EXPECT_FALSE(accumulator.record(other("/data/249")).has_value());
  // Refused records count as well: 250 generic paths, one more, two of Bob's and the returning one
  // make 254.
  EXPECT_EQ(accumulator.observedCount(), 254);
}

TEST(ScanUnreadableAccumulatorTest, HomeRepresentativesAreNeverDisplaced) {
  ScanUnreadableAccumulator accumulator;
  for (int index = 0; index < 250; ++index) {
    // Each path is the first from its own home, so no generic path is left to give way. Even a
    // home not seen before is then refused.
    ASSERT_TRUE(accumulator.record(other("/home/u" + std::to_string(index), Reason::permissionDenied)));
  }
  EXPECT_FALSE(accumulator.record(other("/home/newcomer", Reason::permissionDenied)).has_value());
}

TEST(ScanUnreadableReportTest, BoundsAndClampsCounts) {
  std::vector<ScanUnreadableObservation> many;
  for (int index = 0; index < 600; ++index) {
    many.push_back(other("/x/" + std::to_string(index)));
  }
  const auto bounded = ScanUnreadableReport::make(many, 600, 0);
  EXPECT_EQ(bounded.observations.size(), 250U);
  EXPECT_EQ(bounded.omittedObservationCount, 350);

  // The observed count of 2 also limits the list. The repeated "/a" is skipped without using up a
  // place, so "/b" still fits and "/c" does not. The expected count of -5 becomes 0, which leaves
  // both observations as other.
  const auto fewer = ScanUnreadableReport::make({other("/a"), other("/a"), other("/b"), other("/c")}, 2, -5);
  EXPECT_EQ(fewer, (ScanUnreadableReport{{other("/a"), other("/b")}, 2, 0, 2, 0}));
  // A negative observed count becomes 0. That empties the list and pulls the expected count of 4
  // down to 0 too.
  const auto negative = ScanUnreadableReport::make({other("/a")}, -1, 4);
  EXPECT_EQ(negative, (ScanUnreadableReport{{}, 0, 0, 0, 0}));
  // The expected count can't exceed the observed one, so 9 becomes 3 and the other count can't
  // fall below zero.
  EXPECT_EQ(ScanUnreadableReport::make({}, 3, 9).expectedSystemRestrictionCount, 3);
}

TEST(ScanUnreadableReportTest, JsonFormAndMissingKeys) {
  constexpr std::string_view text =
      R"({"observations":[{"path":"/private/var/root","reason":"permission_denied","classification":)"
      R"("expected_system_restriction","denialMechanism":"posix_or_acl"}],"observedCount":3,)"
      R"("expectedSystemRestrictionCount":1,"otherCount":2,"omittedObservationCount":2})";
  auto decoded = ScanUnreadableReport::fromJson(*parseJson(text));
  ASSERT_TRUE(decoded.has_value());
  // The factory derives the last two counts: 3 observed less 1 expected gives 2 other, and 3
  // observed less 1 listed gives 2 omitted.
  EXPECT_EQ(*decoded, ScanUnreadableReport::make({expected("/private/var/root")}, 3, 1));
  EXPECT_EQ(jsonText(decoded->toJson()), text);

  nlohmann::json damaged = *parseJson(text);
  // The other count could be derived from the remaining keys, but the decoder still requires it.
  damaged.erase("otherCount");
  auto missing = ScanUnreadableReport::fromJson(damaged);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, JsonDecodeErrorCode::missingKey);
  EXPECT_EQ(missing.error().keyPath, "otherCount");
}

}  // namespace
}  // namespace quorrel
