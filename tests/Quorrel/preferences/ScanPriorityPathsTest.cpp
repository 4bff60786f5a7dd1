/*
 * Checks how the list of scan priority paths is cleaned on its way into and out of the settings
 * store. Some tests put raw values under the key to exercise the read, and others go through the
 * setter or the normalising function directly. Each test gets its own store from the shared
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using ScanPriorityPathsTest = testing::SettingsDefaultsTest;

TEST_F(ScanPriorityPathsTest, StoredPathsAreNormalisedOnRead) {
  EXPECT_TRUE(SettingsStore::scanPriorityPaths(*defaults).empty());
  // A lone string is not taken as a list of one, so the read gives an empty list.
  defaults->set(settings::scanPriorityPathsKey, DefaultsValue("/not/a/list"));
  EXPECT_TRUE(SettingsStore::scanPriorityPaths(*defaults).empty());
  // The first entry is trimmed and reduced to /data/photos, so the later plain /data/photos is a
  // duplicate and goes. The relative name, the empty string and the number 3 are dropped without
  // spooling the rest.
  defaults->set(settings::scanPriorityPathsKey,
                DefaultsValue(DefaultsValue::Array{DefaultsValue(" /data/./photos/ \n"), DefaultsValue("relative"),
                                                   DefaultsValue(""), DefaultsValue(std::int64_t{3}),
                                                   DefaultsValue("/data/photos"), DefaultsValue("~/Work"),
                                                   DefaultsValue("/data/old/../music")}));
  EXPECT_EQ(SettingsStore::scanPriorityPaths(*defaults),
            (std::vector<std::string>{"/data/photos", standardizePath(homeDirectory() + "/Work"), "/data/music"}));
}

TEST_F(ScanPriorityPathsTest, OneFolderWrittenFourWaysIsKeptOnce) {
  const std::string music = standardizePath(homeDirectory() + "/Music");
  EXPECT_EQ(SettingsStore::normalizedScanPriorityPaths({"~/Music/", "Music", "", homeDirectory() + "/Documents/../Music"}),
            std::vector<std::string>{music});
}

TEST_F(ScanPriorityPathsTest, AnEmptyListIsStoredAsOneAndPosted) {
  testing::PostedNotifications posted({settings_notifications::scanPriorityPathsChanged});
  // Both spellings of /b collapse into the first one's place, so /b stays ahead of /a: the order
  // is the caller's, not alphabetical.
  SettingsStore::setScanPriorityPaths({" /b/ ", "/a", "/b", "x"}, *defaults);
  EXPECT_EQ(SettingsStore::scanPriorityPaths(*defaults), (std::vector<std::string>{"/b", "/a"}));
  SettingsStore::setScanPriorityPaths({}, *defaults);
  // The raw object is examined because a missing key would also read as an empty list.
  const auto stored = defaults->object(settings::scanPriorityPathsKey);
  ASSERT_TRUE(stored && stored->arrayValue());
  EXPECT_TRUE(stored->arrayValue()->empty());
  ASSERT_EQ(posted.posted.size(), 2u);
  EXPECT_EQ(posted.posted[0].value<std::vector<std::string>>("paths"), (std::vector<std::string>{"/b", "/a"}));
  EXPECT_EQ(posted.posted[1].value<std::vector<std::string>>("paths"), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorrel
