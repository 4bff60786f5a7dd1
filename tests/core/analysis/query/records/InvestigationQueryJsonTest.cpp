/*
 * Checks the JSON form of queries, results and errors in both directions. Documents that must
 * decode go through `decoded`, which also reports why one did not; the refusal tests call the
 * decoders directly and compare the error code and the key path. Decoding judges only the format:
 * a query with an unsupported schema version or a negative limit still decodes here, and
 * `validationErrors` is a separate step on the finished query.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/records/InvestigationQueryResult.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Predicate = InvestigationPredicate;

// The streamed message is evaluated only when the expectation fails, so `error()` is not called on
// a query that decoded. After a failure the test carries on with a default query.
InvestigationQuery decoded(const std::string& text) {
  auto query = InvestigationQuery::fromJsonText(text);
  EXPECT_TRUE(query) << text << ": " << query.error().message();
  return query.value_or(InvestigationQuery{});
}

TEST(InvestigationQueryJson, AnEmptyDocumentIsTheDefaultQuery) {
  const InvestigationQuery query = decoded("{}");
  EXPECT_EQ(query, InvestigationQuery{});
  // Comparing parsed JSON makes key order and spacing irrelevant. The exact match also shows that
  // the absent filters are left out and not written as null.
  EXPECT_EQ(query.toJson(), nlohmann::json::parse(R"({
      "schemaVersion": 1, "scope": {"type": "wholeScan"}, "maximumResults": 1000,
      "sort": [{"field": "sizeBytes", "direction": "descending"}]})"));
  EXPECT_TRUE(query.validationErrors().empty());
}

TEST(InvestigationQueryJson, AbsentAndNullKeysTakeTheirDefaultsAndAreWrittenBack) {
  // An empty sort list is a value of its own: it must stay empty and not turn into the default
  // order by size. A null filter, by contrast, equals an absent one, and the path that a whole
  // scan has no use for is ignored.
  const InvestigationQuery query = decoded(R"({
      "sort": [], "include": null, "scope": {"type": "wholeScan", "path": "/ignored"},
      "exclude": {"op": "predicate", "predicate": {"type": "text", "field": "name", "match": "contains", "value": "x"}}})");
  EXPECT_TRUE(query.sort.empty());
  EXPECT_FALSE(query.include);
  EXPECT_EQ(query.scope, InvestigationScope{InvestigationScope::WholeScan{}});
  const nlohmann::json encoded = query.toJson();
  EXPECT_EQ(encoded["sort"], nlohmann::json::array());
  // The ignored path must not come back when the scope is written.
  EXPECT_EQ(encoded["scope"], nlohmann::json::parse(R"({"type": "wholeScan"})"));
  // The document left this key out, so the written form shows the default filled in.
  EXPECT_EQ(encoded["exclude"]["predicate"]["caseSensitive"], false);
  EXPECT_FALSE(encoded.contains("include"));

  // A size range without bounds decodes, and its unset bounds are left out when it is written
  // again.
  const InvestigationQuery unbounded = decoded(R"({"include": {"op": "predicate", "predicate": {"type": "size"}}})");
  EXPECT_EQ(unbounded.include, InvestigationFilter::matching({Predicate::Size{}}));
  EXPECT_EQ(unbounded.toJson()["include"]["predicate"], nlohmann::json::parse(R"({"type": "size"})"));
}

TEST(InvestigationQueryJson, EveryTypeSurvivesARoundTrip) {
  InvestigationQuery query;
  // This version and the negative limit below are values that validation refuses. They are used on
  // purpose, since encoding and decoding must keep them unchanged.
  query.schemaVersion = 7;
  query.maximumResults = -3;
  // The lone byte E9 is not valid UTF-8, yet paths must return byte for byte. The repeated "/a"
  // shows that decoding neither removes duplicates nor reorders the list.
  query.scope = {InvestigationScope::CurrentVisualizationSelection{{"/a", "/b/caf\xE9", "/a"}}};
  query.include = InvestigationFilter::all({
      InvestigationFilter::matching(
          {Predicate::Text{InvestigationTextField::path, InvestigationTextMatch::endsWith, "Caf\xC3\xA9", true}}),
      InvestigationFilter::any(
          {InvestigationFilter::matching({Predicate::NodeKinds{{NodeKind::symlink, NodeKind::file}}}),
           InvestigationFilter::matching({Predicate::FileExtensions{{".JPG", "tar.gz"}}})}),
      InvestigationFilter::negating(InvestigationFilter::matching({Predicate::Size{std::nullopt, 4096}})),
  });
  query.exclude = InvestigationFilter::any({
      InvestigationFilter::matching({Predicate::ModifiedDate{-86400.5, std::nullopt}}),
      InvestigationFilter::matching({Predicate::ModifiedAge{0.0, 1e9}}),
  });
  query.sort = {{InvestigationSortField::modifiedAt, InvestigationSortDirection::ascending},
                {InvestigationSortField::name, InvestigationSortDirection::descending}};
  const std::string text = jsonText(query.toJson());
  // The query takes two routes back: through text, which exercises writing and parsing, and
  // directly from the JSON value, which leaves only the record's own decoding.
  EXPECT_EQ(decoded(text), query);
  EXPECT_EQ(InvestigationQuery::fromJson(query.toJson()), query);

  InvestigationQuery subtree;
  // The bytes FF and FE never occur in UTF-8, so this scope path depends entirely on the handling
  // of raw bytes.
  subtree.scope = {InvestigationScope::CurrentSubtree{"/scan/\xFF\xFE"}};
  EXPECT_EQ(decoded(jsonText(subtree.toJson())), subtree);
}

TEST(InvestigationQueryJson, OrderMattersForEquality) {
  // Builds a node kind filter from a list in exactly the given order, so the comparisons below
  // differ in one respect at a time.
  const auto kinds = [](std::vector<NodeKind> list) {
    return InvestigationFilter::matching({Predicate::NodeKinds{list}});
  };
  EXPECT_NE(InvestigationFilter::all({kinds({NodeKind::file}), kinds({NodeKind::symlink})}),
            InvestigationFilter::all({kinds({NodeKind::symlink}), kinds({NodeKind::file})}));
  EXPECT_NE(kinds({NodeKind::file, NodeKind::symlink}), kinds({NodeKind::symlink, NodeKind::file}));
  // With a single child both groups would accept the same nodes, but equality compares structure
  // and not meaning.
  EXPECT_NE(InvestigationFilter::all({kinds({NodeKind::file})}), InvestigationFilter::any({kinds({NodeKind::file})}));
  EXPECT_EQ(InvestigationFilter::negating(kinds({NodeKind::file})),
            InvestigationFilter::negating(kinds({NodeKind::file})));
}

TEST(InvestigationQueryJson, RefusesWholeDocumentsThatBreakTheFormat) {
  // `keyPath` is the dotted path to the offending key, with list positions in brackets, and is
  // empty when the document itself is at fault.
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // Three hundred nested arrays are well-formed JSON, so only a depth limit can refuse them.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // Whole values such as 10.0 and 1e3 are still the wrong type, because an integer must be written
  // without a fraction or exponent. 9223372036854775808 is one more than the largest signed 64-bit
  // integer, and 1e999 exceeds the range of a double, so both are out of range. A null "op" counts
  // as missing. An unknown node kind is a rule violation, unlike the other unknown words, and its
  // path names the list entry.
  for (const Case& c : {
           Case{"{", JsonDecodeErrorCode::invalidJson, ""},
           Case{"[]", JsonDecodeErrorCode::wrongType, ""},
           Case{R"({"schemaVersion": "1"})", JsonDecodeErrorCode::wrongType, "schemaVersion"},
           Case{R"({"maximumResults": 10.0})", JsonDecodeErrorCode::wrongType, "maximumResults"},
           Case{R"({"maximumResults": 1e3})", JsonDecodeErrorCode::wrongType, "maximumResults"},
           Case{R"({"maximumResults": 123456789012345678901234567890})", JsonDecodeErrorCode::valueOutOfRange,
                "maximumResults"},
           Case{R"({"maximumResults": 9223372036854775808})", JsonDecodeErrorCode::valueOutOfRange, "maximumResults"},
           Case{R"({"include": {"op": "predicate", "predicate": {"type": "size", "minBytes": 1.5}}})",
                JsonDecodeErrorCode::wrongType, "include.predicate.minBytes"},
           Case{R"({"include": {"op": "predicate", "predicate": {"type": "modifiedAge", "maxSeconds": 1e999}}})",
                JsonDecodeErrorCode::valueOutOfRange, "include.predicate.maxSeconds"},
           Case{R"({"maximumResults": 5, "maximumResults": 6})", JsonDecodeErrorCode::duplicateKey, "maximumResults"},
           Case{R"({"include": {"op": "any", "op": "all", "filters": []}})", JsonDecodeErrorCode::duplicateKey,
                "include.op"},
           Case{R"({"sort": )" + deep + "}", JsonDecodeErrorCode::nestingTooDeep, "(deep)"},
           Case{R"({"scope": {"type": "currentSubtree"}})", JsonDecodeErrorCode::missingKey, "scope.path"},
           Case{R"({"scope": {"type": "everything"}})", JsonDecodeErrorCode::unknownRawValue, "scope.type"},
           Case{R"({"include": {"op": "xor", "filters": []}})", JsonDecodeErrorCode::unknownRawValue, "include.op"},
           Case{R"({"include": {"op": null, "filters": []}})", JsonDecodeErrorCode::missingKey, "include.op"},
           Case{R"({"include": {"op": "not"}})", JsonDecodeErrorCode::missingKey, "include.filter"},
           Case{R"({"include": {"op": "all", "filters": [{"op": "predicate", "predicate": {"type": "text",
                "field": "name", "match": "like", "value": "a"}}]}})",
                JsonDecodeErrorCode::unknownRawValue, "include.filters[0].predicate.match"},
           Case{
               R"({"include": {"op": "predicate", "predicate": {"type": "text", "field": "name", "match": "equals"}}})",
               JsonDecodeErrorCode::missingKey, "include.predicate.value"},
           Case{R"({"include": {"op": "predicate", "predicate": {"type": "nodeKind", "kinds": ["file", "folder"]}}})",
                JsonDecodeErrorCode::ruleViolation, "include.predicate.kinds[1]"},
           Case{R"({"sort": [{"field": "size", "direction": "ascending"}]})", JsonDecodeErrorCode::unknownRawValue,
                "sort[0].field"},
           Case{R"({"sort": [{"field": "name"}]})", JsonDecodeErrorCode::missingKey, "sort[0].direction"},
       }) {
    const auto query = InvestigationQuery::fromJsonText(c.text);
    // The loop must stop here if a document decodes, since the lines below read its error.
    ASSERT_FALSE(query) << c.text;
    EXPECT_EQ(query.error().code, c.code) << c.text << ": " << query.error().message();
    // The path given for the nesting case is a placeholder and is not compared.
    if (c.code != JsonDecodeErrorCode::nestingTooDeep) {
      EXPECT_EQ(query.error().keyPath, c.keyPath) << c.text;
    }
  }
  // The rule's own message is checked on the predicate decoder alone, without a surrounding query.
  const auto unknownKind =
      InvestigationPredicate::fromJson(nlohmann::json::parse(R"({"type": "nodeKind", "kinds": ["x"]})"));
  ASSERT_FALSE(unknownKind);
  EXPECT_EQ(unknownKind.error().ruleMessage, "Unknown node kind.");
}

TEST(InvestigationQueryJson, DeepFiltersFromParsedDocumentsAreRefusedWithoutRecursingWithoutEnd) {
  nlohmann::json filter = nlohmann::json::parse(R"({"op": "predicate", "predicate": {"type": "size", "minBytes": 1}})");
  for (int level = 0; level < 5'000; ++level) {
    // Each turn wraps the previous filter in one more "not". Moving it avoids copying the whole
    // chain at each of the 5000 levels.
    filter = nlohmann::json{{"op", "not"}, {"filter", std::move(filter)}};
  }
  // The value is built in memory and never passes through the text parser, so the parser's depth
  // limit cannot help: the filter decoder must count levels itself.
  const auto query = InvestigationQuery::fromJson(nlohmann::json{{"include", std::move(filter)}});
  ASSERT_FALSE(query);
  EXPECT_EQ(query.error().code, JsonDecodeErrorCode::nestingTooDeep);
}

TEST(InvestigationQueryJson, ResultsAndErrorsKeepTheirKeysAndNames) {
  // This match has a byte that is not UTF-8 in both path and name, and no extension although the
  // path ends in one. The decoder must keep the extension absent and not derive it from the path.
  const InvestigationMatch odd{"/scan/caf\xE9/x.TXT", "caf\xE9", NodeKind::directory, std::nullopt, 12, 1.5};
  const InvestigationMatch plain{"/scan/a.txt", "a.txt", NodeKind::file, "txt", 3, 1700000000.25};
  const InvestigationQueryResult result{
      .totalMatched = 4, .visitedNodes = 9, .truncated = true, .matches = {odd, plain}};
  const std::string text = jsonText(result.toJson());
  const auto back = InvestigationQueryResult::fromJson(nlohmann::json::parse(text));
  ASSERT_TRUE(back) << back.error().message();
  // Equality here covers the raw byte too, although the "path" key checked below shows a
  // replacement character in its place.
  EXPECT_EQ(*back, result);
  EXPECT_EQ(result.toJson()["matches"][0]["path"], "/scan/caf\xEF\xBF\xBD/x.TXT");  // shown, bytes kept beside it
  // An absent extension leaves its key out and is not written as null.
  EXPECT_FALSE(result.toJson()["matches"][0].contains("fileExtension"));

  const auto error = InvestigationQueryExecutionError::cancelled();
  // The error list is written even when it is empty, so a reader can rely on the key.
  EXPECT_EQ(error.toJson(), nlohmann::json::parse(R"({"code": "cancelled", "message": "Query evaluation was cancelled.",
                                                      "validationErrors": []})"));
  const auto scope = InvestigationQueryExecutionError::scopePathNotFound();
  EXPECT_EQ(InvestigationQueryExecutionError::fromJson(scope.toJson()), scope);
  // Only this kind of error carries validation errors here, and each must survive the round trip
  // with its code, field and message.
  const auto invalid = InvestigationQueryExecutionError::invalidQuery(
      {{InvestigationQueryValidationError::Code::emptyText, "include.predicate.value", "Text value cannot be empty."}});
  EXPECT_EQ(invalid.toJson()["validationErrors"][0]["code"], "emptyText");
  EXPECT_EQ(InvestigationQueryExecutionError::fromJson(invalid.toJson()), invalid);
}

}  // namespace
}  // namespace quorrel
