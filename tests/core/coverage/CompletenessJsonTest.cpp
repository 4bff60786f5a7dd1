/*
 * Checks the JSON form of assessments, bindings and categories in both directions. Encoding is
 * compared as exact text, including key order. Decoding starts from a valid object that is then
 * damaged in one place, and the error must give the code, the path of the bad key and, for a
 * broken rule, the rule's own code and message.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/coverage/CompletenessAnalyticsCategory.h"
#include "core/coverage/CompletenessAssessment.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using testing::assessment;
using testing::binding;
using E = CompletenessAssessmentError;
using R = CompletenessReason;

// Reports a parse failure and then returns a null value, so the caller can go on without
// dereferencing an error.
nlohmann::json parsed(std::string_view text) {
  auto json = parseJson(text);
  EXPECT_TRUE(json.has_value()) << text;
  return json.value_or(nlohmann::json());
}

TEST(CompletenessJsonTest, AssessmentRoundTripsWithKeysInDeclarationOrder) {
  const auto original = assessment(CompletenessSubject::treePathEnumeration, CompletenessState::partial,
                                   {R::unreadable, R::mountBoundary});
  // ordered_json keeps keys in the order they were written. A plain nlohmann::json would sort
  // them, putting "reasons" before "scope"-like later keys, and the exact text below would no
  // longer match.
  const nlohmann::ordered_json json = original.toJson();
  EXPECT_EQ(jsonText(json),
            R"({"binding":{"rootIdentity":{"opaqueValue":"device:16777232|root-inode:2"},"scope":"whole_root",)"
            R"("scanGeneration":3,"publishedVersion":7},"subject":"tree_path_enumeration","state":"partial",)"
            R"("reasons":["mount_boundary","unreadable"]})");
  auto decoded = CompletenessAssessment::fromJson(json);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, original);

  const auto category = CompletenessAnalyticsCategory::of(original);
  EXPECT_EQ(jsonText(category.toJson()), R"({"state":"partial","reasonCategory":"boundary"})");
  // The category keeps no single reasons, so it round-trips to itself but cannot restore the
  // assessment.
  EXPECT_EQ(CompletenessAnalyticsCategory::fromJson(category.toJson()), category);
}

TEST(CompletenessJsonTest, DecodingMergesAndSortsRepeatedReasons) {
  nlohmann::json json =
      assessment(CompletenessSubject::treePathEnumeration, CompletenessState::partial, {R::unreadable}).toJson();
  // Three entries with one repeat decode to two reasons. Repeats are merged and not refused, and
  // the order in the input does not matter.
  json["reasons"] = {"unreadable", "scan_failed", "unreadable"};
  auto decoded = CompletenessAssessment::fromJson(json);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->reasons(), (std::vector<R>{R::scanFailed, R::unreadable}));
}

TEST(CompletenessJsonTest, MalformedValuesFailWithTypedErrors) {
  const nlohmann::json valid =
      assessment(CompletenessSubject::treePathEnumeration, CompletenessState::partial, {R::unreadable}).toJson();
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> damage;
    JsonDecodeErrorCode code;
    // Nested keys are joined with dots and array places are written as [0]. The path is empty when
    // the broken rule concerns the whole assessment, as for a complete state that still has
    // reasons.
    std::string keyPath;
    // Set when the decoder passes on a broken rule; without it, ruleCode and ruleMessage must be
    // empty.
    std::optional<E> rule;
  };
  // Decoding is strict. A null counts as a missing key, the text "7" is not converted to a number,
  // and "Whole_Root" does not match "whole_root". A negative generation has the right type but is
  // out of range.
  const Case cases[] = {
      {"empty identity", [](auto& j) { j["binding"]["rootIdentity"]["opaqueValue"] = ""; },
       JsonDecodeErrorCode::ruleViolation, "binding.rootIdentity.opaqueValue", E{E::EmptyRootIdentity{}}},
      {"path identity", [](auto& j) { j["binding"]["rootIdentity"]["opaqueValue"] = "path:/Users"; },
       JsonDecodeErrorCode::ruleViolation, "binding.rootIdentity.opaqueValue", E{E::UnsafeRootIdentity{}}},
      {"complete with reasons", [](auto& j) { j["state"] = "complete"; }, JsonDecodeErrorCode::ruleViolation, "",
       E{E::CompleteAssessmentHasReasons{}}},
      {"unknown reason", [](auto& j) { j["reasons"][0] = "unreadable_items"; }, JsonDecodeErrorCode::unknownRawValue,
       "reasons[0]", std::nullopt},
      {"unknown scope", [](auto& j) { j["binding"]["scope"] = "Whole_Root"; }, JsonDecodeErrorCode::unknownRawValue,
       "binding.scope", std::nullopt},
      {"missing subject", [](auto& j) { j.erase("subject"); }, JsonDecodeErrorCode::missingKey, "subject",
       std::nullopt},
      {"null state", [](auto& j) { j["state"] = nullptr; }, JsonDecodeErrorCode::missingKey, "state", std::nullopt},
      {"reasons not an array", [](auto& j) { j["reasons"] = "unreadable"; }, JsonDecodeErrorCode::wrongType,
       "reasons", std::nullopt},
      {"version as text", [](auto& j) { j["binding"]["publishedVersion"] = "7"; }, JsonDecodeErrorCode::wrongType,
       "binding.publishedVersion", std::nullopt},
      {"negative generation", [](auto& j) { j["binding"]["scanGeneration"] = -1; },
       JsonDecodeErrorCode::valueOutOfRange, "binding.scanGeneration", std::nullopt},
  };
  for (const Case& c : cases) {
    // Works on a fresh copy, so the damage of one case does not reach the next.
    nlohmann::json json = valid;
    c.damage(json);
    auto decoded = CompletenessAssessment::fromJson(json);
    ASSERT_FALSE(decoded.has_value()) << c.name;
    EXPECT_EQ(decoded.error().code, c.code) << c.name;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.name;
    EXPECT_EQ(decoded.error().ruleCode, c.rule ? c.rule->codeText() : "") << c.name;
    EXPECT_EQ(decoded.error().ruleMessage, c.rule ? c.rule->message() : "") << c.name;
    EXPECT_FALSE(decoded.error().message().empty());
  }
  EXPECT_EQ(CompletenessAssessment::fromJson(parsed("[]")).error().code, JsonDecodeErrorCode::wrongType);
  // Broken syntax is reported by parseJson itself, before a decoder sees a value.
  EXPECT_EQ(parseJson("{\"binding\":").error().code, JsonDecodeErrorCode::invalidJson);
}

// An extra key is skipped without an error, so a reader accepts bindings to which a writer has
// added fields.
TEST(CompletenessJsonTest, BindingIgnoresUnknownKeys) {
  nlohmann::json json = binding().toJson();
  json["addedLater"] = true;
  EXPECT_EQ(CompletenessBinding::fromJson(json), binding());
}

}  // namespace
}  // namespace quorrel
