/*
 * Checks that load reads Info.json from the directory it is given, that a value comes back only
 * when it is text, and that a file that cannot be read and one with the wrong contents give
 * different error codes.
 */
#include "platform/bundle/BundleInfo.h"

#include <gtest/gtest.h>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(BundleInfo, ReadsTextKeysOfInfoJson) {
  testing::TemporaryDirectory resources;
  resources.writeFile("Info.json", R"({"QuorrelDistributionMode": "direct", "Count": 3})");
  auto bundle = BundleInfo::load(resources.path());
  ASSERT_TRUE(bundle.has_value());
  EXPECT_EQ(bundle->stringValue("QuorrelDistributionMode"), "direct");
  EXPECT_EQ(bundle->stringValue("Count"), std::nullopt) << "not text";
  EXPECT_EQ(bundle->stringValue("Missing"), std::nullopt);
  EXPECT_EQ(bundle->resourceDirectory(), resources.path());
}

TEST(BundleInfo, ReportsAMissingOrInvalidFile) {
  testing::TemporaryDirectory resources;
  // The directory is still empty here, so this check has to come before the first writeFile.
  EXPECT_EQ(BundleInfo::load(resources.path()).error().code, BundleInfoErrorCode::unreadable);
  // The first text is cut off; the second parses, but its top level is an array and not an object.
  for (const char* text : {"{", "[1, 2]"}) {
    resources.writeFile("Info.json", text);
    EXPECT_EQ(BundleInfo::load(resources.path()).error().code, BundleInfoErrorCode::invalidJson) << text;
  }
}

}  // namespace
}  // namespace quorrel
