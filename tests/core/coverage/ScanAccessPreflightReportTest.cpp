/*
 * Checks the preflight report as a value and as JSON. One test covers the shared empty report and
 * the retry flag, one the order of an observation's two times, and one the errors for damaged
 * input. The factory repairs what it is given, while the decoder keeps well-formed values as
 * written and rejects malformed ones.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "core/coverage/ScanAccessPreflightReport.h"

namespace quorrel {
namespace {

const Timestamp kStart{std::chrono::seconds(1'797'235'141)};

TEST(ScanAccessPreflightReportTest, SharedEmptyReportAndFlag) {
  const ScanAccessPreflightReport& empty = ScanAccessPreflightReport::empty();
  // Both calls must return the same object, not merely equal ones, so the addresses are compared.
  EXPECT_EQ(&empty, &ScanAccessPreflightReport::empty());
  EXPECT_TRUE(empty.observations.empty());
  EXPECT_TRUE(empty.isClearToProceed());
  EXPECT_EQ(empty, ScanAccessPreflightReport{});
  EXPECT_EQ(jsonText(empty.toJson()), R"({"observations":[]})");
  // An object with no keys decodes to the empty report, so neither the list nor the flag is
  // required.
  EXPECT_EQ(ScanAccessPreflightReport::fromJson(nlohmann::json::object()), empty);

  // The flag alone blocks proceeding, even with no observations. It is written only when true, as
  // the two JSON texts show.
  const ScanAccessPreflightReport retry{{}, true};
  EXPECT_FALSE(retry.isClearToProceed());
  EXPECT_NE(retry, empty);
  EXPECT_EQ(jsonText(retry.toJson()), R"({"observations":[],"requiresRetryBeforeRecursiveScan":true})");
  EXPECT_EQ(ScanAccessPreflightReport::fromJson(retry.toJson()), retry);
}

TEST(ScanAccessPreflightReportTest, ObservationEndsNoEarlierThanItStartsUnlessDecoded) {
  const auto made = ScanAccessCheckObservation::make(Uuid::random(), "/home/ann", ScanAccessCheckKind::scanRoot,
                                                     ScanAccessCheckOutcome::protectedOrUnavailable, kStart,
                                                     kStart - std::chrono::seconds(1));
  // An end one second before the start is raised to the start.
  EXPECT_EQ(made.endedAt, kStart);

  nlohmann::json json = made.toJson();
  json["endedAt"] = "2026-12-14T07:59:00Z";
  json["startedAt"] = "2026-12-14T07:59:01Z";
  auto decoded = ScanAccessCheckObservation::fromJson(json);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_LT(decoded->endedAt, decoded->startedAt);
  EXPECT_EQ(decoded->id, made.id);
}

TEST(ScanAccessPreflightReportTest, MalformedObservationFailsTheReport) {
  const auto observation =
      ScanAccessCheckObservation::make(Uuid::random(), "/home/bob", ScanAccessCheckKind::otherUserHome,
                                       ScanAccessCheckOutcome::posixDenied, kStart, kStart);
  struct Case {
    const char* key;
    nlohmann::json value;
    JsonDecodeErrorCode code;
  };
  // Null under a required key counts as a missing key, not as a wrong type, and a numeric time is
  // a wrong type because times are text.
  const Case cases[] = {
      {"kind", "home_folder", JsonDecodeErrorCode::unknownRawValue},
      {"outcome", "denied", JsonDecodeErrorCode::unknownRawValue},
      {"id", "not-a-uuid", JsonDecodeErrorCode::malformedText},
      {"startedAt", 1797235141, JsonDecodeErrorCode::wrongType},
      {"path", nullptr, JsonDecodeErrorCode::missingKey},
  };
  for (const Case& c : cases) {
    nlohmann::json damaged = observation.toJson();
    damaged[c.key] = c.value;
    auto decoded = ScanAccessPreflightReport::fromJson(nlohmann::json{{"observations", {damaged}}});
    ASSERT_FALSE(decoded.has_value()) << c.key;
    EXPECT_EQ(decoded.error().code, c.code) << c.key;
    // The damaged observation is the sole element of the list, so each key path starts at index 0.
    EXPECT_EQ(decoded.error().keyPath, std::string("observations[0].") + c.key);
  }
  auto badFlag = ScanAccessPreflightReport::fromJson(nlohmann::json{{"requiresRetryBeforeRecursiveScan", "yes"}});
  ASSERT_FALSE(badFlag.has_value());
  EXPECT_EQ(badFlag.error().code, JsonDecodeErrorCode::wrongType);
}

}  // namespace
}  // namespace quorrel
