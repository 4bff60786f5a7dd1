/*
 * Checks the JSON form of the snapshot against a fixture, then derives broken documents from that
 * fixture key by key. Because the loop takes its keys from the fixture, a field added there is
 * covered without a new case.
 */
#include <gtest/gtest.h>

#include "core/TestDataFile.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

const WatchPerformanceSnapshot kFixture{60, 1.5, 2.5, 42, 1234, 980};

TEST(WatchPerformanceSnapshot, RoundTripsThroughItsFixtureInFieldOrder) {
  const std::string text = testDataText("cliprotocol/watch-performance-snapshot.json");
  const auto json = parseJson(text);
  ASSERT_TRUE(json);
  EXPECT_EQ(WatchPerformanceSnapshot::fromJson(*json), kFixture);
  EXPECT_EQ(jsonText(kFixture.toJson(), 2) + "\n", text);
}

TEST(WatchPerformanceSnapshot, EachOfTheSixKeysIsRequiredWithItsType) {
  const auto fixture = parseJson(testDataText("cliprotocol/watch-performance-snapshot.json"));
  ASSERT_TRUE(fixture);
  for (const auto& [key, value] : fixture->items()) {
    nlohmann::json missing = *fixture;
    missing.erase(key);
    const auto withoutKey = WatchPerformanceSnapshot::fromJson(missing);
    ASSERT_FALSE(withoutKey) << key;
    EXPECT_EQ(withoutKey.error().code, JsonDecodeErrorCode::missingKey) << key;

    nlohmann::json mistyped = *fixture;
    // The wrong value depends on the field: an integer field must refuse 1.5, but a fractional
    // field would accept it, so that one gets a string.
    mistyped[key] = value.is_number_integer() ? nlohmann::json(1.5) : nlohmann::json("1");
    const auto wrongType = WatchPerformanceSnapshot::fromJson(mistyped);
    ASSERT_FALSE(wrongType) << key;
    EXPECT_EQ(wrongType.error().code, JsonDecodeErrorCode::wrongType) << key;
    EXPECT_EQ(wrongType.error().keyPath, key);
  }
  nlohmann::json extra = *fixture;
  // Unknown keys are ignored, so a document with additional fields still decodes to the same
  // record.
  extra["unknown"] = true;
  EXPECT_EQ(WatchPerformanceSnapshot::fromJson(extra), kFixture);
}

}  // namespace
}  // namespace quorrel
