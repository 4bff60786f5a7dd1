/*
 * Checks how storage accounting inputs and results turn into JSON text and back. The first test
 * sends inputs through the calculator, then passes both input and result through toJson, text and
 * fromJson, and compares them with the starting values. The second pins the exact text, key order
 * included. The others feed handwritten JSON to fromJson to see what it accepts and which error
 * code and key path it reports for the rest. The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "platform/json/JsonReader.h"
#include "tests/core/coverage/storage/StorageAccountingTestSupport.h"

namespace quorrel {
namespace {

using testing::accountingInput;
using testing::Figures;

// Goes through dumped text instead of handing the JSON object straight to fromJson, so the value
// must survive printing and parsing too. If decoding fails, the failure is recorded and a default
// T is returned, which lets the caller carry on to its own comparison; T must therefore be default
// constructible.
template <typename T>
T roundTripped(const T& value) {
  auto decoded = T::fromJson(nlohmann::json::parse(value.toJson().dump()));
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().message());
  return decoded ? *decoded : T{};
}

TEST(StorageAccountingJson, InputsAndResultsRoundTripWithAbsentFiguresOmitted) {
  const auto noSnapshot = StorageAccountingScanCoverageFacts::make(StorageAccountingScanScope::wholeVolume, nullptr);
  // The figures stand for total, basic, important, opportunistic and indexed bytes. The rows cover
  // a full set, no figures with a null snapshot, a negative total beside a missing figure, and an
  // overfull volume, where 600 indexed plus 500 available exceeds 1000.
  const StorageAccountingInput inputs[] = {
      accountingInput({1000, 300, 400, 350, 500}),
      accountingInput({}, noSnapshot),
      accountingInput({-1, 300, std::nullopt, 350, 1200}),
      accountingInput({1000, 300, 500, std::nullopt, 600}),
  };
  for (const StorageAccountingInput& input : inputs) {
    const StorageAccountingResult result = StorageAccountingCalculator::calculate(input);
    EXPECT_EQ(roundTripped(result), result);
    EXPECT_EQ(roundTripped(input), input);
    const nlohmann::ordered_json json = result.toJson();
    const std::pair<const char*, std::optional<std::int64_t>> figures[] = {
        {"totalCapacityBytes", result.totalCapacityBytes},
        {"indexedAllocatedBytes", result.indexedAllocatedBytes},
        {"basicFreeBytes", result.basicFreeBytes},
        {"estimatedPurgeableBytes", result.estimatedPurgeableBytes},
        {"opportunisticAvailableBytes", result.opportunisticAvailableBytes},
        {"systemSharedOrUnexplainedBytes", result.systemSharedOrUnexplainedBytes},
    };
    // An absent figure must leave its key out. Writing null instead would fail here, because
    // contains is true for a key whose value is null.
    for (const auto& [key, figure] : figures) {
      EXPECT_EQ(json.contains(key), figure.has_value()) << key;
    }
  }
}

TEST(StorageAccountingJson, EncodesInTheDocumentedOrder) {
  StorageAccountingInput input = accountingInput({1000, 300, 400, std::nullopt, 500});
  // Empties one count so that its key drops out of scanCoverage, while the counts that are 0 are
  // still written.
  input.scanCoverage.mountBoundaryCount.reset();
  EXPECT_EQ(input.toJson().dump(),
            R"({"totalCapacityBytes":1000,"basicAvailableCapacityBytes":300,)"
            R"("importantUsageAvailableCapacityBytes":400,"indexedAllocatedBytes":500,)"
            R"("scanCoverage":{"scope":"whole_volume","outcome":"complete","excludedItemCount":0,)"
            R"("unreadableItemCount":0,"undescribedExclusionRuleCount":0,"identityUnavailableBoundaryCount":0}})");
  // Text is compared, so key order and spacing count as well. The figures fit the input: 400 - 300
  // gives 100 purgeable, and 1000 - 500 - 300 - 100 leaves 100 unexplained.
  EXPECT_EQ(StorageAccountingCalculator::calculate(input).toJson().dump(),
            R"({"scanScope":"whole_volume","totalCapacityBytes":1000,"indexedAllocatedBytes":500,)"
            R"("basicFreeBytes":300,"estimatedPurgeableBytes":100,"systemSharedOrUnexplainedBytes":100,)"
            R"("consistency":"consistent","completeness":"complete","provenance":{"enumerationCoverage":"complete",)"
            R"("physicalAttribution":"may_contain_shared_extent_overlap","capacityConsistency":"consistent",)"
            R"("reclaimEstimate":"unknown"},"evidence":[{"code":"apfs_aggregate_accounting","level":"information",)"
            R"("title":"Shared storage remains an estimate","detail":"Local snapshots, shared blocks (reflinks) and )"
            R"(filesystem bookkeeping are not attributed exactly by these aggregate values."}]})");
}

TEST(StorageAccountingJson, DecodingTakesValuesAsTheyStand) {
  // Consistent without a remainder and with a negative figure: nothing is recomputed or refused.
  const auto decoded = StorageAccountingResult::fromJson(nlohmann::json::parse(
      R"({"scanScope":"subtree","totalCapacityBytes":-4,"consistency":"consistent","completeness":"complete",)"
      R"("provenance":{"enumerationCoverage":"partial","physicalAttribution":"unavailable",)"
      R"("capacityConsistency":"inconsistent","reclaimEstimate":"unknown"},)"
      R"("evidence":[{"code":"c","level":"problem","title":"t","detail":"d","amountBytes":-1}],"extra":true})"));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(decoded->totalCapacityBytes, -4);
  EXPECT_FALSE(decoded->systemSharedOrUnexplainedBytes.has_value());
  // The top-level consistency says consistent and the provenance says inconsistent; each is kept
  // as read, without being checked against the other.
  EXPECT_EQ(decoded->provenance.capacityConsistency, StorageAccountingConsistency::inconsistent);
  EXPECT_EQ(decoded->evidence.at(0).amountBytes, -1);
}

TEST(StorageAccountingJson, DecodingNamesWhatIsWrong) {
  // Valid provenance for the rows whose fault lies elsewhere, so that the expected key path can
  // have one cause.
  const std::string provenance =
      R"("provenance":{"enumerationCoverage":"complete","physicalAttribution":"unavailable",)"
      R"("capacityConsistency":"consistent","reclaimEstimate":"unknown"})";
  struct Case {
    std::string json;
    JsonDecodeErrorCode code;
    // Nested keys are joined with dots and array elements carry their index, as in
    // evidence[0].level.
    std::string keyPath;
  };
  const Case cases[] = {
      {R"({"scanScope":"volume","consistency":"consistent","completeness":"complete",)" + provenance +
           R"(,"evidence":[]})",
       JsonDecodeErrorCode::unknownRawValue, "scanScope"},
      {R"({"scanScope":"subtree","consistency":"consistent","completeness":"complete",)" + provenance +
           R"(,"evidence":[{"code":"c","level":"severe","title":"t","detail":"d"}]})",
       JsonDecodeErrorCode::unknownRawValue, "evidence[0].level"},
      {R"({"scanScope":"subtree","consistency":"consistent","completeness":"complete",)" + provenance + "}",
       JsonDecodeErrorCode::missingKey, "evidence"},
      {R"({"scanScope":"subtree","totalCapacityBytes":"1","consistency":"consistent","completeness":"complete",)" +
           provenance + R"(,"evidence":[]})",
       JsonDecodeErrorCode::wrongType, "totalCapacityBytes"},
      {R"({"scanScope":"subtree","consistency":"consistent","completeness":"complete","provenance":{},)"
       R"("evidence":[]})",
       JsonDecodeErrorCode::missingKey, "provenance.enumerationCoverage"},
  };
  for (const Case& c : cases) {
    auto decoded = StorageAccountingResult::fromJson(nlohmann::json::parse(c.json));
    ASSERT_FALSE(decoded.has_value()) << c.json;
    EXPECT_EQ(decoded.error().code, c.code) << c.json;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.json;
  }
  // No capacity figure is given either, yet the error is about scope: figures may be absent, while
  // scanCoverage needs its scope.
  auto input = StorageAccountingInput::fromJson(nlohmann::json::parse(R"({"scanCoverage":{"outcome":"complete"}})"));
  ASSERT_FALSE(input.has_value());
  EXPECT_EQ(input.error().keyPath, "scanCoverage.scope");
  auto facts = StorageAccountingScanCoverageFacts::fromJson(
      nlohmann::json::parse(R"({"scope":"whole_volume","outcome":"aborted"})"));
  ASSERT_FALSE(facts.has_value());
  EXPECT_EQ(facts.error().code, JsonDecodeErrorCode::unknownRawValue);
  // The closing brace is missing, so the text fails in parseJson with an error value. The cases
  // above need well-formed text, because json::parse throws on a syntax error.
  EXPECT_EQ(parseJson(R"({"scope": "whole_volume")").error().code, JsonDecodeErrorCode::invalidJson);
}

}  // namespace
}  // namespace quorrel
