/*
 * Checks the JSON envelope around an investigation query's result, and how the command line's
 * limits relate to those of the query type. largestVersionResult() supplies a record with extreme
 * values, which is written to text, parsed, decoded and compared, then decoded again with its
 * version changed or a required key erased.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryResult.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

QuorrelCLIInvestigationQueryResult largestVersionResult() {
  InvestigationQuery query;
  query.maximumResults = 250;
  InvestigationQueryResult found;
  found.schemaVersion = 7;  // the envelope's version does not follow the result's
  found.totalMatched = 300;
  found.visitedNodes = 1200;
  found.truncated = true;
  // In the path, 0xC3 opens a two-byte UTF-8 sequence but 0x28 cannot continue it, so the round
  // trip also covers a path that is not valid text. The published version is
  // 18,446,744,073,709,551,615, too large for a signed 64-bit integer and not exact as a double.
  return QuorrelCLIInvestigationQueryResult::make("/home/ana/\xC3\x28", std::numeric_limits<std::uint64_t>::max(),
                                                  1'700'000'000.5, query, found);
}

TEST(QuorrelCLIInvestigationQueryResult, RoundTripsWithTheContractVersionAndTheLargestPublishedVersion) {
  const auto record = largestVersionResult();
  const auto json = *parseJson(jsonText(record.toJson()));
  EXPECT_EQ(json["schemaVersion"], 1);
  EXPECT_EQ(json["publishedVersion"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(QuorrelCLIInvestigationQueryResult::fromJson(json), record);

  nlohmann::json later = json;
  later["schemaVersion"] = 2;
  // The decoder keeps the version it reads, here 2, instead of refusing it or putting back 1.
  EXPECT_EQ(QuorrelCLIInvestigationQueryResult::fromJson(later)->schemaVersion, 2);

  for (const char* required : {"effectiveQuery", "result", "evaluatedAtUnixSeconds", "rootPath"}) {
    nlohmann::json missing = json;
    missing.erase(required);
    const auto decoded = QuorrelCLIInvestigationQueryResult::fromJson(missing);
    // ASSERT stops the test here, because error() may not be called on a result that holds a
    // value.
    ASSERT_FALSE(decoded) << required;
    EXPECT_EQ(decoded.error().code, JsonDecodeErrorCode::missingKey) << required;
  }
}

TEST(QuorrelCLIInvestigationQueryResult, TheCommandLineLimitIsTighterThanTheQueryTypes) {
  EXPECT_LT(QuorrelCLIInvestigationQueryContract::maximumLimit, InvestigationQuery::kMaximumResultsLimit);
  // Without a limit option both sides must agree on the same number of results.
  EXPECT_EQ(QuorrelCLIInvestigationQueryContract::defaultLimit, InvestigationQuery{}.maximumResults);
  EXPECT_EQ(QuorrelCLIInvestigationQueryContract::responseCodes.front(), "query_ok");
  EXPECT_EQ(QuorrelCLIInvestigationQueryContract::responseCodes.back(), "query_failed");
}

}  // namespace
}  // namespace quorrel
