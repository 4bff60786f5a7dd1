/*
 * Checks how the custom palette is kept under its settings key: what a read gives for absent,
 * damaged or partial data, and what a write stores and announces. The tests go through
 * CustomColorThemeSetting and compare with the casino seed, which stands in wherever no usable
 * colour is stored. Some put raw values under the key themselves, or look at the raw value
 * afterwards, because a read hides whether anything was stored.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

class CustomColorThemeSettingTest : public testing::SettingsDefaultsTest {
 protected:
  // Looks at the raw value, past the reading code. An absent key gives nullopt, which a read could
  // not tell apart from a stored seed.
  std::optional<DefaultsValue> stored() const { return defaults->object(settings::customColorThemeKey); }
};

TEST_F(CustomColorThemeSettingTest, AnAbsentPaletteIsTheCasinoSeed) {
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
  // The second read shows that the first left nothing behind that changes the answer.
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
  EXPECT_EQ(stored(), std::nullopt) << "reading writes nothing";
}

TEST_F(CustomColorThemeSettingTest, GarbageReadsAsTheSeedAndIsLeftAsItIs) {
  // Three ways to be unusable: bytes that are not JSON, JSON without the colors member, and a good
  // palette text stored as a string instead of as data.
  for (const DefaultsValue& garbage : {DefaultsValue(DefaultsData{"\x01not json"}), DefaultsValue(DefaultsData{"{}"}),
                                       DefaultsValue("{\"colors\": {}}")}) {
    defaults->set(settings::customColorThemeKey, garbage);
    EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
    EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
    // A read must not repair or remove what it cannot use.
    EXPECT_EQ(stored(), garbage);
  }
}

TEST_F(CustomColorThemeSettingTest, APartialPaletteIsCompletedFromTheSeed) {
  defaults->set(settings::customColorThemeKey,
                DefaultsData{R"({"colors": {"archive": {"red": 0.1, "green": 0.2, "blue": 0.3}}})"});
  const CustomColorTheme theme = CustomColorThemeSetting::read(*defaults);
  // Only archive comes from the stored data; the other categories and the age ranges are the
  // seed's.
  EXPECT_EQ(theme, CustomColorTheme::casinoSeed().settingCategoryColor(FileKindCategory::archive, {0.1, 0.2, 0.3}));
}

TEST_F(CustomColorThemeSettingTest, AWriteIsSeenAtOnceAndByAnotherStoreOfTheDomain) {
  testing::PostedNotifications posted({settings_notifications::colorThemeChanged});
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::video, 1, 0, 0, *defaults);
  CustomColorThemeSetting::setAgeRangeColor(SemanticAgeRange::today, 0, 1, 0, *defaults);
  CustomColorTheme theme = CustomColorThemeSetting::read(*defaults);
  EXPECT_EQ(theme[FileKindCategory::video], (CustomThemeColor{1, 0, 0}));
  EXPECT_EQ(theme[SemanticAgeRange::today], (CustomThemeColor{0, 1, 0}));
  // One notification for each of the two changes; they are not merged.
  EXPECT_EQ(posted.posted.size(), 2u);

  // The values must be written out before a second store opened on the same folder can see them.
  ASSERT_TRUE(defaults->synchronize());
  auto reopened = folder.open();
  EXPECT_EQ(CustomColorThemeSetting::read(*reopened), theme);

  // Removing the key from outside (Restore Defaults) is noticed by the next read.
  defaults->remove(settings::customColorThemeKey);
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
}

TEST_F(CustomColorThemeSettingTest, APaletteThatCannotBeWrittenGivesWayToTheSeed) {
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::code, 0.5, 0.5, 0.5, *defaults);
  // Setting a colour rewrites the whole palette, so a NaN that made it unwritable would take the
  // code colour stored above with it.
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::video, std::numeric_limits<double>::quiet_NaN(), 1, 1,
                                        *defaults);
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults)[FileKindCategory::code], (CustomThemeColor{0.5, 0.5, 0.5}))
      << "one bad component from the editor does not cost the rest of the palette";

  testing::PostedNotifications posted({settings_notifications::colorThemeChanged});
  CustomColorTheme broken;
  broken[FileKindCategory::code] = CustomThemeColor{std::numeric_limits<double>::infinity(), 0, 0};
  // Here the infinity goes in through write, without passing a setter. JSON cannot express it, so
  // the key is removed, including the good palette stored before, and the change is still
  // announced once.
  CustomColorThemeSetting::write(broken, *defaults);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(CustomColorThemeSetting::read(*defaults), CustomColorTheme::casinoSeed());
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(CustomColorThemeSettingTest, ReadersOnManyThreadsAgree) {
  // Nothing is stored in this second domain, so its right answer is always the seed.
  auto other = folder.open("ca.norrick.Quorrel.other");
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::photo, 0.3, 0.3, 0.3, *defaults);
  const CustomColorTheme expected = CustomColorThemeSetting::read(*defaults);
  std::vector<std::jthread> readers;
  std::atomic<int> mismatches = 0;
  for (int thread = 0; thread < 4; ++thread) {
    readers.emplace_back([&, thread] {
      for (int read = 0; read < 500; ++read) {
        // Threads 0 and 2 start with the first store and 1 and 3 with the other, and each then
        // alternates. A result kept from one store and handed out for the other would count as a
        // mismatch.
        const bool mine = (read + thread) % 2 == 0;
        const CustomColorTheme theme = CustomColorThemeSetting::read(mine ? *defaults : *other);
        mismatches += theme != (mine ? expected : CustomColorTheme::casinoSeed());
      }
    });
  }
  // Destroying a jthread joins it, so the count is final when it is read.
  readers.clear();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quorrel
