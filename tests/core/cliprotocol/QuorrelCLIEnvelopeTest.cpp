/*
 * Checks that the request and response envelopes survive a trip through JSON text and that
 * malformed ones are refused with the right error. A bare request and a bare response hold just
 * their required parts; tests compare against them, add payloads or remove keys. Optional values
 * must keep three states apart: absent, present but false or empty, and present with content.
 * Decoding ignores an unknown key but treats a missing required key as an error.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

QuorrelCLIRequest bareRequest() {
  QuorrelCLIRequest request;
  request.version = 2;
  request.requestID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  request.command = "health";
  return request;
}

QuorrelCLIResponse bareResponse() {
  QuorrelCLIResponse response;
  response.version = 2;
  response.requestID = "r1";
  response.ok = true;
  response.code = "ok";
  response.appRunning = true;
  return response;
}

// Through text, as on the wire.
template <typename Record>
JsonResult<Record> envelopeThroughText(const Record& record) {
  return Record::fromJson(*parseJson(jsonText(record.toJson())));
}

JsonResult<QuorrelCLIRequest> requestFromText(std::string_view text) { return QuorrelCLIRequest::fromJson(*parseJson(text)); }

TEST(QuorrelCLIEnvelope, BareRequestHasExactlyTheRequiredKeysAndEveryOptionalAbsent) {
  const auto json = bareRequest().toJson();
  EXPECT_EQ(json.size(), 3u);
  EXPECT_EQ(envelopeThroughText(bareRequest()), bareRequest());

  // For an optional field null means the same as no key, and a key from a newer sender is ignored.
  auto nulls = json;
  nulls["watch"] = nullptr;
  nulls["investigationQuery"] = nullptr;
  nulls["someFutureKey"] = 1;
  EXPECT_EQ(QuorrelCLIRequest::fromJson(nulls), bareRequest());
}

TEST(QuorrelCLIEnvelope, FullRequestRoundTripsAndAPresentFalseIsKept) {
  InvestigationQuery query;
  query.maximumResults = 5;
  // Values are matched to fields by position, so a field added or moved in the struct shifts the
  // ones after it. In the path, 0xC3 opens a two-byte UTF-8 sequence that 0x28 can't finish, so
  // the round trip also covers a path that isn't valid UTF-8.
  QuorrelCLIRequest full{2, "id", "query.execute", "/home/ana/\xC3\x28", "fast", "enable", false, true, true, "treemap", false,
                         0.5, QuorrelCLIAnalyticsRecordState::all, 7, query, -1, 500, "cursor", "/home/ana/sub", "secret", "nonce"};
  const auto json = full.toJson();
  EXPECT_EQ(json["watch"], false);
  EXPECT_EQ(envelopeThroughText(full), full);
  EXPECT_FALSE(bareRequest().toJson().contains("watch"));
}

TEST(QuorrelCLIEnvelope, RequestDecodingRefusesMissingKeysWrongTypesAndOutOfRangeValues) {
  // Members without the outer braces, so a case can append one bad optional field to an otherwise
  // valid request.
  const char* base = R"("version":2,"requestID":"r","command":"health")";
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
  };
  // 9223372036854775808 is 2^63, one past the largest signed 64-bit value; the number below it is
  // accepted at the end of this test. A fault inside the nested query is reported with its own
  // code.
  const Case cases[] = {
      {R"({"requestID":"r","command":"health"})", JsonDecodeErrorCode::missingKey},
      {R"({"version":2,"command":"health"})", JsonDecodeErrorCode::missingKey},
      {R"({"version":"2","requestID":"r","command":"health"})", JsonDecodeErrorCode::wrongType},
      {R"({"version":2.5,"requestID":"r","command":"health"})", JsonDecodeErrorCode::wrongType},
      {std::string("{") + base + R"(,"watch":"true"})", JsonDecodeErrorCode::wrongType},
      {std::string("{") + base + R"(,"analyticsLimit":1.5})", JsonDecodeErrorCode::wrongType},
      {std::string("{") + base + R"(,"analyticsState":"archived"})", JsonDecodeErrorCode::unknownRawValue},
      {std::string("{") + base + R"(,"duplicateMinimumLogicalBytes":9223372036854775808})", JsonDecodeErrorCode::valueOutOfRange},
      {std::string("{") + base + R"(,"investigationQuery":{"maximumResults":"many"}})", JsonDecodeErrorCode::wrongType},
  };
  for (const auto& testCase : cases) {
    const auto decoded = requestFromText(testCase.text);
    ASSERT_FALSE(decoded) << testCase.text;
    EXPECT_EQ(decoded.error().code, testCase.code) << testCase.text;
  }
  EXPECT_FALSE(QuorrelCLIRequest::fromJson(nlohmann::json::array()));
  EXPECT_EQ(requestFromText(std::string("{") + base + R"(,"duplicateMinimumLogicalBytes":9223372036854775807})")
                ->duplicateMinimumLogicalBytes,
            std::numeric_limits<std::int64_t>::max());
}

TEST(QuorrelCLIEnvelope, ResponseAlwaysCarriesVolumesAndCannotBeReadWithoutThem) {
  const auto json = bareResponse().toJson();
  EXPECT_EQ(json["volumes"], nlohmann::json::array());
  // Five required scalars plus volumes, which is written even when empty; unset optionals add no
  // key.
  EXPECT_EQ(json.size(), 6u);
  EXPECT_EQ(envelopeThroughText(bareResponse()), bareResponse());
  for (const char* required : {"version", "requestID", "ok", "code", "appRunning", "volumes"}) {
    auto missing = json;
    missing.erase(required);
    const auto decoded = QuorrelCLIResponse::fromJson(missing);
    ASSERT_FALSE(decoded) << required;
    EXPECT_EQ(decoded.error().code, JsonDecodeErrorCode::missingKey) << required;
  }
  auto wrong = json;
  wrong["ok"] = "true";
  EXPECT_FALSE(QuorrelCLIResponse::fromJson(wrong));
}

TEST(QuorrelCLIEnvelope, ResponseWithPayloadsRoundTrips) {
  auto response = bareResponse();
  response.ok = false;
  response.code = "query_failed";
  response.message = "The query failed.";
  response.refreshRate = "fast";
  response.safeModeEnabled = false;
  response.remediation = "Run quorrel status.";
  response.requestedRootPath = "/data";
  response.candidateRootPath = "/data/\xFF";
  QuorrelCLIVolumeStatus volume;
  volume.rootPath = "/data";
  response.volumes.push_back(volume);
  // Empty lists in optional fields must come back as empty lists, not as absent ones, or the
  // comparison below fails.
  response.scans = std::vector<QuorrelCLIVolumeStatus>{};
  response.analyticsRecords = std::vector<QuorrelCLIAnalyticsRecord>{};
  response.investigationQueryError = InvestigationQueryExecutionError::scopePathNotFound();
  response.operationDurationMilliseconds = 12.5;
  response.instance = QuorrelCLIInstanceIdentity{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 4242, 1'700'000'000.25};
  EXPECT_EQ(envelopeThroughText(response), response);
}

TEST(QuorrelCLIEnvelope, WithInstanceReplacesOnlyTheInstance) {
  auto response = bareResponse();
  response.operationDurationMilliseconds = 3000;
  const QuorrelCLIInstanceIdentity first{"A", 1, 10.0};
  const auto stamped = response.withInstance(first);
  EXPECT_EQ(stamped.operationDurationMilliseconds, 3000);
  EXPECT_EQ(stamped.instance, first);
  // Only the instance is set by hand on the copy, so equality shows that no other compared field
  // was touched.
  auto expected = response;
  expected.instance = first;
  EXPECT_EQ(stamped, expected);
  // Half a second in the start time is enough to make two stamps differ.
  EXPECT_NE(stamped, response.withInstance({"A", 1, 10.5}));
}

}  // namespace
}  // namespace quorrel
