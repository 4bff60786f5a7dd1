/*
 * Checks how a completeness report and the assessments inside it turn into JSON and back, and
 * which error a bad document yields. One valid assessment serves as the base: a test changes a
 * copy, sends it through text and hands it to fromJson, which yields either a value or an error
 * with a code, key path, rule code and rule message. Reports add their own version check and the
 * rules that bind several assessments together. The order of the checks matters, so some inputs
 * break two rules and expect the error that comes first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/cliprotocol/QuorrelCLICompletenessReport.h"
#include "core/coverage/CompletenessAssessmentSet.h"
#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using R = CompletenessReason;
using S = CompletenessState;
using Subject = CompletenessSubject;

// As the tool receives it: through text, where a non-negative integer reads back unsigned.
nlohmann::json completenessWire(const nlohmann::json& json) { return *parseJson(json.dump()); }

// Has to stay decodable, since the failure cases change a copy and expect only their own fault to
// show. The reasons are listed against their sorted order, and the extra key is one the decoder
// doesn't know; the sorting test relies on both.
nlohmann::json validAssessmentJson() {
  return completenessWire({{"schemaVersion", 1},
          {"rootIdentity", "device:16777232|root-inode:2"},
          {"scope", "whole_root"},
          {"scanGeneration", 3},
          {"publishedVersion", 7},
          {"subject", "tree_path_enumeration"},
          {"state", "partial"},
          {"reasons", {"unreadable", "scan_in_progress"}},
          {"unknownKey", true}});
}

TEST(QuorrelCLICompletenessReport, RoundTripsAReportBuiltFromAnAssessmentSetKeepingTheArrayOrder) {
  auto set = CompletenessAssessmentSet::make(
      testing::binding(), {testing::assessment(Subject::treePathEnumeration, S::partial, {R::unreadable}),
                           testing::assessment(Subject::analysisEligibility, S::complete, {})});
  ASSERT_TRUE(set);
  const auto report = QuorrelCLICompletenessReport::from(*set);
  EXPECT_EQ(QuorrelCLICompletenessReport::fromJson(report.toJson()), report);

  // The set sorts by subject; a report given in another order keeps it.
  auto reversed = report;
  std::swap(reversed.assessments[0], reversed.assessments[1]);
  EXPECT_EQ(QuorrelCLICompletenessReport::fromJson(reversed.toJson()), reversed);

  // An empty array is valid and equals a default-built report; no assessment is required.
  const auto empty = QuorrelCLICompletenessReport::fromJson(
      completenessWire({{"schemaVersion", 1}, {"assessments", nlohmann::json::array()}}));
  EXPECT_EQ(empty, QuorrelCLICompletenessReport{});
}

TEST(QuorrelCLICompletenessReport, AssessmentDecodingSortsTheReasonsAndIgnoresUnknownKeys) {
  const auto decoded = QuorrelCLICompletenessAssessment::fromJson(validAssessmentJson());
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->reasons, (std::vector<R>{R::scanInProgress, R::unreadable}));
  EXPECT_EQ(decoded->rootIdentity, "device:16777232|root-inode:2");
}

TEST(QuorrelCLICompletenessReport, AssessmentDecodeFailuresComeInReadingOrder) {
  // The patch is merged into the valid assessment. An empty keyPath goes with rules reported for
  // the assessment as a whole, such as a state that doesn't fit its reasons. An empty ruleCode
  // goes with failures of type, range, presence or unknown words, which code and key path tell
  // apart.
  struct Case {
    const char* name;
    nlohmann::json patch;
    JsonDecodeErrorCode code;
    std::string keyPath;
    std::string ruleCode;
  };
  // Two entries hold two faults each to pin the order: with version 2 and a repeated reason the
  // version is reported, and with a repeated reason and an empty identity the repeated reason is.
  // Swapping those checks in the decoder would still refuse the input, but with another error.
  const Case cases[] = {
      {"version 2", {{"schemaVersion", 2}}, JsonDecodeErrorCode::ruleViolation, "schemaVersion", "unsupported_schema_version"},
      {"version 0", {{"schemaVersion", 0}}, JsonDecodeErrorCode::ruleViolation, "schemaVersion", "unsupported_schema_version"},
      {"version before repeated reason",
       {{"schemaVersion", 2}, {"reasons", {"scan_aborted", "scan_aborted"}}},
       JsonDecodeErrorCode::ruleViolation, "schemaVersion", "unsupported_schema_version"},
      {"repeated reason before identity",
       {{"reasons", {"scan_aborted", "scan_aborted"}}, {"rootIdentity", ""}},
       JsonDecodeErrorCode::ruleViolation, "reasons", "duplicate_reasons"},
      {"empty identity", {{"rootIdentity", ""}}, JsonDecodeErrorCode::ruleViolation, "", "empty_root_identity"},
      {"path identity", {{"rootIdentity", "path:/home/ana"}}, JsonDecodeErrorCode::ruleViolation, "", "unsafe_root_identity"},
      {"slash", {{"rootIdentity", "device:1/2"}}, JsonDecodeErrorCode::ruleViolation, "", "unsafe_root_identity"},
      {"backslash", {{"rootIdentity", "device:1\\2"}}, JsonDecodeErrorCode::ruleViolation, "", "unsafe_root_identity"},
      {"complete with a reason", {{"state", "complete"}, {"reasons", {"unreadable"}}},
       JsonDecodeErrorCode::ruleViolation, "", "complete_assessment_has_reasons"},
      {"partial without a reason", {{"reasons", nlohmann::json::array()}},
       JsonDecodeErrorCode::ruleViolation, "", "qualified_assessment_needs_reason"},
      {"reason not for the subject", {{"reasons", {"watch_disabled"}}, {"state", "unavailable"}},
       JsonDecodeErrorCode::ruleViolation, "", "invalid_reason_subject"},
      {"unknown subject", {{"subject", "tree"}}, JsonDecodeErrorCode::unknownRawValue, "subject", ""},
      {"unknown reason", {{"reasons", {"nope"}}}, JsonDecodeErrorCode::unknownRawValue, "reasons[0]", ""},
      {"negative generation", {{"scanGeneration", -1}}, JsonDecodeErrorCode::valueOutOfRange, "scanGeneration", ""},
      {"fractional version", {{"publishedVersion", 7.5}}, JsonDecodeErrorCode::wrongType, "publishedVersion", ""},
      {"missing scope", {{"scope", nullptr}}, JsonDecodeErrorCode::missingKey, "scope", ""},
  };
  for (const Case& testCase : cases) {
    nlohmann::json json = validAssessmentJson();
    // A merge patch replaces an array whole instead of joining it, so a patched reasons list
    // doesn't keep the two base reasons.
    json.merge_patch(testCase.patch);
    if (testCase.patch.contains("scope")) {
      json.erase("scope");  // merge_patch drops a null, which is what "missing" needs
    }
    const auto decoded = QuorrelCLICompletenessAssessment::fromJson(completenessWire(json));
    ASSERT_FALSE(decoded) << testCase.name;
    EXPECT_EQ(decoded.error().code, testCase.code) << testCase.name << ": " << decoded.error().message();
    EXPECT_EQ(decoded.error().keyPath, testCase.keyPath) << testCase.name;
    EXPECT_EQ(decoded.error().ruleCode, testCase.ruleCode) << testCase.name;
  }

  nlohmann::json repeated = validAssessmentJson();
  repeated["reasons"] = {"scan_aborted", "scan_aborted"};
  EXPECT_EQ(QuorrelCLICompletenessAssessment::fromJson(completenessWire(repeated)).error().ruleMessage,
            "Completeness reasons must not contain duplicates.");
  // The repeated reasons are still in place, so the message changes only because the version is
  // checked first.
  repeated["schemaVersion"] = 3;
  EXPECT_EQ(QuorrelCLICompletenessAssessment::fromJson(completenessWire(repeated)).error().ruleMessage,
            "Unsupported completeness assessment schema version.");
}

TEST(QuorrelCLICompletenessReport, ReportDecodingChecksVersionFirstThenTheSetRules) {
  // Valid by itself: a complete state needs an empty reasons list. It has another subject than the
  // base, so the duplicate rule can't fire, and published version 8 against 7 is the one binding
  // difference left.
  const nlohmann::json otherVersion = [] {
    nlohmann::json json = validAssessmentJson();
    json["subject"] = "analysis_eligibility";
    json["state"] = "complete";
    json["reasons"] = nlohmann::json::array();
    json["publishedVersion"] = 8;
    return completenessWire(json);
  }();

  // Version 2 is refused before the invalid assessment inside is looked at.
  const auto unsupported = QuorrelCLICompletenessReport::fromJson({{"schemaVersion", 2}, {"assessments", {1}}});
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error().ruleMessage, "Unsupported completeness report schema version.");

  const auto mismatch =
      QuorrelCLICompletenessReport::fromJson(
      completenessWire({{"schemaVersion", 1}, {"assessments", {validAssessmentJson(), otherVersion}}}));
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().ruleCode, "binding_mismatch");

  // The same assessment twice has equal bindings, which leaves the repeated subject as the only
  // fault.
  const auto duplicate = QuorrelCLICompletenessReport::fromJson(
      completenessWire({{"schemaVersion", 1}, {"assessments", {validAssessmentJson(), validAssessmentJson()}}}));
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().ruleCode, "duplicate_subject");

  nlohmann::json badInside = validAssessmentJson();
  badInside["rootIdentity"] = "path:/x";
  const auto inner = QuorrelCLICompletenessReport::fromJson(completenessWire({{"schemaVersion", 1}, {"assessments", {badInside}}}));
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error().ruleCode, "unsafe_root_identity");
  // Decoded alone, this identity error has an empty key path; the report adds the place in the
  // array, so the caller can tell which assessment failed.
  EXPECT_EQ(inner.error().keyPath, "assessments[0]");
}

}  // namespace
}  // namespace quorrel
