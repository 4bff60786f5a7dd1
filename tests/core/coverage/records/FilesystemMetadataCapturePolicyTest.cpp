/*
 * Pins down how a limit on metadata capture is stored, compared and explained, and how the
 * coverage counts that embed it are stored. Policies are built by factory, turned to JSON and read
 * back. The lenient spots of the decoder are tested next to the strict ones, so that neither
 * spreads to the other. The last test nests a policy in a coverage value and sends both through
 * JSON together.
 */
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"

#include <gtest/gtest.h>

#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using CapturePolicy = FilesystemMetadataCapturePolicy;
using Disposition = FilesystemMetadataCaptureDisposition;

TEST(FilesystemMetadataCapturePolicyTest, JsonRoundTripsEveryCase) {
  for (const CapturePolicy policy : {CapturePolicy::bounded(250), CapturePolicy::disabled(), CapturePolicy::unbounded()}) {
    EXPECT_EQ(CapturePolicy::fromJson(policy.toJson()), policy);
  }
  // The limit is written for a bounded policy alone; a disabled one has just its type.
  EXPECT_EQ(jsonText(CapturePolicy::bounded(5).toJson()), R"({"maximumItems":5,"type":"bounded"})");
  EXPECT_EQ(jsonText(CapturePolicy::disabled().toJson()), R"({"type":"disabled"})");
}

TEST(FilesystemMetadataCapturePolicyTest, DecodingIsLenientOnlyWhereTheFormAllows) {
  // nlohmann reads a braced list of pairs that start with a string as an object, so this is
  // {"type":"bounded"}. The absent limit becomes 0, which lets nothing be captured, and not an
  // unlimited policy.
  EXPECT_EQ(CapturePolicy::fromJson({{"type", "bounded"}}), CapturePolicy::bounded(0));
  // With "unbounded" the limit is not looked at, so even text there passes. The same kind of value
  // under "bounded" is a wrongType error further down.
  EXPECT_EQ(CapturePolicy::fromJson({{"type", "unbounded"}, {"maximumItems", "ignored"}, {"extra", 1}}), CapturePolicy::unbounded());

  const auto unknown = CapturePolicy::fromJson({{"type", "sometimes"}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, JsonDecodeErrorCode::unknownRawValue);
  EXPECT_EQ(unknown.error().keyPath, "type");
  EXPECT_EQ(CapturePolicy::fromJson(nlohmann::json::object()).error().code, JsonDecodeErrorCode::missingKey);
  EXPECT_EQ(CapturePolicy::fromJson({{"type", 3}}).error().code, JsonDecodeErrorCode::wrongType);
  EXPECT_EQ(CapturePolicy::fromJson({{"type", "bounded"}, {"maximumItems", "ten"}}).error().code,
            JsonDecodeErrorCode::wrongType);
  // An empty array is the wrong type, whereas the empty object above merely lacks its "type" key.
  EXPECT_EQ(CapturePolicy::fromJson(nlohmann::json::array()).error().code, JsonDecodeErrorCode::wrongType);
}

TEST(FilesystemMetadataCapturePolicyTest, EqualityIgnoresTheLimitOutsideBounded) {
  // Direct initialisation can leave a stray limit, here 4, that the factory would not set.
  // Equality must look at the limit for bounded policies alone.
  EXPECT_EQ((CapturePolicy{CapturePolicy::Type::disabled, 4}), CapturePolicy::disabled());
  EXPECT_NE(CapturePolicy::bounded(1), CapturePolicy::bounded(2));
}

// A limit of zero or less can admit nothing, so its items count as over budget. With room left, as
// with bounded(10) or no limit, the budget cannot be the reason and the item counts as
// unavailable.
TEST(FilesystemMetadataCapturePolicyTest, UncapturedItemsAreCountedByWhyNothingWasCaptured) {
  EXPECT_EQ(CapturePolicy::disabled().uncapturedDisposition(), Disposition::policyDisabled);
  EXPECT_EQ(CapturePolicy::bounded(0).uncapturedDisposition(), Disposition::budgetExceeded);
  EXPECT_EQ(CapturePolicy::bounded(-3).uncapturedDisposition(), Disposition::budgetExceeded);
  EXPECT_EQ(CapturePolicy::bounded(10).uncapturedDisposition(), Disposition::unavailable);
  EXPECT_EQ(CapturePolicy::unbounded().uncapturedDisposition(), Disposition::unavailable);
}

TEST(FilesystemMetadataCapturePolicyTest, CoverageJsonCarriesTheSixFields) {
  // The 5 occurs once among the numbers, so finding it under the budget key shows that the last
  // count landed in the right field.
  const FilesystemMetadataCoverage coverage{CapturePolicy::bounded(3), 10, 3, 2, 0, 5};
  const nlohmann::json json = coverage.toJson();
  EXPECT_EQ(json.at("budgetExceededObservationCount"), 5);
  EXPECT_EQ(FilesystemMetadataCoverage::fromJson(json), coverage);
  EXPECT_TRUE(coverage.isTruncatedByBudget());

  // Erases from a copy. Unlike the policy's limit, an absent count is an error and does not fall
  // back to zero.
  nlohmann::json missing = json;
  missing.erase("observationCount");
  EXPECT_EQ(FilesystemMetadataCoverage::fromJson(missing).error().code, JsonDecodeErrorCode::missingKey);
}

}  // namespace
}  // namespace quorrel
