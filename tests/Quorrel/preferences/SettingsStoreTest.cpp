/*
 * Exercises the general settings through SettingsStore's getters, its setters and the generic read
 * and write pair. Tests often plant a raw value under a key and read it through SettingsStore, or
 * set through SettingsStore and inspect the raw value, so that each direction is checked on its
 * own. Others observe the default notification centre to prove that a post comes after the write
 * it announces. The fixture opens a fresh store for each test, but within one test the state
 * carries over from step to step.
 */
#include "Quorrel/preferences/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

using SettingsStoreTest = testing::SettingsDefaultsTest;

// Nothing is written first, so each value here is the setting's fallback. Reading through a const
// reference also requires these getters to accept a store they cannot modify.
TEST_F(SettingsStoreTest, AnEmptyStoreGivesEveryDefault) {
  const UserDefaults& store = *defaults;
  EXPECT_FALSE(SettingsStore::safeModeEnabled(store));
  EXPECT_FALSE(SettingsStore::firstRunAccessModeChosen(store));
  EXPECT_TRUE(SettingsStore::analyticsCollectionEnabled(store));
  EXPECT_FALSE(SettingsStore::analyticsDisclosureAcknowledged(store));
  EXPECT_EQ(SettingsStore::presentationMode(store), PresentationMode::dockAndMenuBar);
  EXPECT_EQ(SettingsStore::dockIconBackground(store), DockIconBackground::midnight);
  EXPECT_FALSE(SettingsStore::separateWindowPerVolume(store));
  EXPECT_EQ(SettingsStore::updateChannel(store), SoftwareUpdateChannel::production);
  EXPECT_FALSE(SettingsStore::debugDiagnosticsEnabled(store));
  EXPECT_FALSE(SettingsStore::showVisualizationRedrawTiming(store));
  EXPECT_FALSE(SettingsStore::includeExpectedSystemUnreadablePaths(store));
  EXPECT_EQ(SettingsStore::maximumRetainedClosedScans(store), 2);
  EXPECT_TRUE(SettingsStore::automaticCompletedScanReleaseEnabled(store));
  EXPECT_EQ(SettingsStore::read(store, settings::initialToolTipDelay), 500);
  EXPECT_EQ(SettingsStore::read(store, settings::uiRefreshRate), UIRefreshRate::standard);
  EXPECT_TRUE(SettingsStore::read(store, settings::featureGuideHideUntilNewFeatures));
  EXPECT_FALSE(SettingsStore::read(store, settings::featureGuideSuppressAutomaticPrompts));
  EXPECT_FALSE(SettingsStore::read(store, settings::notchWarningShown));
}

TEST_F(SettingsStoreTest, MistypedValuesReadAsTheDefault) {
  // The integer 1 is not accepted as true, and the text "false" below does not turn analytics off.
  // Types are matched, not converted.
  defaults->set(settings::safeModeEnabled.key, 1);
  defaults->set(settings::analyticsCollectionEnabled.key, "false");
  defaults->set(settings::maximumRetainedClosedScans.key, true);
  // A double is refused for an integer setting even when it is whole, so 3.0 reads as the default
  // 2 and not as 3.
  defaults->set(settings::maximumRetainedClosedScans.key, 3.0);
  defaults->set(settings::presentationMode.key, DefaultsValue::Array{"menuBarOnly"});
  // The same letters held as bytes are not a string, so this does not select the beta channel.
  defaults->set(settings::updateChannelKey, DefaultsData{"beta"});
  EXPECT_FALSE(SettingsStore::safeModeEnabled(*defaults));
  EXPECT_TRUE(SettingsStore::analyticsCollectionEnabled(*defaults));
  EXPECT_EQ(SettingsStore::maximumRetainedClosedScans(*defaults), 2);
  EXPECT_EQ(SettingsStore::presentationMode(*defaults), PresentationMode::dockAndMenuBar);
  EXPECT_EQ(SettingsStore::updateChannel(*defaults), SoftwareUpdateChannel::production);
}

TEST_F(SettingsStoreTest, RangesReadAndWriteByTheirRule) {
  struct Case {
    std::int64_t stored;
    std::int64_t read;
  };
  // Valid 0...10: outside reads as the default, never clamped.
  for (const Case& c : {Case{-1, 2}, Case{0, 0}, Case{10, 10}, Case{11, 2}, Case{INT64_MIN, 2}}) {
    // Planting the raw value skips the setter's own check, so the read rule is tested alone. For
    // 11 the read gives 2, and the write that follows stores 2, not 11 and not the nearest bound
    // 10.
    defaults->set(settings::maximumRetainedClosedScans.key, c.stored);
    EXPECT_EQ(SettingsStore::maximumRetainedClosedScans(*defaults), c.read) << c.stored;
    SettingsStore::write(*defaults, settings::maximumRetainedClosedScans, c.stored);
    EXPECT_EQ(defaults->integerValue(settings::maximumRetainedClosedScans.key), c.read) << "setters normalise first";
  }
  // The contrasting rule: a clamped setting moves to the nearest bound instead of its default.
  // With bounds 1 and 9 and default 5, a stored 0 reads as 1 and a stored 10 as 9, never as 5.
  constexpr IntegerSetting clamped{"test.clamped", 5, clampTo<std::int64_t>(1, 9)};
  for (const Case& c : {Case{0, 1}, Case{4, 4}, Case{10, 9}}) {
    defaults->set(clamped.key, c.stored);
    EXPECT_EQ(SettingsStore::read(*defaults, clamped), c.read) << c.stored;
  }
}

TEST_F(SettingsStoreTest, DoublesThatAreNotFiniteReadAndWriteAsTheDefault) {
  constexpr DoubleSetting interval{"test.interval", 1.0, clampTo(0.1, 2.0)};
  struct Case {
    double stored;
    double read;
  };
  // Infinity reads as the default 1.0 and not as the upper bound 2.0, so the finite check has to
  // win over the clamp. Finite values still clamp: 0.01 becomes 0.1 and 9.0 becomes 2.0.
  for (const Case& c : {Case{std::nan(""), 1.0}, Case{std::numeric_limits<double>::infinity(), 1.0},
                        Case{-std::numeric_limits<double>::infinity(), 1.0}, Case{0.01, 0.1}, Case{0.5, 0.5},
                        Case{9.0, 2.0}}) {
    defaults->set(interval.key, c.stored);
    EXPECT_EQ(SettingsStore::read(*defaults, interval), c.read) << c.stored;
    SettingsStore::write(*defaults, interval, c.stored);
    EXPECT_EQ(defaults->doubleValue(interval.key), c.read) << c.stored;
  }
  // Conversion goes one way: an integer satisfies a double setting, while a double does not
  // satisfy an integer one. The value 2 sits on the upper bound, so clamping leaves it alone.
  defaults->set(interval.key, 2);
  EXPECT_EQ(SettingsStore::read(*defaults, interval), 2.0) << "an integer is a number";
}

TEST_F(SettingsStoreTest, EnumerationsReadOnlyTheirExactRawValues) {
  // Wrong case, a trailing space and an empty string all fall back to the default, so stored text
  // is neither trimmed nor compared without regard to case.
  for (const char* text : {"MenuBarOnly", "menubaronly", "menuBarOnly ", ""}) {
    defaults->set(settings::presentationMode.key, text);
    EXPECT_EQ(SettingsStore::presentationMode(*defaults), PresentationMode::dockAndMenuBar) << text;
  }
  SettingsStore::setPresentationMode(PresentationMode::menuBarOnly, *defaults);
  EXPECT_EQ(defaults->stringValue(settings::presentationMode.key), "menuBarOnly");
  EXPECT_EQ(SettingsStore::presentationMode(*defaults), PresentationMode::menuBarOnly);
  // Looping over allCases puts each background it lists through a write and a read, so two cases
  // sharing one stored text would fail here.
  for (DockIconBackground background : allCases<DockIconBackground>()) {
    SettingsStore::setDockIconBackground(background, *defaults);
    EXPECT_EQ(SettingsStore::dockIconBackground(*defaults), background);
  }
  EXPECT_EQ(displayName(DockIconBackground::midnight), "Midnight blue");
  EXPECT_EQ(displayName(DockIconBackground::lightBlue), "Light blue");
}

TEST_F(SettingsStoreTest, TheUpdateChannelIsBetaOnlyForBetaAndNeverStoresStaging) {
  defaults->set(settings::updateChannelKey, "staging");
  EXPECT_EQ(SettingsStore::updateChannel(*defaults), SoftwareUpdateChannel::production);
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::beta, *defaults);
  EXPECT_EQ(SettingsStore::updateChannel(*defaults), SoftwareUpdateChannel::beta);
  // The order matters: the store still holds "beta" from the step before, which is how an ignored
  // staging write shows up as an unchanged value.
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::staging, *defaults);
  EXPECT_EQ(defaults->stringValue(settings::updateChannelKey), "beta") << "staging writes nothing";
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::production, *defaults);
  EXPECT_EQ(defaults->stringValue(settings::updateChannelKey), "production");
}

TEST_F(SettingsStoreTest, SettersPostTheirNotificationAfterTheWrite) {
  // Pairs a setter with a check that holds only once its value is stored. Each value set below
  // differs from that setting's default, because otherwise the check would pass before any write.
  struct Case {
    std::function<void(UserDefaults&)> set;
    std::function<bool(const UserDefaults&)> isWritten;
    std::string_view notification;
  };
  const Case cases[] = {
      {[](UserDefaults& d) { SettingsStore::setSafeModeEnabled(true, d); },
       [](const UserDefaults& d) { return SettingsStore::safeModeEnabled(d); }, notify::safeModeChanged},
      {[](UserDefaults& d) { SettingsStore::setAnalyticsCollectionEnabled(false, d); },
       [](const UserDefaults& d) { return !SettingsStore::analyticsCollectionEnabled(d); },
       notify::analyticsSettingsChanged},
      {[](UserDefaults& d) { SettingsStore::setPresentationMode(PresentationMode::dockOnly, d); },
       [](const UserDefaults& d) { return SettingsStore::presentationMode(d) == PresentationMode::dockOnly; },
       notify::presentationModeChanged},
      {[](UserDefaults& d) { SettingsStore::setDockIconBackground(DockIconBackground::plum, d); },
       [](const UserDefaults& d) { return SettingsStore::dockIconBackground(d) == DockIconBackground::plum; },
       notify::dockIconBackgroundChanged},
      {[](UserDefaults& d) { SettingsStore::setSeparateWindowPerVolume(true, d); },
       [](const UserDefaults& d) { return SettingsStore::separateWindowPerVolume(d); }, notify::viewerWindowModeChanged},
      {[](UserDefaults& d) { SettingsStore::setDebugDiagnosticsEnabled(true, d); },
       [](const UserDefaults& d) { return SettingsStore::debugDiagnosticsEnabled(d); }, notify::debugSettingsChanged},
      {[](UserDefaults& d) { SettingsStore::setShowVisualizationRedrawTiming(true, d); },
       [](const UserDefaults& d) { return SettingsStore::showVisualizationRedrawTiming(d); },
       notify::debugSettingsChanged},
  };
  for (const Case& c : cases) {
    // The observer captures these locals by reference, so they are declared before the token and
    // outlive it. The check runs inside the callback, where a post sent ahead of its write would
    // record false. Counting right after the setter also requires delivery to finish before the
    // setter returns.
    bool wasWrittenWhenPosted = false;
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(std::string(c.notification), [&](const Notification&) {
      ++posts;
      wasWrittenWhenPosted = c.isWritten(*defaults);
    });
    c.set(*defaults);
    EXPECT_EQ(posts, 1) << c.notification;
    EXPECT_TRUE(wasWrittenWhenPosted) << c.notification;
  }
}

TEST_F(SettingsStoreTest, SettersWithoutANotificationPostNothing) {
  testing::PostedNotifications all({notify::safeModeChanged, notify::analyticsSettingsChanged});
  SettingsStore::setAnalyticsDisclosureAcknowledged(true, *defaults);
  SettingsStore::setIncludeExpectedSystemUnreadablePaths(true, *defaults);
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::beta, *defaults);
  EXPECT_TRUE(all.posted.empty());
  // These reads show that the setters did store something, so the silence above does not come from
  // calls that had no effect.
  EXPECT_TRUE(SettingsStore::analyticsDisclosureAcknowledged(*defaults));
  EXPECT_TRUE(SettingsStore::includeExpectedSystemUnreadablePaths(*defaults));
}

TEST_F(SettingsStoreTest, ChoosingTheFirstRunAccessModeWritesBothKeysThenPostsOnce) {
  for (auto [mode, readOnly] : {std::pair{FilesystemAccessMode::cleanupEnabled, false},
                                std::pair{FilesystemAccessMode::readOnly, true}}) {
    // Both keys start opposite to the expected result, so neither can pass by being left alone.
    // For cleanupEnabled, safe mode starts true and must end false, and the chosen flag is cleared
    // each round.
    defaults->set(settings::safeModeEnabled.key, !readOnly);
    defaults->remove(settings::firstRunAccessModeChosen.key);
    int posts = 0;
    // Both keys must already be in place when the post arrives, since an observer may read either.
    // The count of one rules out a separate post for each key.
    auto token = NotificationCenter::defaultCenter().addObserver(
        std::string(notify::safeModeChanged), [&](const Notification&) {
          ++posts;
          EXPECT_TRUE(SettingsStore::firstRunAccessModeChosen(*defaults));
          EXPECT_EQ(SettingsStore::safeModeEnabled(*defaults), readOnly);
        });
    SettingsStore::chooseFirstRunAccessMode(mode, *defaults);
    EXPECT_EQ(posts, 1);
  }
}

// A stored false has to be told apart from a missing key, which reads as true here. Treating the
// two alike would turn analytics back on for a user who had switched it off.
TEST_F(SettingsStoreTest, ABooleanWhoseDefaultIsTrueReadsFalseOnceFalseIsStored) {
  EXPECT_TRUE(SettingsStore::analyticsCollectionEnabled(*defaults));
  SettingsStore::setAnalyticsCollectionEnabled(false, *defaults);
  EXPECT_FALSE(SettingsStore::analyticsCollectionEnabled(*defaults));
  // The fixture paces saves with a manual clock that this test does not move, so the save is
  // requested explicitly before the folder is opened again.
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_FALSE(SettingsStore::analyticsCollectionEnabled(*folder.open())) << "written to the file too";
}

}  // namespace
}  // namespace quorrel
