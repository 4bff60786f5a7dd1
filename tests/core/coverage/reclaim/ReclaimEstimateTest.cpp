/*
 * Checks the figures for space a cleanup may free or has freed, from construction through
 * comparison to their JSON form and back. Three small helpers build valid evidence, bounds and
 * capacity changes with fixed times, so a test spells out just the value it is about. The
 * factories return a result that may hold an error, and the tests look at both outcomes. Decoding
 * tests feed hand-written JSON to the same entry point that the round trip uses, and compare the
 * error code, key path and rule code.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/coverage/reclaim/ReclaimEstimateReport.h"
#include "platform/format/DateText.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

using Source = ReclaimEvidence::Source;
using UnknownReason = ReclaimEstimateUnknownReason;

// The parsed date is dereferenced unchecked, so `when` must be a date text that parseDate accepts.
// The same holds for the helpers below that pass their own `when` through.
ReclaimEvidence evidence(Source source, const char* when = "2024-03-05T10:00:00Z") {
  return ReclaimEvidence{source, *parseDate(when)};
}

// For figures of zero or more; a negative one makes the factory return an error, and the
// dereference here would then have no value to read.
AllocatedByteUpperBound bound(std::int64_t bytes, const char* when = "2024-03-05T10:00:00Z") {
  return *AllocatedByteUpperBound::make(bytes, evidence(Source::scanAllocatedBytes, when));
}

// The second sample is dated 1.5 seconds after the first, so the two pieces of evidence differ and
// a mix-up of before and after shows in the JSON test.
ObservedCapacityChange change(std::int64_t before, std::int64_t after) {
  return *ObservedCapacityChange::make(before, after, evidence(Source::filesystemAvailableCapacity),
                                       evidence(Source::filesystemAvailableCapacity, "2024-03-05T10:00:01.5Z"));
}

// Zero is the lowest accepted figure and -1 the first refused one. A capacity change is refused
// when either sample is negative, with the same error for both, so the error does not tell which
// sample was at fault.
TEST(ReclaimEstimate, FiguresBelowZeroAreRefused) {
  const ReclaimEvidence scan = evidence(Source::scanAllocatedBytes);
  const ReclaimEvidence capacity = evidence(Source::filesystemAvailableCapacity);
  EXPECT_TRUE(AllocatedByteUpperBound::make(0, scan).has_value());
  EXPECT_EQ(AllocatedByteUpperBound::make(-1, scan).error(), ReclaimEstimateValidationError::negativeAllocatedBytes);
  EXPECT_TRUE(ObservedCapacityChange::make(0, 0, capacity, capacity).has_value());
  EXPECT_EQ(ObservedCapacityChange::make(500, -1, capacity, capacity).error(),
            ReclaimEstimateValidationError::negativeAvailableCapacity);
  EXPECT_EQ(ObservedCapacityChange::make(-1, 500, capacity, capacity).error(),
            ReclaimEstimateValidationError::negativeAvailableCapacity);
}

// The sign tells the direction: 500 to 800 gives 300, 800 to 500 gives -300. As both samples are
// zero or more, the difference always fits: its extremes are the largest int64 value and its
// negation, which is still one above the smallest int64 value.
TEST(ReclaimEstimate, DeltaIsAfterMinusBefore) {
  constexpr std::int64_t kLargestBytes = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(change(500, 800).availableCapacityDeltaBytes(), 300);
  EXPECT_EQ(change(800, 500).availableCapacityDeltaBytes(), -300);
  EXPECT_EQ(change(0, kLargestBytes).availableCapacityDeltaBytes(), kLargestBytes);
  EXPECT_EQ(change(kLargestBytes, 0).availableCapacityDeltaBytes(), -kLargestBytes);
}

TEST(ReclaimEstimate, EqualityCoversCaseAndEveryField) {
  // A known bound of zero bytes is not the same as an unknown amount, so zero must not be used to
  // stand for "no figure".
  EXPECT_NE(ReclaimEstimate{bound(0)}, ReclaimEstimate::unknown(UnknownReason::scanAllocationUnavailable));
  // The byte counts match and the evidence differs by one nanosecond, so this holds only if
  // equality includes the time and the date parser keeps all nine decimals.
  EXPECT_NE(ReclaimEstimate{bound(4096)}, ReclaimEstimate{bound(4096, "2024-03-05T10:00:00.000000001Z")});
  EXPECT_EQ(ReclaimEstimate{change(1, 2)}, ReclaimEstimate{change(1, 2)});
  EXPECT_NE(ReclaimEstimate::unknown(UnknownReason::capacityNotObserved),
            ReclaimEstimate::unknown(UnknownReason::capacitySampleUnavailable));
}

TEST(ReclaimEstimate, UnavailableReportIsUnknownBeforeAndAfter) {
  const ReclaimEstimateReport& report = ReclaimEstimateReport::unavailable();
  EXPECT_EQ(report.beforeMutation, ReclaimEstimate::unknown(UnknownReason::scanAllocationUnavailable));
  EXPECT_EQ(report.afterMutation, ReclaimEstimate::unknown(UnknownReason::capacityNotObserved));
  // Compares addresses: each call must return the same object, which is why the reference taken
  // above may be held on to.
  EXPECT_EQ(&report, &ReclaimEstimateReport::unavailable());
}

TEST(ReclaimEstimate, JsonFormRoundTrips) {
  const ReclaimEstimateReport report{ReclaimEstimate{bound(4096)}, ReclaimEstimate{change(1000, 5096)}};
  // The text is compared byte for byte, member order included. "beforeMutation" comes ahead of
  // "afterMutation", so the members are written in a chosen order and not sorted by name. Renaming
  // or reordering a member breaks this check even if decoding still works.
  EXPECT_EQ(report.toJson().dump(),
            R"({"beforeMutation":{"allocatedUpperBound":{"_0":{"allocatedBytes":4096,"evidence":)"
            R"({"source":"scan_allocated_bytes","observedAt":"2024-03-05T10:00:00Z"}}}},)"
            R"("afterMutation":{"observedCapacityChange":{"_0":{"availableCapacityBeforeBytes":1000,)"
            R"("availableCapacityAfterBytes":5096,"beforeEvidence":{"source":"filesystem_available_capacity",)"
            R"("observedAt":"2024-03-05T10:00:00Z"},"afterEvidence":{"source":"filesystem_available_capacity",)"
            R"("observedAt":"2024-03-05T10:00:01.5Z"}}}}})");
  // Together the two reports cover a bound, a change and two unknown reasons. Parsing into plain
  // nlohmann::json sorts the members by name, so decoding must not depend on the order in which
  // they were written.
  for (const ReclaimEstimateReport& value : {report, ReclaimEstimateReport::unavailable()}) {
    EXPECT_EQ(ReclaimEstimateReport::fromJson(nlohmann::json::parse(value.toJson().dump())), value);
  }
  // This reason occurs in neither report above, so its spelling is pinned here.
  EXPECT_EQ(ReclaimEstimate::unknown(UnknownReason::capacitySampleUnavailable).toJson().dump(),
            R"({"unknown":{"reason":"capacity_sample_unavailable"}})");
}

TEST(ReclaimEstimate, DecodingNamesWhatIsWrong) {
  const std::string evidenceJson = R"({"source":"scan_allocated_bytes","observedAt":"2024-03-05T10:00:00Z"})";
  struct Case {
    std::string json;
    JsonDecodeErrorCode code;
    std::string keyPath;
    std::string ruleCode;
  };
  // An estimate needs exactly one case key: none and two both break the same rule, with an empty
  // path because the whole object is at fault. A missing key is reported with its own name in the
  // path, as in "unknown.reason". A wrong type points at the field, while a negative figure points
  // at the enclosing "_0", since the factory refuses the value as a whole.
  const Case cases[] = {
      {"{}", JsonDecodeErrorCode::ruleViolation, "", "invalid_number_of_keys"},
      {R"({"unknown":{"reason":"capacity_not_observed"},"allocatedUpperBound":{}})",
       JsonDecodeErrorCode::ruleViolation, "", "invalid_number_of_keys"},
      {R"({"unknown":{"reason":"capacity_lost"}})", JsonDecodeErrorCode::unknownRawValue, "unknown.reason", ""},
      {R"({"unknown":{}})", JsonDecodeErrorCode::missingKey, "unknown.reason", ""},
      {R"({"allocatedUpperBound":{"_0":{"allocatedBytes":-1,"evidence":)" + evidenceJson + "}}}",
       JsonDecodeErrorCode::ruleViolation, "allocatedUpperBound._0", "negative_allocated_bytes"},
      {R"({"allocatedUpperBound":{"_0":{"allocatedBytes":"1","evidence":)" + evidenceJson + "}}}",
       JsonDecodeErrorCode::wrongType, "allocatedUpperBound._0.allocatedBytes", ""},
      {R"({"observedCapacityChange":{"_0":{"availableCapacityBeforeBytes":5,"availableCapacityAfterBytes":-1,)"
       R"("beforeEvidence":)" + evidenceJson + R"(,"afterEvidence":)" + evidenceJson + "}}}",
       JsonDecodeErrorCode::ruleViolation, "observedCapacityChange._0", "negative_available_capacity"},
      {R"({"observedCapacityChange":{"_0":{"availableCapacityBeforeBytes":5,"availableCapacityAfterBytes":6,)"
       R"("beforeEvidence":{"source":"guess","observedAt":"2024-03-05T10:00:00Z"},"afterEvidence":)" +
           evidenceJson + "}}}",
       JsonDecodeErrorCode::unknownRawValue, "observedCapacityChange._0.beforeEvidence.source", ""},
  };
  for (const Case& c : cases) {
    auto decoded = ReclaimEstimate::fromJson(nlohmann::json::parse(c.json));
    // ASSERT leaves the test at once, so error() is not read from a result that holds a value.
    ASSERT_FALSE(decoded.has_value()) << c.json;
    EXPECT_EQ(decoded.error().code, c.code) << c.json;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.json;
    EXPECT_EQ(decoded.error().ruleCode, c.ruleCode) << c.json;
  }
  auto counted = ReclaimEstimate::fromJson(nlohmann::json::parse("{}"));
  EXPECT_EQ(counted.error().ruleMessage, "Invalid number of keys found, expected one.");
  // Text that is cut off is reported by parseJson as an error value; nlohmann's own parse, used
  // above for well-formed text, throws by default.
  EXPECT_EQ(parseJson(R"({"unknown":)").error().code, JsonDecodeErrorCode::invalidJson);
}

// Just the keys that name a case are counted. The object has two keys, yet "note" is none of the
// cases, so one remains and decoding succeeds; two case keys would be refused.
TEST(ReclaimEstimate, DecodingIgnoresKeysThatNameNoCase) {
  auto decoded =
      ReclaimEstimate::fromJson(nlohmann::json::parse(R"({"unknown":{"reason":"capacity_not_observed"},"note":1})"));
  EXPECT_EQ(decoded, ReclaimEstimate::unknown(UnknownReason::capacityNotObserved));
}

}  // namespace
}  // namespace quorrel
