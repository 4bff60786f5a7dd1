#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"

#include <gtest/gtest.h>

#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Policy = FilesystemMetadataCapturePolicy;
using Disposition = FilesystemMetadataCaptureDisposition;

TEST(FilesystemMetadataCapturePolicyTest, JsonRoundTripsEveryCase) {
  for (const Policy policy : {Policy::bounded(250), Policy::disabled(), Policy::unbounded()}) {
    EXPECT_EQ(Policy::fromJson(policy.toJson()), policy);
  }
  EXPECT_EQ(jsonText(Policy::bounded(5).toJson()), R"({"maximumItems":5,"type":"bounded"})");
  EXPECT_EQ(jsonText(Policy::disabled().toJson()), R"({"type":"disabled"})");
}

TEST(FilesystemMetadataCapturePolicyTest, DecodingIsLenientOnlyWhereTheFormAllows) {
  EXPECT_EQ(Policy::fromJson({{"type", "bounded"}}), Policy::bounded(0));
  EXPECT_EQ(Policy::fromJson({{"type", "unbounded"}, {"maximumItems", "ignored"}, {"extra", 1}}), Policy::unbounded());

  const auto unknown = Policy::fromJson({{"type", "sometimes"}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, JsonDecodeErrorCode::unknownRawValue);
  EXPECT_EQ(unknown.error().keyPath, "type");
  EXPECT_EQ(Policy::fromJson(nlohmann::json::object()).error().code, JsonDecodeErrorCode::missingKey);
  EXPECT_EQ(Policy::fromJson({{"type", 3}}).error().code, JsonDecodeErrorCode::wrongType);
  EXPECT_EQ(Policy::fromJson({{"type", "bounded"}, {"maximumItems", "ten"}}).error().code,
            JsonDecodeErrorCode::wrongType);
  EXPECT_EQ(Policy::fromJson(nlohmann::json::array()).error().code, JsonDecodeErrorCode::wrongType);
}

TEST(FilesystemMetadataCapturePolicyTest, EqualityIgnoresTheLimitOutsideBounded) {
  EXPECT_EQ((Policy{Policy::Type::disabled, 4}), Policy::disabled());
  EXPECT_NE(Policy::bounded(1), Policy::bounded(2));
}

TEST(FilesystemMetadataCapturePolicyTest, UncapturedItemsAreCountedByWhyNothingWasCaptured) {
  EXPECT_EQ(Policy::disabled().uncapturedDisposition(), Disposition::policyDisabled);
  EXPECT_EQ(Policy::bounded(0).uncapturedDisposition(), Disposition::budgetExceeded);
  EXPECT_EQ(Policy::bounded(-3).uncapturedDisposition(), Disposition::budgetExceeded);
  EXPECT_EQ(Policy::bounded(10).uncapturedDisposition(), Disposition::unavailable);
  EXPECT_EQ(Policy::unbounded().uncapturedDisposition(), Disposition::unavailable);
}

TEST(FilesystemMetadataCapturePolicyTest, CoverageJsonCarriesTheSixFields) {
  const FilesystemMetadataCoverage coverage{Policy::bounded(3), 10, 3, 2, 0, 5};
  const nlohmann::json json = coverage.toJson();
  EXPECT_EQ(json.at("budgetExceededObservationCount"), 5);
  EXPECT_EQ(FilesystemMetadataCoverage::fromJson(json), coverage);
  EXPECT_TRUE(coverage.isTruncatedByBudget());

  nlohmann::json missing = json;
  missing.erase("observationCount");
  EXPECT_EQ(FilesystemMetadataCoverage::fromJson(missing).error().code, JsonDecodeErrorCode::missingKey);
}

}  // namespace
}  // namespace quorrel
