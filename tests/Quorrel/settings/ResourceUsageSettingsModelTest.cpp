/*
 * Checks the memory settings model: its threshold arithmetic, its stored switches, and the
 * two-step release of a completed scan. The model reaches the scans through a set of callbacks,
 * which the fixture answers from plain fields and logs as strings. Settings go the other way,
 * through the defaults store, and each change is seen as a notification. A release has to be
 * requested and then confirmed, and the permission to release is tested with the answer both
 * refused and granted.
 */
#include "Quorrel/settings/ResourceUsageSettingsModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;
// 1024 * 1024 * 1024 bytes, typed as 64-bit so that products such as 64 * kResourceGiB do not
// overflow.
constexpr std::int64_t kResourceGiB = 1'073'741'824;

class ResourceUsageSettingsModelTest : public testing::SettingsDefaultsTest {
 protected:
  ResourceUsageSettingsModel makeModel() {
    // The callbacks capture the fixture and read its fields when they are called. A test can
    // therefore change items or releasable after the model is made and the model sees the new
    // value. The last argument is the installed memory, fixed at 16 GiB so that captions do not
    // vary with the machine.
    return ResourceUsageSettingsModel(
        defaults,
        {.items = [this] { return items; },
         .canRelease = [this](const std::string&) { return releasable; },
         .discardDuplicateJob = [this](const std::string& rootURL) { calls.push_back("discard " + rootURL); },
         .release = [this](const std::string& rootURL,
                           const std::string& reason) { calls.push_back("release " + rootURL + ": " + reason); },
         .changes = {ObservationSubscriptions<>(itemsChanged)}},
        16 * kResourceGiB);
  }

  std::vector<RetainedScanMemoryItem> items{
      {.id = "/data/photos", .displayName = "photos", .rootPath = "/data/photos", .lastAccessedAt = {}}};
  bool releasable = true;
  std::vector<std::string> calls;
  ObservationSignal<> itemsChanged;
  testing::PostedNotifications posted{{notify::scanMemorySettingsChanged, notify::watchFatigueSettingsChanged}};
};

TEST_F(ResourceUsageSettingsModelTest, SignificantUseStartsAtAGibibyteAndIsCappedAtFive) {
  // The threshold is a tenth of the installed memory, held between 1 and 5 GiB. 8 GiB would give
  // 0.8 and is raised to 1; 16 GiB gives 1,717,986,918.4 bytes, cut to whole bytes; 64 GiB would
  // give 6.4 and is lowered to 5.
  for (const auto& [installed, significant] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {8 * kResourceGiB, kResourceGiB},
           {10 * kResourceGiB, kResourceGiB},
           {16 * kResourceGiB, 1'717'986'918},
           {64 * kResourceGiB, 5 * kResourceGiB},
       }) {
    EXPECT_EQ(ResourceUsageSettingsModel::significantUseBytes(installed), significant) << installed;
  }
  // The caption counts in binary units: a tenth of 16 GiB reads as 1.6, where decimal units would
  // give 1.7.
  EXPECT_NE(makeModel().reliefCaption().find("starts at about 1.6 GB;"), std::string::npos);
}

TEST_F(ResourceUsageSettingsModelTest, StoredCountsOutsideTheRangeShowTwo) {
  const auto fresh = makeModel();
  EXPECT_EQ(fresh.maximumRetainedClosedScans(), 2);
  EXPECT_TRUE(fresh.automaticReleaseEnabled());
  EXPECT_TRUE(fresh.watchFatigueWarningEnabled());
  // The nearest values outside 0 to 10. A bad stored count falls back to the default of 2 and is
  // not pulled to the nearest end.
  for (const std::int64_t stored : {11, -1}) {
    defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(stored));
    EXPECT_EQ(makeModel().maximumRetainedClosedScans(), 2) << stored;
  }
}

TEST_F(ResourceUsageSettingsModelTest, EachSwitchWritesAndAnnouncesItsChange) {
  auto model = makeModel();
  model.setMaximumRetainedClosedScans(0);
  EXPECT_EQ(model.retainedCountCaption(),
            "0 means a completed scan is forgotten as soon as no scan window is open. This limit always applies.");
  // A count set through the model is clamped instead: 40 is stored as 10.
  model.setMaximumRetainedClosedScans(40);
  model.setAutomaticReleaseEnabled(false);
  model.setWatchFatigueWarningEnabled(false);
  EXPECT_EQ(defaults->integerValue(settings::maximumRetainedClosedScans.key), 10);
  EXPECT_EQ(defaults->boolValue(settings::automaticCompletedScanReleaseEnabled.key), false);
  EXPECT_EQ(defaults->boolValue(settings::watchFatigueWarningEnabled.key), false);
  std::vector<std::string> names;
  for (const Notification& notification : posted.posted) {
    names.push_back(notification.name);
  }
  // Four setter calls, four posts, in call order. Making the model adds none, and the fatigue
  // switch has a name of its own, so its listeners are not woken by memory changes.
  EXPECT_EQ(names, (std::vector<std::string>{std::string(notify::scanMemorySettingsChanged),
                                             std::string(notify::scanMemorySettingsChanged),
                                             std::string(notify::scanMemorySettingsChanged),
                                             std::string(notify::watchFatigueSettingsChanged)}));
}

TEST_F(ResourceUsageSettingsModelTest, ForgettingReleasesOnlyAScanThatMayStillBeReleased) {
  auto model = makeModel();
  releasable = false;
  model.requestRelease(items[0]);
  EXPECT_EQ(ResourceUsageSettingsModel::confirmationMessage(items[0]),
            "Quorrel will forget the completed scan for photos. Its files and the separate Memory Timeline will not be "
            "changed. A new scan will be required to view it again.");
  // With the permission refused, confirming calls neither callback, yet the pending request is
  // still cleared so the question does not stay open.
  model.confirmRelease();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(model.pendingRelease(), std::nullopt);

  releasable = true;
  model.requestRelease(items[0]);
  model.confirmRelease();
  // The order is part of the check: the duplicate job is discarded before the scan is released.
  EXPECT_EQ(calls, (std::vector<std::string>{"discard /data/photos",
                                             "release /data/photos: Completed scan was released from memory."}));
  EXPECT_EQ(model.pendingRelease(), std::nullopt);
}

TEST_F(ResourceUsageSettingsModelTest, TheListIsAlwaysTheCoordinatorsCurrentOne) {
  auto model = makeModel();
  int changes = 0;
  const auto token = model.changed.subscribe([&changes] { ++changes; });
  // The list is changed before the signal, as a listener may read it during the emit. The model
  // passes the signal on once and then returns the new list, so it holds no stale copy.
  items.clear();
  itemsChanged.emit();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(model.retainedScans().empty());
}

}  // namespace
}  // namespace quorrel
