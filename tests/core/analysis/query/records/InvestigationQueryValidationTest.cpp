/*
 * Checks which problems `validationErrors` reports for a query, with which field paths and
 * messages, in what order, and where the limits lie. Most queries start as JSON text that must
 * decode first, since validation works on the finished query. Small helpers build the documents,
 * and `problemsOf` reduces the answer to codes and fields, so that the longer lists stay readable.
 * Numbers that JSON cannot express are put into queries built in code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using ValidationCode = InvestigationQueryValidationError::Code;

// A validation error without its message; the messages are compared once per code in the first
// test.
struct Found {
  ValidationCode code;
  std::string field;
  friend bool operator==(const Found&, const Found&) = default;
  // GoogleTest finds this operator by argument lookup and uses it to print a mismatch as a code
  // name and a field instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << rawValue(found.code) << " at " << found.field;
  }
};

std::vector<Found> problemsOf(const std::string& text) {
  const auto query = InvestigationQuery::fromJsonText(text);
  // If the text does not decode, the failure is recorded here and the default query, which has no
  // problems, stands in for it.
  EXPECT_TRUE(query) << text << ": " << query.error().message();
  std::vector<Found> found;
  for (const InvestigationQueryValidationError& error : query.value_or(InvestigationQuery{}).validationErrors()) {
    found.push_back({error.code, error.field});
  }
  return found;
}

// Wraps one predicate as the whole include filter, so its field paths begin with
// "include.predicate".
std::string include(const std::string& predicate) {
  return R"({"include": {"op": "predicate", "predicate": )" + predicate + "}}";
}

std::string selectionDocument(const std::vector<std::string>& paths) {
  // The JSON library turns the vector into an array, so an empty vector becomes an empty list and
  // the key is still present.
  nlohmann::json scope{{"type", "currentVisualizationSelection"}, {"paths", paths}};
  return jsonText(nlohmann::json{{"scope", scope}});
}

// A chain of "not" filters under "include" whose innermost filter object sits at `depth`.
std::string notChain(int depth, const std::string& innermost) {
  std::string text = innermost;
  // Wrapping goes from the inside out, and the filter directly under "include" has depth 0. With a
  // depth of 2 the text is a "not" at depth 0, another at depth 1 and the innermost filter at
  // depth 2.
  for (int level = 0; level < depth; ++level) {
    text = R"({"op": "not", "filter": )" + text + "}";
  }
  return R"({"include": )" + text + "}";
}

// Each document breaks one rule only, so that a code cannot hide behind another and a rule that
// fires twice shows up as a second error.
TEST(InvestigationQueryValidation, EachCodeFromAMinimalDocument) {
  struct Case {
    std::string text;
    ValidationCode code;
    std::string field;
    std::string message;
  };
  std::vector<std::string> tooMany;
  // Counting from 0 to 1000 gives 1001 different paths: one over the limit, and without duplicates
  // that would add a second error.
  for (int index = 0; index < 1001; ++index) {
    tooMany.push_back("/p" + std::to_string(index));
  }
  // This filter has a problem of its own, an empty value. Placed at depth 33 it must not be
  // reported, because validation stops at the filter that is too deep.
  const std::string emptyText = R"({"op": "predicate", "predicate": {"type": "text", "field": "name",
                                    "match": "contains", "value": ""}})";
  // A negative size names the bound at fault in its field, while a negative age and a reversed
  // range name the whole predicate. The wording of the messages is part of what is checked.
  for (const Case& c : {
           Case{R"({"schemaVersion": 2})", ValidationCode::unsupportedSchemaVersion, "schemaVersion",
                "Only schemaVersion 1 is supported."},
           Case{R"({"maximumResults": 100001})", ValidationCode::invalidMaximumResults, "maximumResults",
                "maximumResults must be between 1 and 100000."},
           Case{R"({"scope": {"type": "currentSubtree", "path": ""}})", ValidationCode::emptyScopePath, "scope.path",
                "Scope path cannot be empty."},
           Case{selectionDocument({}), ValidationCode::emptySelection, "scope.paths", "Selection must contain a path."},
           Case{selectionDocument(tooMany), ValidationCode::tooManySelectionPaths, "scope.paths",
                "Selection supports at most 1000 paths."},
           Case{selectionDocument({"/a", "/b", "/a"}), ValidationCode::duplicateSelectionPath, "scope.paths",
                "Selection paths must be unique."},
           Case{R"({"exclude": {"op": "any", "filters": []}})", ValidationCode::emptyFilterGroup, "exclude.filters",
                "Filter groups cannot be empty."},
           Case{notChain(33, emptyText), ValidationCode::filterTooDeep, "(checked below)",
                "Filter nesting cannot exceed 32 levels."},
           Case{include(R"({"type": "text", "field": "path", "match": "equals", "value": ""})"), ValidationCode::emptyText,
                "include.predicate.value", "Text value cannot be empty."},
           Case{include(R"({"type": "nodeKind", "kinds": []})"), ValidationCode::emptyKinds, "include.predicate.kinds",
                "At least one node kind is required."},
           Case{include(R"({"type": "fileExtension", "extensions": []})"), ValidationCode::emptyExtensions,
                "include.predicate.extensions", "At least one extension is required."},
           Case{include(R"({"type": "fileExtension", "extensions": ["a/b"]})"), ValidationCode::invalidExtension,
                "include.predicate.extensions[0]", "Extensions cannot be empty or contain a slash."},
           Case{include(R"({"type": "modifiedDate"})"), ValidationCode::missingRangeBound, "include.predicate",
                "A range requires at least one bound."},
           Case{include(R"({"type": "size", "maxBytes": -1})"), ValidationCode::negativeRangeBound, "include.predicate.maxBytes",
                "Size bounds cannot be negative."},
           Case{include(R"({"type": "modifiedAge", "minSeconds": -1})"), ValidationCode::negativeRangeBound, "include.predicate",
                "Age bounds cannot be negative."},
           Case{include(R"({"type": "modifiedDate", "earliestUnixSeconds": 2, "latestUnixSeconds": 1})"),
                ValidationCode::invalidRange, "include.predicate", "The minimum cannot exceed the maximum."},
       }) {
    const auto query = InvestigationQuery::fromJsonText(c.text);
    // Every document here is well formed, so a refusal by the decoder would mean that the case
    // never reached validation.
    ASSERT_TRUE(query) << c.text;
    const auto errors = query->validationErrors();
    // The exact count keeps the reads of the first error in bounds and rules out side effects of
    // the same fault.
    ASSERT_EQ(errors.size(), 1U) << c.text;
    EXPECT_EQ(errors[0].code, c.code) << c.text;
    EXPECT_EQ(errors[0].message, c.message) << c.text;
    // The field given for the depth case is a placeholder; the full path is compared in the test
    // on filters that are too deep.
    if (c.code != ValidationCode::filterTooDeep) {
      EXPECT_EQ(errors[0].field, c.field) << c.text;
    }
  }
  // Infinite or missing numbers cannot come from JSON text; a query built in code can carry them.
  InvestigationQuery query;
  // The other bound is finite and no order between the two can be established, since every
  // ordering comparison with NaN is false. One error for the predicate is therefore all that is
  // expected.
  query.include = InvestigationFilter::matching({InvestigationPredicate::ModifiedDate{std::nan(""), 5.0}});
  EXPECT_EQ(query.validationErrors(),
            (std::vector<InvestigationQueryValidationError>{
                {ValidationCode::nonFiniteNumber, "include.predicate", "Range bounds must be finite."}}));
}

TEST(InvestigationQueryValidation, ListsEveryProblemOfADocumentAtOnceInDocumentOrder) {
  // Several values break two rules at once. The two empty paths are also duplicates of each other,
  // and the size range has two negative bounds whose minimum, -1, exceeds its maximum, -5.
  const std::string text = R"({
      "schemaVersion": 2, "maximumResults": 0,
      "scope": {"type": "currentVisualizationSelection", "paths": ["", ""]},
      "include": {"op": "any", "filters": [
          {"op": "predicate", "predicate": {"type": "text", "field": "name", "match": "contains", "value": ""}},
          {"op": "all", "filters": []},
          {"op": "not", "filter": {"op": "predicate", "predicate": {"type": "size", "minBytes": -1, "maxBytes": -5}}}]},
      "exclude": {"op": "predicate", "predicate": {"type": "fileExtension",
                  "extensions": [".JPG", "tar.gz", ".", "a/b", "..gz"]}}})";
  // Errors follow the order of the document, and a fault of a whole list comes before those of its
  // entries: the duplicate is reported once, then each empty path. For a range the single bounds
  // come first and their order last. Of the extensions, "." and "a/b" are refused, while a leading
  // dot, an inner dot and even "..gz" are accepted.
  EXPECT_EQ(problemsOf(text), (std::vector<Found>{
                                  {ValidationCode::unsupportedSchemaVersion, "schemaVersion"},
                                  {ValidationCode::invalidMaximumResults, "maximumResults"},
                                  {ValidationCode::duplicateSelectionPath, "scope.paths"},
                                  {ValidationCode::emptyScopePath, "scope.paths[0]"},
                                  {ValidationCode::emptyScopePath, "scope.paths[1]"},
                                  {ValidationCode::emptyText, "include.filters[0].predicate.value"},
                                  {ValidationCode::emptyFilterGroup, "include.filters[1].filters"},
                                  {ValidationCode::negativeRangeBound, "include.filters[2].filter.predicate.minBytes"},
                                  {ValidationCode::negativeRangeBound, "include.filters[2].filter.predicate.maxBytes"},
                                  {ValidationCode::invalidRange, "include.filters[2].filter.predicate"},
                                  {ValidationCode::invalidExtension, "exclude.predicate.extensions[2]"},
                                  {ValidationCode::invalidExtension, "exclude.predicate.extensions[3]"},
                              }));
}

TEST(InvestigationQueryValidation, BoundariesThatAreStillValid) {
  std::vector<std::string> thousand;
  // Counting from 0 to 999 gives exactly 1000 paths, the largest selection allowed.
  for (int index = 0; index < 1000; ++index) {
    thousand.push_back("/p" + std::to_string(index));
  }
  // Thirty-two "not" filters take depths 0 to 31, which puts this predicate at depth 32, the last
  // one allowed.
  const std::string predicateAtDepth32 = R"({"op": "predicate", "predicate": {"type": "size", "minBytes": 0}})";
  // The explicit strings are needed because a braced list in a range loop must have one element
  // type. Among the accepted values, blanks count as text, equal bounds form a valid range, dates
  // before 1970 may be negative, and repeated node kinds or sort fields are no error, unlike
  // repeated selection paths.
  for (const std::string& text : {
           std::string(R"({"maximumResults": 100000})"),
           std::string(R"({"maximumResults": 1})"),
           selectionDocument(thousand),
           std::string(R"({"scope": {"type": "currentSubtree", "path": " "}})"),
           include(R"({"type": "text", "field": "name", "match": "contains", "value": "  "})"),
           include(R"({"type": "size", "minBytes": 10, "maxBytes": 10})"),
           include(R"({"type": "modifiedAge", "maxSeconds": 0})"),
           include(R"({"type": "modifiedDate", "earliestUnixSeconds": -5e9})"),
           include(R"({"type": "nodeKind", "kinds": ["file", "file"]})"),
           std::string(R"({"sort": [{"field": "name", "direction": "ascending"},
                                    {"field": "name", "direction": "descending"}]})"),
           notChain(32, predicateAtDepth32),
       }) {
    EXPECT_EQ(problemsOf(text), std::vector<Found>{}) << text;
  }
  // A negative limit breaks the same rule as zero and is reported once.
  EXPECT_EQ(problemsOf(R"({"maximumResults": -1})"),
            (std::vector<Found>{{ValidationCode::invalidMaximumResults, "maximumResults"}}));
}

TEST(InvestigationQueryValidation, StopsBelowAFilterThatIsTooDeep) {
  const std::string emptyText = R"({"op": "predicate", "predicate": {"type": "text", "field": "name",
                                    "match": "contains", "value": ""}})";
  // Each "not" adds one step to the path, so the first filter beyond the limit, at depth 33, is
  // named by "include" and 33 steps.
  std::string field = "include";
  for (int level = 0; level < 33; ++level) {
    field += ".filter";
  }
  EXPECT_EQ(problemsOf(notChain(33, emptyText)), (std::vector<Found>{{ValidationCode::filterTooDeep, field}}));
  // A chain of 60 gives the same single error at the same place: the walk ends at depth 33, so
  // neither the deeper levels nor the empty text at the end are reported.
  EXPECT_EQ(problemsOf(notChain(60, emptyText)), (std::vector<Found>{{ValidationCode::filterTooDeep, field}}));
}

TEST(InvestigationQueryValidation, InfiniteAndMissingNumbersInAgeRanges) {
  InvestigationQuery query;
  query.include = InvestigationFilter::matching(
      {InvestigationPredicate::ModifiedAge{-std::numeric_limits<double>::infinity(), std::nan("")}});
  std::vector<ValidationCode> codes;
  for (const auto& error : query.validationErrors()) {
    codes.push_back(error.code);
  }
  // Each bound gets its own non-finite error, and the negative bound follows. No reversed range is
  // expected, because a comparison with NaN is false.
  EXPECT_EQ(codes, (std::vector<ValidationCode>{ValidationCode::nonFiniteNumber, ValidationCode::nonFiniteNumber, ValidationCode::negativeRangeBound}));
}

}  // namespace
}  // namespace quorrel
