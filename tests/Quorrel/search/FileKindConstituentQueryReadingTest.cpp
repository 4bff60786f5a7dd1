/*
 * Checks that file-kind constituent queries, results and errors survive a trip through JSON,
 * mostly by writing a value, reading it back and comparing the two. The refusal checks start from
 * the valid JSON of readingQueryJson and spoil one part at a time, so a refusal has a single
 * cause. Results and errors are read by their own fromJson and must come back exactly equal.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "Quorrel/search/FileKindConstituentQueryReading.h"

namespace quorrel {
namespace {

// Builds a new document on each call, so a test can damage its copy and then ask for an undamaged
// one.
nlohmann::json readingQueryJson() {
  FileKindConstituentQuery query;
  query.category = FileKindCategory::aiModel;
  query.scope = FileKindConstituentScope::currentSubtree("/data/models");
  query.sort = {{InvestigationSortField::name, InvestigationSortDirection::ascending}};
  query.offset = 200;
  query.limit = 50;
  return query.toJson();
}

TEST(FileKindConstituentQueryReading, ReadsBackWhatIsWritten) {
  const nlohmann::json json = readingQueryJson();
  const auto read = readFileKindConstituentQuery(json);
  ASSERT_TRUE(read.has_value());
  // Comparing the JSON written again covers the scope and sort as well, without a check for each
  // field.
  EXPECT_EQ(read->toJson(), json);
  EXPECT_EQ(read->offset, 200);
  EXPECT_EQ(read->category, FileKindCategory::aiModel);

  nlohmann::json withNull = json;
  withNull["include"] = nullptr;
  EXPECT_EQ(readFileKindConstituentQuery(withNull), read) << "a null include is no filter";
}

TEST(FileKindConstituentQueryReading, RefusesWhatTheFormDoesNotAllow) {
  const auto refuses = [](const char* why, nlohmann::json json) {
    EXPECT_FALSE(readFileKindConstituentQuery(json).has_value()) << why;
  };
  nlohmann::json json = readingQueryJson();
  json.erase("limit");
  refuses("a missing limit", json);
  json = readingQueryJson();
  // Replaces the whole scope object, so the path written by readingQueryJson goes too. The next
  // case replaces it again, which keeps one defect per check.
  json["scope"] = {{"type", "currentSubtree"}};
  refuses("a subtree without a path", json);
  json["scope"] = {{"type", "selection"}};
  refuses("an unknown scope type", json);

  // A whole scan takes no path: a stray one is accepted and dropped, and the result equals a plain
  // wholeScan().
  const auto whole = readFileKindConstituentScope({{"type", "wholeScan"}, {"path", "/ignored"}});
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, FileKindConstituentScope::wholeScan());
  json = readingQueryJson();
  // Raw values are case-sensitive: "photo" is the written form, so "Photo" is an unknown category.
  json["category"] = "Photo";
  const auto photo = readFileKindConstituentQuery(json);
  ASSERT_FALSE(photo.has_value());
  EXPECT_EQ(photo.error().ruleMessage, "Unknown file-kind category.");
}

TEST(FileKindConstituentQueryReading, ResultsAndErrorsReadBackWhatIsWritten) {
  FileKindConstituentQueryResult result;
  result.category = FileKindCategory::photo;
  result.totalCount = 3;
  // The largest 64-bit value cannot be held exactly by a double, so equality below also shows that
  // the number stays an integer in JSON.
  result.totalBytes = std::numeric_limits<std::int64_t>::max();
  result.visitedNodes = 9;
  result.offset = 2;
  result.limit = 1;
  result.hasPrevious = true;
  result.truncated = false;  // as written, not worked out again
  result.rows = {InvestigationMatch{"/p/a.jpg", "a.jpg", NodeKind::file, "jpg", 7, 1.5}};
  const nlohmann::json resultJson = result.toJson();
  EXPECT_EQ(resultJson["category"], "photo");
  EXPECT_EQ(resultJson["rows"][0]["path"], "/p/a.jpg");
  EXPECT_EQ(FileKindConstituentQueryResult::fromJson(resultJson), result);
  // The test never set hasMore, yet the key is written and must be there on reading; a missing key
  // is not replaced by a default.
  nlohmann::json withoutKey = resultJson;
  withoutKey.erase("hasMore");
  EXPECT_FALSE(FileKindConstituentQueryResult::fromJson(withoutKey).has_value()) << "every key is required";

  FileKindConstituentQuery bad;
  // Two independent faults: a limit of 0 gives the first error and the empty include text the
  // second. Only the second has a filter error inside it.
  bad.limit = 0;
  bad.include = InvestigationFilter::matching({InvestigationPredicate::Text{
      InvestigationTextField::name, InvestigationTextMatch::contains, "", false}});
  const auto invalid = FileKindConstituentQueryExecutionError::invalidQuery(bad.validationErrors());
  ASSERT_EQ(invalid.validationErrors.size(), 2u);
  const nlohmann::json invalidJson = invalid.toJson();
  EXPECT_FALSE(invalidJson.contains("field"));
  EXPECT_FALSE(invalidJson["validationErrors"][0].contains("investigationError"));
  EXPECT_EQ(invalidJson["validationErrors"][1]["code"], "invalidIncludeFilter");
  EXPECT_TRUE(invalidJson["validationErrors"][1].contains("investigationError"));
  EXPECT_EQ(FileKindConstituentQueryExecutionError::fromJson(invalidJson), invalid);

  const FileKindConstituentQueryExecutionError scope{FileKindConstituentQueryExecutionError::Code::scopePathNotFound,
                                                     "scope", "The requested scope path is not present in the snapshot.",
                                                     {}};
  const nlohmann::json scopeJson = scope.toJson();
  EXPECT_EQ(scopeJson["field"], "scope");
  // An empty error list is still written as [], whereas an absent field, as in the error above,
  // leaves its key out.
  EXPECT_EQ(scopeJson["validationErrors"], nlohmann::json::array());
  EXPECT_EQ(FileKindConstituentQueryExecutionError::fromJson(scopeJson), scope);
}

}  // namespace
}  // namespace quorrel
