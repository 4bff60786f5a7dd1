/*
 * Checks how the analytics and update payloads are written and read back. One test sends sparse
 * and full records through JSON text and expects equal records, with unset optional values left
 * out. The other changes a small document in one place at a time and expects the decoder to answer
 * with the matching error code.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIAnalyticsRecord.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"
#include "core/cliprotocol/QuorrelCLIUpdateStatus.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// The record goes through real text, not just a JSON value, so writing and parsing are covered as
// well. The comparison also fails if decoding returns an error.
template <typename Record>
void expectRoundTripIgnoringExtraKeys(const Record& record) {
  nlohmann::json json = *parseJson(jsonText(record.toJson()));
  // A key that the record does not know must be ignored and must not cause a refusal.
  json["notListed"] = {1, 2};
  EXPECT_EQ(Record::fromJson(json), record);
}

std::size_t keyCount(const nlohmann::json& json) { return json.size(); }

TEST(QuorrelCLIAnalyticsAndUpdatePayloads, RoundTripFullAndLeaveAbsentOptionalsOut) {
  // Only two members are set; the counts keep their defaults and must be written all the same,
  // since they are among the required keys.
  QuorrelCLIAnalyticsSnapshot bareSnapshot;
  bareSnapshot.enabled = true;
  bareSnapshot.configurationState = QuorrelCLIAnalyticsConfigurationState::configured;
  EXPECT_EQ(keyCount(bareSnapshot.toJson()), 6u);  // the six required keys
  expectRoundTripIgnoringExtraKeys(bareSnapshot);
  // The copy fills in the optional values too, so the same round trip now covers their keys.
  auto fullSnapshot = bareSnapshot;
  fullSnapshot.environment = QuorrelCLIAnalyticsEnvironment::testflight;
  fullSnapshot.pendingCount = 3;
  fullSnapshot.oldestPendingTimestamp = "2026-12-14T20:00:00.125Z";
  fullSnapshot.lastAcceptedTimestamp = "2026-12-14T19:00:00.000Z";
  fullSnapshot.destinationHostname = "analytics.example.org";
  expectRoundTripIgnoringExtraKeys(fullSnapshot);

  // A pending record has no accepted time, and that key must be absent and not null.
  QuorrelCLIAnalyticsRecord pending{QuorrelCLIAnalyticsRecordState::pending, "scan_completed", "2026-12-14T20:00:00.125Z",
                                    std::nullopt, 42, 1, R"({"name":"scan_completed"})"};
  EXPECT_FALSE(pending.toJson().contains("acceptedTimestamp"));
  expectRoundTripIgnoringExtraKeys(pending);

  QuorrelCLIUpdateStatus safe{.visibility = QuorrelCLIUpdateVisibility::visible,
                              .phase = QuorrelCLIUpdatePhase::staged,
                              .channel = QuorrelCLIUpdateChannel::beta,
                              .canCheckNow = true,
                              .summary = "An update is ready.",
                              .detail = std::nullopt,
                              .currentVersion = "1.2",
                              .currentBuild = "120",
                              .feedHostname = std::nullopt,
                              .relaunchReadiness = QuorrelCLIUpdateRelaunchReadiness::safeToRelaunch,
                              .blockingActivities = std::nullopt};
  // An unset list leaves no key behind.
  EXPECT_FALSE(safe.toJson().contains("blockingActivities"));
  expectRoundTripIgnoringExtraKeys(safe);
  auto waiting = safe;
  waiting.relaunchReadiness = QuorrelCLIUpdateRelaunchReadiness::waitingForProtectedWork;
  // An empty list is different from an unset one: it is written as an empty array and must come
  // back as an empty list.
  waiting.blockingActivities = std::vector<std::string>{};
  EXPECT_EQ(waiting.toJson()["blockingActivities"], nlohmann::json::array());
  expectRoundTripIgnoringExtraKeys(waiting);
}

TEST(QuorrelCLIAnalyticsAndUpdatePayloads, RefuseUnknownWordsMissingKeysAndMistypedCounts) {
  const auto snapshot = *parseJson(R"({"enabled": true, "configurationState": "invalid", "pendingCount": 0,
      "pendingBytes": 0, "recentlySentCount": 0, "recentlySentBytes": 0})");
  // The unchanged document must decode, so that the refusals of its altered copies below can only
  // come from the alteration.
  EXPECT_TRUE(QuorrelCLIAnalyticsSnapshot::fromJson(snapshot));

  struct Case {
    const char* name;
    // The three record types decode to different result types. Reducing each to success or error
    // lets them share one table.
    JsonResult<bool> decoded;
    JsonDecodeErrorCode code;
  };
  // A null value removes the key. The document is taken by value, so each case starts from the
  // unchanged original.
  const auto changed = [](nlohmann::json json, const char* key, nlohmann::json value) {
    if (value.is_null()) {
      json.erase(key);
    } else {
      json[key] = std::move(value);
    }
    return json;
  };
  // Drops the decoded record but hands the error on unchanged, so its code can still be compared.
  const auto decodes = [](auto result) -> JsonResult<bool> {
    if (!result) {
      return std::unexpected(result.error());
    }
    return true;
  };
  const auto record = *parseJson(jsonText(
      QuorrelCLIAnalyticsRecord{QuorrelCLIAnalyticsRecordState::sent, "e", "t", "t", 1, 0, "{}"}.toJson()));
  const auto update = *parseJson(jsonText(QuorrelCLIUpdateStatus{}.toJson()));
  // Words must match exactly, so "Sent" is as unknown as a word that does not exist. A fractional
  // count is a wrong type and is not rounded.
  const Case cases[] = {
      {"staging environment", decodes(QuorrelCLIAnalyticsSnapshot::fromJson(changed(snapshot, "environment", "staging"))),
       JsonDecodeErrorCode::unknownRawValue},
      {"fractional count", decodes(QuorrelCLIAnalyticsSnapshot::fromJson(changed(snapshot, "pendingBytes", 1.5))),
       JsonDecodeErrorCode::wrongType},
      {"record without raw JSON", decodes(QuorrelCLIAnalyticsRecord::fromJson(changed(record, "rawJSON", nullptr))),
       JsonDecodeErrorCode::missingKey},
      {"record state in capitals", decodes(QuorrelCLIAnalyticsRecord::fromJson(changed(record, "state", "Sent"))),
       JsonDecodeErrorCode::unknownRawValue},
      {"update phase", decodes(QuorrelCLIUpdateStatus::fromJson(changed(update, "phase", "downloading"))),
       JsonDecodeErrorCode::unknownRawValue},
      {"update without build", decodes(QuorrelCLIUpdateStatus::fromJson(changed(update, "currentBuild", nullptr))),
       JsonDecodeErrorCode::missingKey},
  };
  for (const Case& testCase : cases) {
    // Stops at a case that decoded, since the next line reads its error.
    ASSERT_FALSE(testCase.decoded) << testCase.name;
    EXPECT_EQ(testCase.decoded.error().code, testCase.code) << testCase.name;
  }
  // Fixes both the spelling and the order of the state names, including "all", which the records
  // above do not use.
  EXPECT_EQ(RawValueNames<QuorrelCLIAnalyticsRecordState>::names,
            (std::array<std::string_view, 3>{"pending", "sent", "all"}));
}

}  // namespace
}  // namespace quorrel
