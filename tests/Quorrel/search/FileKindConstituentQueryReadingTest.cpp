#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/search/FileKindConstituentQueryReading.h"

namespace quorrel {
namespace {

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
  json["scope"] = {{"type", "currentSubtree"}};
  refuses("a subtree without a path", json);
  json["scope"] = {{"type", "selection"}};
  refuses("an unknown scope type", json);

  const auto whole = readFileKindConstituentScope({{"type", "wholeScan"}, {"path", "/ignored"}});
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, FileKindConstituentScope::wholeScan());
  json = readingQueryJson();
  json["category"] = "Photo";
  const auto photo = readFileKindConstituentQuery(json);
  ASSERT_FALSE(photo.has_value());
  EXPECT_EQ(photo.error().ruleMessage, "Unknown file-kind category.");
}

}  // namespace
}  // namespace quorrel
