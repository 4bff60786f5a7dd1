/*
 * Checks the analytics schema by running tables of sample inputs through its lookups and
 * validators and comparing the verdicts. Most checks go row by row with EXPECT macros, so one
 * failing row is reported and the rows after it still run. Where a looked-up pointer is about to
 * be dereferenced inside a test body, an ASSERT stops that test first. The tests share no mutable
 * state and can run in any order; what they have in common is a small lookup that fetches a
 * context rule's domain by name.
 */
#include "Quorrel/analytics/AnalyticsSchema.h"

#include <gtest/gtest.h>

#include <string>

namespace quorrel {
namespace {

using AnalyticsSchema::Domain;
using DomainKind = Domain::Kind;
using nlohmann::json;

// Searches the context rules in order and compares names exactly. The result points into the table
// that contextRules() hands out, so nothing is copied and the caller owns nothing. An unknown name
// gives null. The domain cases below dereference the result inside their initializers, so a name
// used there has to exist in the table.
const Domain* contextDomain(std::string_view name) {
  for (const auto& rule : AnalyticsSchema::contextRules()) {
    if (rule.name == name) {
      return &rule.domain;
    }
  }
  return nullptr;
}

TEST(AnalyticsSchemaTest, TablesHaveTheirShape) {
  // These sizes are pinned on purpose: adding or removing a rule, an event or a fragment fails
  // here until the number is changed too.
  EXPECT_EQ(AnalyticsSchema::signalRules().size(), 5u);
  EXPECT_EQ(AnalyticsSchema::contextRules().size(), 20u);
  EXPECT_EQ(AnalyticsSchema::eventDefinitions().size(), 12u);
  EXPECT_EQ(AnalyticsSchema::prohibitedFieldFragments().size(), 18u);
  const Domain* channel = contextDomain("Quorrel.Context.releaseChannel");
  ASSERT_NE(channel, nullptr);
  // Vector equality compares element by element, so the order of the allowed values matters as
  // well as their content.
  EXPECT_EQ(channel->allowedValues, (std::vector<std::string>{"appStore", "development", "direct", "test"}));
  EXPECT_NE(AnalyticsSchema::definition("Quorrel.Scan.started"), nullptr);
  // The lookup neither folds case nor trims: a lower-case q or one trailing space is enough to get
  // null.
  EXPECT_EQ(AnalyticsSchema::definition("quorrel.scan.started"), nullptr);
  EXPECT_EQ(AnalyticsSchema::definition("Quorrel.Scan.started "), nullptr);
}

TEST(AnalyticsSchemaTest, DomainsAcceptExactlyTheirValues) {
  // One character past the longest version accepted here. The full string of 33 is refused, while
  // substr(1) drops one character and leaves 32, which passes.
  const std::string clusters33(33, '1');
  // The JSON type of a value counts, not just its look. For schemaVersion, 1 and 1.0 pass, but "1"
  // and true do not. The boolean domain refuses 0 and 1 in turn. Among the timestamp buckets, 0,
  // 1800 and -900 are multiples of 900 and pass, while 1799 is not and fails. 18446744073709551615
  // is 2^64 - 1, beyond a signed 64-bit integer, and is refused as a nonnegative integer. A UUID
  // may be all upper or all lower case, but not a mixture.
  const struct {
    Domain domain;
    json value;
    bool valid;
  } cases[] = {
      {*contextDomain("Quorrel.Context.schemaVersion"), 1, true},
      {*contextDomain("Quorrel.Context.schemaVersion"), 1.0, true},
      {*contextDomain("Quorrel.Context.schemaVersion"), 2, false},
      {*contextDomain("Quorrel.Context.schemaVersion"), "1", false},
      {*contextDomain("Quorrel.Context.schemaVersion"), true, false},
      {Domain::of(DomainKind::version), "development", true},
      {Domain::of(DomainKind::version), "1", true},
      {Domain::of(DomainKind::version), "1.2.3.4", true},
      {Domain::of(DomainKind::version), "2.0.0-beta.1", true},
      {Domain::of(DomainKind::version), "3.1+45", true},
      {Domain::of(DomainKind::version), "\u0663.\u0967", true},  // Arabic-Indic and Devanagari digits
      {Domain::of(DomainKind::version), "", false},
      {Domain::of(DomainKind::version), "1.2.3.4.5", false},
      {Domain::of(DomainKind::version), "1.2b", false},
      {Domain::of(DomainKind::version), "1.", false},
      {Domain::of(DomainKind::version), "1-", false},
      {Domain::of(DomainKind::version), clusters33, false},
      {Domain::of(DomainKind::version), clusters33.substr(1), true},
      {Domain::of(DomainKind::build), "development", true},
      {Domain::of(DomainKind::build), "0042", true},
      {Domain::of(DomainKind::build), "\u2167", true},  // Roman numeral eight: a number, not a digit
      {Domain::of(DomainKind::build), "", false},
      {Domain::of(DomainKind::build), "12a", false},
      {Domain::of(DomainKind::build), 12, false},
      {Domain::of(DomainKind::systemVersion), "Linux 6", true},
      {Domain::of(DomainKind::systemVersion), "Linux 6.1", true},
      {Domain::of(DomainKind::systemVersion), "Linux 6.1.0", true},
      {Domain::of(DomainKind::systemVersion), "Linux 100.255.999", true},
      {Domain::of(DomainKind::systemVersion), "Linux 1000", false},
      {Domain::of(DomainKind::systemVersion), "Linux 6.1.0.1", false},
      {Domain::of(DomainKind::systemVersion), "Linux  6", false},
      {Domain::of(DomainKind::systemVersion), "linux 6", false},
      {Domain::of(DomainKind::systemVersion), "macOS 14", false},
      {Domain::of(DomainKind::uuid), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
      {Domain::of(DomainKind::uuid), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
      {Domain::of(DomainKind::uuid), "e621e1f8-C36C-495A-93FC-0C247A3E6E5F", false},
      {Domain::of(DomainKind::uuid), "E621E1F8C36C495A93FC0C247A3E6E5F", false},
      {Domain::of(DomainKind::uuid), "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false},
      {Domain::of(DomainKind::sha256), std::string(64, 'a'), true},
      {Domain::of(DomainKind::sha256), std::string(64, 'A'), false},
      {Domain::of(DomainKind::sha256), std::string(63, 'a'), false},
      {Domain::of(DomainKind::sha256), std::string(65, 'a'), false},
      {Domain::of(DomainKind::timestampBucket), 0, true},
      {Domain::of(DomainKind::timestampBucket), 1800, true},
      {Domain::of(DomainKind::timestampBucket), -900, true},
      {Domain::of(DomainKind::timestampBucket), 1799, false},
      {Domain::of(DomainKind::nonnegativeInteger), 0, true},
      {Domain::of(DomainKind::nonnegativeInteger), -1, false},
      {Domain::of(DomainKind::nonnegativeInteger), true, false},
      {Domain::of(DomainKind::nonnegativeInteger), 2.5, false},
      {Domain::of(DomainKind::nonnegativeInteger), 18446744073709551615u, false},
      {Domain::of(DomainKind::positiveInteger), 0, false},
      {Domain::of(DomainKind::positiveInteger), 1, true},
      {Domain::of(DomainKind::positiveInteger), true, false},
      {Domain::of(DomainKind::positiveInteger), 2.5, false},
      {Domain::of(DomainKind::boolean), true, true},
      {Domain::of(DomainKind::boolean), false, true},
      {Domain::of(DomainKind::boolean), 0, false},
      {Domain::of(DomainKind::boolean), 1, false},
      {Domain::of(DomainKind::boolean), "true", false},
      {Domain::of(DomainKind::object), json::object(), true},
      {Domain::of(DomainKind::object), json::array(), false},
      {Domain::of(DomainKind::eventType), "Quorrel.CLI.used", true},
      {Domain::of(DomainKind::eventType), "Quorrel.CLI.Used", false},
      {*contextDomain("TelemetryDeck.Device.operatingSystem"), "Linux", true},
      {*contextDomain("TelemetryDeck.Device.operatingSystem"), "macOS", false},
      {*contextDomain("Quorrel.Context.architecture"), "arm64", true},
      {*contextDomain("Quorrel.Context.architecture"), "aarch64", false},
  };
  for (const auto& testCase : cases) {
    // Many rows share a value or a domain, so the message prints both to identify the failing row.
    // The kind is cast to int to make it printable.
    EXPECT_EQ(AnalyticsSchema::isValid(&testCase.value, testCase.domain), testCase.valid)
        << testCase.value.dump() << " as domain " << static_cast<int>(testCase.domain.kind);
  }
  // A null pointer means that there is no value at all, which is different from a JSON value of
  // the wrong type. It is refused too.
  EXPECT_FALSE(AnalyticsSchema::isValid(nullptr, Domain::of(DomainKind::object)));
}

TEST(AnalyticsSchemaTest, OnlyTheOptOutSettingAndConsistentActionOutcomesPass) {
  // The properties are addressed by position below: index 0 holds the setting's name and index 1
  // its value. Reordering them in the definition breaks these checks.
  const auto* settings = AnalyticsSchema::definition("Quorrel.Settings.changed");
  ASSERT_NE(settings, nullptr);
  // isValid() takes a pointer, so the samples are named variables whose address can be taken.
  const json optOut = "analyticsEnabled";
  const json refreshRate = "refreshRate";
  const json enabled = "enabled";
  EXPECT_TRUE(AnalyticsSchema::isValid(&optOut, settings->properties[0].domain));
  EXPECT_FALSE(AnalyticsSchema::isValid(&refreshRate, settings->properties[0].domain));
  EXPECT_FALSE(AnalyticsSchema::isValid(&enabled, settings->properties[1].domain));

  // Outcome and error category are judged as a pair. "failed" needs a real category, so "none"
  // makes it inconsistent, while "succeeded" goes with "none". "cancelled" with "unknown" is
  // refused.
  const struct {
    const char* outcome;
    const char* error;
    bool consistent;
  } cases[] = {
      {"failed", "none", false},
      {"failed", "permissionDenied", true},
      {"succeeded", "none", true},
      {"cancelled", "unknown", false},
  };
  for (const auto& testCase : cases) {
    const json payload{{"Quorrel.Action.outcome", testCase.outcome}, {"Quorrel.Action.errorCategory", testCase.error}};
    EXPECT_EQ(AnalyticsSchema::isConsistentActionOutcome(payload), testCase.consistent)
        << testCase.outcome << " " << testCase.error;
  }
  // A payload without the category is inconsistent even when the outcome is a success, and so is
  // one whose category is a number instead of a string.
  EXPECT_FALSE(AnalyticsSchema::isConsistentActionOutcome(json{{"Quorrel.Action.outcome", "succeeded"}}));
  EXPECT_FALSE(AnalyticsSchema::isConsistentActionOutcome(
      json{{"Quorrel.Action.outcome", "succeeded"}, {"Quorrel.Action.errorCategory", 0}}));
}

TEST(AnalyticsSchemaTest, KeysAreJudgedByTheirLettersInLowerCase) {
  // The second column is the fragment found, not the whole reduced key. "homeURL" becomes
  // "homeurl", which contains "url". "Quorrel.Scan.file_size" becomes "quorrelscanfilesize", where
  // dropping the underscore joins the two halves of "filesize".
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"Quorrel.Scan.file_size", "filesize"},
      {"Path", "path"},
      {"File-Name", "filename"},
      {"userName", "username"},
      {"homeURL", "url"},
      {"u\u00b7r\u00b7l", "url"},            // a middle dot is no letter
      {"fil\u00e9name", std::nullopt},        // an accented letter parts the fragment
      {"Quorrel.Scan.fileCountBucket", std::nullopt},
      {"Quorrel.Context.macOSMajorVersion", std::nullopt},
  };
  for (const auto& [key, fragment] : cases) {
    EXPECT_EQ(AnalyticsSchema::prohibitedKeyFragment(key), fragment) << key;
  }
}

TEST(AnalyticsSchemaTest, TextsMayNotLookLikeLocationsOrRunLong) {
  // The violation texts are compared word for word, so rewording them in the schema means changing
  // them here.
  const std::string location = "filesystem location or URI";
  const std::string unbounded = "unbounded string";
  // 128 user-perceived characters, each an "e" with a combining acute accent (3 bytes).
  std::string accented;
  // The result is 384 bytes and 256 code points long, yet it has to pass. A limit of 128 counted
  // in bytes or code points would refuse it. Adding one plain "e" makes 129 characters and crosses
  // the limit.
  for (int index = 0; index < 128; ++index) {
    accented += "e\u0301";
  }
  // Schemes are recognised in any mix of case shown here, and a drive letter with a backslash
  // counts as a location. "Users/Shared" passes because a slash inside a text is not enough.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/etc", location},
      {"FILE:///x", location},
      {"Https://example.org", location},
      {"~/Users/x", location},
      {"C:\\Users\\x", location},
      {"Users/Shared", std::nullopt},
      {std::string(128, 'x'), std::nullopt},
      {std::string(129, 'x'), unbounded},
      {accented, std::nullopt},
      {accented + "e", unbounded},
      {"Quorrel.Scan.started", std::nullopt},
  };
  for (const auto& [text, violation] : cases) {
    const auto found = AnalyticsSchema::prohibitedTextViolation(text);
    // The found text is copied into an optional string so that both sides of the comparison have
    // the same type.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, violation) << text;
  }
}

}  // namespace
}  // namespace quorrel
