/*
 * Checks that the volumes tab model follows three things changed outside it: volume icons, the
 * auto-scan setting and the list of mounted volumes. The fixture owns the list and the signal that
 * announces a change to it, while icon and setting changes reach the model through notifications,
 * which a recorder counts.
 */
#include "Quorrel/settings/VolumesTabModel.h"

#include <gtest/gtest.h>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

VolumeInfo settingsVolumeAt(std::string path) {
  VolumeInfo volume;
  volume.rootURL = std::move(path);
  volume.name = "Data";
  volume.isLocal = true;
  return volume;
}

class VolumesTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  VolumesTabModel makeModel() {
    // The lambda reads the fixture's list when it is called, not when the model is built, so the
    // model must not outlive the fixture.
    return VolumesTabModel(defaults, {.volumes = [this] { return mounted; }, .changed = ObservationSubscriptions<>(mountsChanged)});
  }

  std::vector<VolumeInfo> mounted{settingsVolumeAt("/media/data")};
  ObservationSignal<> mountsChanged;
  testing::PostedNotifications posted{{notify::volumeIconsChanged, notify::volumeRailAutoScanChanged}};
};

TEST_F(VolumesTabModelTest, IconChangesFromAnywhereRedrawAndResetPostsWithoutAnOverride) {
  auto model = makeModel();
  VolumeIconStore::setSymbol("film", mounted[0], *defaults);
  EXPECT_EQ(model.iconRevision(), 1u);
  // The first reset removes the film symbol and the second finds no override, yet both count: one
  // change plus two resets gives 3.
  model.resetIcon(mounted[0]);
  model.resetIcon(mounted[0]);
  EXPECT_EQ(model.iconRevision(), 3u);
  EXPECT_EQ(posted.posted.size(), 3u);
  EXPECT_EQ(VolumeIconStore::icon(mounted[0], *defaults), VolumeIconValue{VolumeIconValue::Symbol{"externaldrive"}});
}

TEST_F(VolumesTabModelTest, RestoredAutoScanIsShownOffAndWrittenBackOnce) {
  SettingsStore::setVolumeRailAutoScanUnscannedSelection(true, *defaults);
  auto model = makeModel();
  ASSERT_TRUE(model.autoScanUnscannedSelection());
  posted.posted.clear();
  // A raw removal announces nothing, so the notification is posted by hand on the next line.
  defaults->remove(settings::volumeRailAutoScanUnscannedSelection.key);
  NotificationCenter::defaultCenter().post(std::string(notify::volumeRailAutoScanChanged));
  EXPECT_FALSE(model.autoScanUnscannedSelection());
  EXPECT_EQ(model.autoScanCaption(), "Rail selection only switches to volumes that already have retained scan data.");
  EXPECT_EQ(defaults->boolValue(settings::volumeRailAutoScanUnscannedSelection.key), false);
  // The post made by the test and the one from the model writing the value back.
  EXPECT_EQ(posted.posted.size(), 2u);
}

TEST_F(VolumesTabModelTest, FollowsTheMountedList) {
  auto model = makeModel();
  mounted.push_back(settingsVolumeAt("/media/photos"));
  mountsChanged.emit();
  EXPECT_EQ(model.volumes().size(), 2u);
}

}  // namespace
}  // namespace quorrel
