/*
 * Checks what a new list of mounted volumes does to roots that are already scanned and shown. The
 * first test opens a viewer on a root, applies a mount list, and compares the runtime handle, the
 * viewer and the abort reason with the expected fate, building a new coordinator for each row. The
 * second does the same for a root granted in app store mode, where the viewer outlives the
 * runtime. The queue is drained after each mount list, because the actor's abort is looked for
 * only once queued work has run.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

class AppCoordinatorMountsTest : public CommandLineFixture {
 protected:
  // With this setting on, the tests can look up a viewer under the root URL of the volume it was
  // opened for.
  AppCoordinatorMountsTest() { SettingsStore::setSeparateWindowPerVolume(true, *services.defaults); }

  static VolumeInfo source(const std::string& root, ScanRootKind kind, std::optional<std::string> backing,
                           std::optional<std::string> uuid) {
    return VolumeInfo::make(root, kind, std::move(backing), "Source", true, false, true, true, "ext4", std::move(uuid));
  }
  static VolumeInfo mount(const std::string& root, std::optional<std::string> uuid) {
    return source(root, ScanRootKind::volume, std::nullopt, std::move(uuid));
  }
};

// What a fresh mount list does to a root held by a runtime and an open viewer.
TEST_F(AppCoordinatorMountsTest, EachMountListKeepsReplacesOrEjectsARootByItsKindBackingAndIdentity) {
  enum class Fate { kept, replaced, ejected };
  struct Case {
    std::string name;
    VolumeInfo root;
    std::vector<VolumeInfo> mounted;
    Fate fate;
  };
  const VolumeInfo usbVolume = source("/media/usb", ScanRootKind::volume, std::nullopt, "U");
  // The folder names its mount as backing, so it is judged by what is mounted at /media/usb and
  // not by its own path. homeFolder has no backing, so no mount list can take it away.
  const VolumeInfo usbFolder = source("/media/usb/photos", ScanRootKind::directory, "/media/usb", "U");
  const VolumeInfo homeFolder = source("/home/me/x", ScanRootKind::directory, std::nullopt, std::nullopt);
  const VolumeInfo tmpfs = source("/run/scratch", ScanRootKind::volume, std::nullopt, std::nullopt);
  const std::vector<VolumeInfo> elsewhere = {mount("/media/other", "O")};
  const std::vector<Case> cases = {
      {"still mounted", usbVolume, {mount("/media/usb", "U")}, Fate::kept},
      {"another disk at the mount", usbVolume, {mount("/media/usb", "V")}, Fate::replaced},
      {"another disk under a folder's mount", usbFolder, {mount("/media/usb", "V")}, Fate::replaced},
      {"a volume without UUID is never replaced", tmpfs, {mount("/run/scratch", "V")}, Fate::kept},
      {"a matching mount without UUID replaces nothing", usbVolume, {mount("/media/usb", std::nullopt)}, Fate::kept},
      {"unplugged", usbVolume, elsewhere, Fate::ejected},
      {"a folder whose disk is gone", usbFolder, elsewhere, Fate::ejected},
      {"a system-disk folder survives", homeFolder, elsewhere, Fate::kept},
      {"an empty list keeps folders", homeFolder, {}, Fate::kept},
      {"an empty list ejects volumes", usbVolume, {}, Fate::ejected},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    make().start();
    coordinator->openViewer(test.root, AnalyticsEvent::ScanSource::menu);
    queue.drain();
    ASSERT_TRUE(coordinator->viewerWindows().viewers().contains(test.root.rootURL));
    const auto viewer = std::static_pointer_cast<FakeViewer>(coordinator->viewerWindows().viewers().at(test.root.rootURL));
    // Each case opens one more root, so the actor it works with is the last one made.
    FakeVolumeActor& actor = *actors.back();

    coordinator->applyMountedVolumes(test.mounted);
    queue.drain();
    const bool kept = test.fate == Fate::kept;
    EXPECT_EQ(coordinator->handles().contains(test.root.rootURL), kept);
    EXPECT_EQ(coordinator->viewerWindows().viewers().contains(test.root.rootURL), kept);
    EXPECT_EQ(std::ranges::count(viewer->calls, "close"), kept ? 0 : 1);
    // A kept root also picks the ejection reason here, and then expects to find it zero times.
    const std::string_view reason =
        test.fate == Fate::replaced ? AppCoordinator::replacedMountReason : AppCoordinator::volumeEjectedReason;
    EXPECT_EQ(actor.count("abort: " + std::string(reason)), kept ? 0 : 1);

    coordinator->shutDown([] {});
    queue.drain();
  }
}

TEST_F(AppCoordinatorMountsTest, AnEjectedGrantKeepsItsViewerAndIsMarkedUnavailable) {
  services.distributionMode = DistributionMode::appStore;
  const VolumeInfo usb = mount("/media/usb", "U");
  make().start();
  coordinator->applyMountedVolumes({usb});
  grant({"/media/usb"});
  coordinator->openViewer(usb, AnalyticsEvent::ScanSource::menu);
  queue.drain();
  ASSERT_TRUE(coordinator->viewerWindows().viewers().contains("/media/usb"));
  FakeVolumeActor& actor = *actors.back();

  coordinator->applyMountedVolumes({mount("/media/other", "O")});
  // The predicate is never true, so the wait ends by its time limit, which leaves room for work
  // that is posted to the queue a little later.
  queue.drainUntil([&] { return false; }, 200ms);
  EXPECT_TRUE(coordinator->viewerWindows().viewers().contains("/media/usb")) << "the user sees what went away";
  EXPECT_FALSE(coordinator->handles().contains("/media/usb"));
  // An ejected grant aborts with ejectedVolumeReason, a different constant from the
  // volumeEjectedReason expected in the table above.
  EXPECT_EQ(actor.count("abort: " + std::string(AppCoordinator::ejectedVolumeReason)), 1);
  ASSERT_EQ(coordinator->grants().statuses().size(), 1u);
  EXPECT_EQ(coordinator->grants().statuses()[0].state, AuthorizedRootResolutionState::unavailable);
}

}  // namespace
}  // namespace quorrel::testing
