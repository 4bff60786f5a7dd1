/*
 * Checks the JSON text that CommandSchema::make returns against the code it describes. Each test
 * parses a fresh copy of that text; the first also reads the raw text, because parsing loses
 * spacing, key order and escapes. The others compare published lists with the live enumeration
 * names, feed the published examples to the query decoders, and compare the published status and
 * progress fields with the keys that toJson writes. A change to an enumeration, a decoder or a
 * status field therefore has to be matched in the schema.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/CommandSchema.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/records/InvestigationQueryValidationError.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecordState.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandError.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/ScanRootKind.h"
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"

namespace quorrel {
namespace {

using Json = nlohmann::json;
using SchemaStrings = std::vector<std::string>;

// Names come out in the stored order of RawValueNames<E>::names, and the comparison that uses them
// is order-sensitive.
template <typename E>
SchemaStrings liveNamesOf() {
  return {RawValueNames<E>::names.begin(), RawValueNames<E>::names.end()};
}

// Serves name lists held as plain arrays rather than enumerations, with N deduced from the
// argument. It builds owning strings so that both sides of a comparison have the same type.
template <std::size_t N>
SchemaStrings liveList(const std::array<std::string_view, N>& names) {
  return {names.begin(), names.end()};
}

// Keys of a JSON object in the order the text writes them.
std::vector<std::string> keysInTextOrder(const std::string& text, const std::vector<std::string>& keys) {
  std::vector<std::pair<std::size_t, std::string>> positions;
  // The quotes and colon keep a key from matching inside a longer key or as a plain string value:
  // a list element "success" has no colon after it and is passed over. An absent key gets npos.
  for (const auto& key : keys) positions.emplace_back(text.find('"' + key + "\":"), key);
  // Pairs compare by position first, so found keys take their text order and absent ones, at npos,
  // move to the end.
  std::ranges::sort(positions);
  std::vector<std::string> ordered;
  for (auto& [position, key] : positions) ordered.push_back(std::move(key));
  return ordered;
}

// The parsed object keeps its keys sorted whatever the text does, so the section list proves only
// which sections exist. Order and escaping have to be checked on the raw text.
TEST(CommandSchemaTest, IsOneLineOfSortedJsonWithEverySection) {
  const std::string text = CommandSchema::make();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const Json schema = Json::parse(text);
  const std::vector<std::string> topLevel{"analytics", "commands",  "completeness", "diagnostics", "diagnosticsExport",
                                          "duplicates", "envelope", "output",       "query",       "rescan",
                                          "safeMode",  "scanCoverage", "verbose",   "version",     "volumeRoots",
                                          "watchPerformance"};
  std::vector<std::string> keys;
  for (const auto& [key, value] : schema.items()) keys.push_back(key);
  EXPECT_EQ(keys, topLevel);
  // The thirteen characters are the brace, the eleven of the quoted key, and the colon, so a space
  // before the key would break the match.
  EXPECT_EQ(text.substr(0, 13), R"({"analytics":)");
  EXPECT_EQ(schema["version"], 2);
  EXPECT_EQ(schema["commands"].size(), 31u);
  EXPECT_EQ(schema["commands"].front(), "version");
  EXPECT_EQ(schema["commands"].back(), "analytics clear-local-history");

  const std::vector<std::string> exitKeys{"cancelled", "rejected", "scan_unavailable",
                                          "success",   "transport", "usage_or_validation"};
  // The slice ends at the first closing brace, which works because the exit code object is flat,
  // and it keeps the search away from the same words elsewhere in the text. If the section is
  // absent, substr receives npos and throws, which fails the test.
  const auto exitCodesAt = text.find(R"("exitCodes":)");
  EXPECT_EQ(keysInTextOrder(text.substr(exitCodesAt, text.find('}', exitCodesAt) - exitCodesAt), exitKeys), exitKeys);
  // Object comparison ignores key order, so this covers the key set and the numbers, while the
  // check above covers the order.
  EXPECT_EQ(schema["query"]["exitCodes"],
            (Json{{"success", 0}, {"usage_or_validation", 2}, {"scan_unavailable", 3}, {"rejected", 4}, {"transport", 5},
                  {"cancelled", 6}}));

  // Numbers stay numbers and false flags are written, not dropped.
  EXPECT_EQ(schema["volumeRoots"]["mismatchExitCode"], 3);
  EXPECT_EQ(schema["duplicates"]["defaultMinimumLogicalBytes"], 1048576);
  EXPECT_EQ(schema["volumeRoots"]["silentlyWidensDescendants"], false);
  EXPECT_EQ(schema["duplicates"]["uploadsPathsOrHashes"], false);
  EXPECT_EQ(schema["rescan"]["blockedBySafeMode"], false);

  // Slashes are escaped and inner quotes survive.
  EXPECT_NE(text.find(R"(tiebreak (D3\/D4). `id` (\"duplicate-NNNNNN\"))"), std::string::npos);
}

// Equality covers order as well as content, so an enumeration that gains, loses or reorders a name
// fails here until the schema follows. Lookups go through a const Json, whose operator[] needs the
// key to exist, so a list renamed in the schema has to be renamed in this table too.
TEST(CommandSchemaTest, EnumerationListsEqualTheLiveEnumerations) {
  const Json schema = Json::parse(CommandSchema::make());
  const Json& query = schema["query"];
  const std::vector<std::pair<Json, SchemaStrings>> cases{
      {schema["volumeRoots"]["acceptedKinds"], liveNamesOf<ScanRootKind>()},
      {schema["scanCoverage"]["outcomes"], liveNamesOf<ScanCoverageOutcome>()},
      {schema["scanCoverage"]["sources"], liveNamesOf<ScanCoverageSource>()},
      {schema["scanCoverage"]["accessScopes"], liveNamesOf<ScanAccessScope>()},
      {schema["completeness"]["states"], liveNamesOf<CompletenessState>()},
      {schema["completeness"]["subjects"], liveNamesOf<CompletenessSubject>()},
      {query["inputErrorCodes"], liveNamesOf<QuorrelCLIQueryCommandError::Code>()},
      {query["scopeTypes"], liveNamesOf<InvestigationScope::ScopeType>()},
      {query["filterOperations"], liveNamesOf<InvestigationFilter::Operation>()},
      {query["predicateTypes"], liveNamesOf<InvestigationPredicate::PredicateType>()},
      {query["sortFields"], liveNamesOf<InvestigationSortField>()},
      {query["sortDirections"], liveNamesOf<InvestigationSortDirection>()},
      {query["validationErrorCodes"], liveNamesOf<InvestigationQueryValidationError::Code>()},
      {query["executionErrorCodes"], liveNamesOf<InvestigationQueryExecutionError::Code>()},
      {query["responseCodes"], liveList(QuorrelCLIInvestigationQueryContract::responseCodes)},
      {query["textFields"], liveNamesOf<InvestigationTextField>()},
      {query["textMatches"], liveNamesOf<InvestigationTextMatch>()},
      {query["nodeKinds"], liveNamesOf<NodeKind>()},
      {schema["volumeRoots"]["watchStates"], liveNamesOf<QuorrelCLIWatchState>()},
      {schema["analytics"]["inspectStates"], liveNamesOf<QuorrelCLIAnalyticsRecordState>()},
      {schema["safeMode"]["operations"], liveList(QuorrelCLISafeModeContract::operations)},
  };
  // The conversion throws if a published entry is not a list of strings, which also fails the
  // test.
  for (const auto& [published, live] : cases) EXPECT_EQ(published.get<SchemaStrings>(), live);
  EXPECT_EQ(query["requestCommand"], QuorrelCLIInvestigationQueryContract::requestCommand);
  EXPECT_EQ(schema["safeMode"]["rejectionCode"], QuorrelCLISafeModeContract::rejectionCode);
}

TEST(CommandSchemaTest, ExampleQueryIsAValidQueryDocument) {
  const Json schema = Json::parse(CommandSchema::make());
  const auto example = InvestigationQuery::fromJson(schema["query"]["exampleQuery"]);
  // ASSERT rather than EXPECT, because the lines below dereference the optional; the same holds
  // for include.
  ASSERT_TRUE(example.has_value());
  EXPECT_TRUE(example->validationErrors().empty());
  EXPECT_EQ(example->maximumResults, 100);
  ASSERT_TRUE(example->include.has_value());
  EXPECT_EQ(example->include->operation(), InvestigationFilter::Operation::all);
}

// Sorts a copy, so the schema's own order stays intact. Duplicates are kept, so a name listed
// twice will not equal a list of object keys.
SchemaStrings sortedList(const Json& list) {
  auto strings = list.get<SchemaStrings>();
  std::ranges::sort(strings);
  return strings;
}

// The auto parameter makes this a template that accepts any object type with items(). The explicit
// sort removes any dependence on that type's own key order and makes the result comparable with
// sortedList.
std::vector<std::string> keysOf(const auto& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  std::ranges::sort(keys);
  return keys;
}

// A script builds its query from the schema alone: every predicate's parameters are the keys the
// decoder reads, each example decodes and validates, and each filter operation names the field
// that holds its operands.
TEST(CommandSchemaTest, TheQueryVocabularyIsWhatTheQueryDecoderReads) {
  const Json schema = Json::parse(CommandSchema::make());
  const Json& query = schema["query"];
  // Both sides are sorted, so this asks for the same names in any order: no field without a
  // description and no description without a field.
  EXPECT_EQ(keysOf(query["queryFieldSemantics"]), sortedList(query["queryFields"]));
  EXPECT_EQ(keysOf(query["scopeFields"]), sortedList(query["scopeTypes"]));
  for (const auto& type : query["predicateTypes"].get<SchemaStrings>()) {
    const Json& example = query["predicateExamples"][type];
    // Works on a copy, because erase changes it while the full example is still needed for
    // decoding. Once the type key is gone, the keys left are the predicate's parameters.
    Json parameters = example;
    parameters.erase(query["predicateTypeField"].get<std::string>());
    EXPECT_EQ(keysOf(parameters), keysOf(query["predicateParameters"][type])) << type;
    const auto decoded = InvestigationPredicate::fromJson(example);
    ASSERT_TRUE(decoded) << type;
    EXPECT_EQ(rawValue(decoded->type()), type);
    // The braces form an object because each inner pair starts with a string, including the one
    // read from the schema. This places the bare predicate where a query expects a filter.
    const Json document{{"include", {{query["filterOperationField"], "predicate"}, {"predicate", example}}}};
    const auto parsed = InvestigationQuery::fromJson(document);
    ASSERT_TRUE(parsed) << type;
    EXPECT_TRUE(parsed->validationErrors().empty()) << type;
  }
  // A single size predicate wrapped as a filter supplies the operand for every operation below.
  const Json leaf{{"op", "predicate"}, {"predicate", query["predicateExamples"]["size"]}};
  for (const auto& operation : query["filterOperations"].get<SchemaStrings>()) {
    const std::string described = query["filterFields"][operation];
    // The operand's field name is the text before the first colon, so a description beginning
    // "filters:" yields "filters". With no colon, find returns npos and the whole text is taken.
    const std::string field = described.substr(0, described.find(':'));
    // The operand's shape follows the field: "predicate" takes the bare predicate, "filters" takes
    // a list holding one filter, and another name takes a single filter object.
    const Json operand = field == "predicate" ? leaf["predicate"] : field == "filters" ? Json::array({leaf}) : leaf;
    const auto filter = InvestigationFilter::fromJson({{"op", operation}, {field, operand}}, 32);
    ASSERT_TRUE(filter) << operation;
    EXPECT_EQ(rawValue(filter->operation()), operation);
  }
}

// The status fields a script polls are every key a status and its progress can carry.
TEST(CommandSchemaTest, TheStatusVocabularyNamesEveryFieldAStatusWrites) {
  // Copied by value, because the subscript refers into a parsed temporary that is destroyed at the
  // end of this statement.
  const Json roots = Json::parse(CommandSchema::make())["volumeRoots"];
  // Fields are filled so that toJson writes their keys; only keys are compared, so the values are
  // arbitrary. A new optional field has to be filled here too, or its key will be missing from the
  // comparison.
  ScanProgress progress;
  progress.expectedSystemUnreadableCount = 0;
  progress.otherUnreadableCount = 0;
  QuorrelCLIVolumeStatus status;
  status.rootKind = ScanRootKind::directory;
  status.watchState = QuorrelCLIWatchState::snapshot;
  status.watchRiskCategory = QuorrelCLIWatchRiskCategory::folder;
  status.watchDegradationContract = status.scanState = status.initialScanState = status.scanActivity = "x";
  status.tier = status.lifecycleStatus = status.statusReason = "x";
  status.recoveryTriggers = status.lastRecoveryTriggers = std::vector<std::string>{};
  status.publishedVersion = 1;
  status.progress = progress;
  status.coverage.emplace();
  status.completeness.emplace();
  status.watchPerformance.emplace();
  status.performanceDiagnostics.emplace();
  status.developerDiagnostics.emplace();
  EXPECT_EQ(sortedList(roots["statusFields"]), keysOf(status.toJson()));
  // The equality above would still hold if a field vanished from both the schema and the status,
  // so the count is pinned separately.
  EXPECT_EQ(roots["statusFields"].size(), 25u);
  EXPECT_EQ(sortedList(roots["progressFields"]), keysOf(progress.toJson()));
}

}  // namespace
}  // namespace quorrel
