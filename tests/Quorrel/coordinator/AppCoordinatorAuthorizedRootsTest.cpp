/*
 * Checks how the coordinator's grants, and the scans running under them, follow the user choosing,
 * forgetting or replacing a folder and a granted folder moving or being ejected. The folder
 * chooser is replaced by one that returns a preset path, and the fake grant resources decide
 * whether saving fails and where a bookmark resolves. A grant is made before its path is watched;
 * the fake actor then records an abort with its reason, which tells the different causes of a
 * release apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

class AppCoordinatorAuthorizedRootsTest : public CommandLineFixture {
 protected:
  AppCoordinatorAuthorizedRootsTest() {
    // The path is read each time the chooser is shown, so a test can change it between calls. An
    // empty value plays the part of a user who cancels.
    services.chooseAuthorizedRoot = [this](const std::optional<std::string>&) {
      ++choosersShown;
      return chosen;
    };
  }
  std::optional<AuthorizedRoot> authorize() {
    return await<std::optional<AuthorizedRoot>>(
        [&](auto reply) { coordinator->authorizeNewRoot(std::nullopt, std::move(reply)); });
  }
  // Call this only while exactly one grant exists: a failed expectation doesn't stop the function,
  // and front() needs a list that isn't empty. The result is a copy, so it stays usable after a
  // refresh replaces the list.
  AuthorizedRoot onlyGrant() {
    EXPECT_EQ(coordinator->grants().roots().size(), 1u);
    return coordinator->grants().roots().front();
  }
  void refresh() {
    bool done = false;
    coordinator->refreshAuthorizedRootsAndWait([&] { done = true; });
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs the helper to return void.
    ASSERT_TRUE(queue.drainUntil([&] { return done; }, std::chrono::seconds(20)));
  }

  std::optional<std::string> chosen;
  int choosersShown = 0;
};

TEST_F(AppCoordinatorAuthorizedRootsTest, OutsideTheAppStoreBuildNothingIsAskedAndNothingIsListed) {
  chosen = "/data";
  make().start();
  EXPECT_EQ(authorize(), std::nullopt);
  EXPECT_EQ(await<std::optional<AuthorizedRoot>>([&](auto reply) {
              coordinator->reauthorizeRoot({"grant:x"}, std::nullopt, std::move(reply));
            }),
            std::nullopt);
  // A folder was ready to be chosen, so the empty results above come from the chooser not being
  // shown and not from a cancelled choice.
  EXPECT_EQ(choosersShown, 0);
  grant({"/data"});
  EXPECT_TRUE(coordinator->grants().roots().empty());
  EXPECT_TRUE(coordinator->grants().statuses().empty());
}

TEST_F(AppCoordinatorAuthorizedRootsTest, AChosenFolderIsGrantedAndEachWaitForTheUserIsTracked) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  std::vector<std::optional<AccessWaitOutcome>> outcomes;
  const ObservationToken resolved = coordinator->accessWaitTracker().observeLastResolved(
      [&](const std::optional<AccessWaitTracker::Interval>& interval) {
        // The observer can be handed an empty interval. Skipping it leaves one entry for each
        // resolved wait.
        if (interval) {
          outcomes.push_back(interval->outcome);
        }
      });
  EXPECT_EQ(authorize(), std::nullopt) << "cancelled";
  chosen = "/data";
  // From here the user does choose a folder, but saving access to it fails. That must count as
  // failed and leave a message, unlike the cancelled choice before it.
  grantResources.items().creationFailure = FilesystemAccessError::permissionDenied;
  EXPECT_EQ(authorize(), std::nullopt);
  EXPECT_EQ(coordinator->authorizationErrorMessage(), "Quorrel couldn\u2019t save access to that folder. Please try again.");
  grantResources.items().creationFailure.reset();
  const std::optional<AuthorizedRoot> granted = authorize();
  ASSERT_TRUE(granted.has_value());
  EXPECT_EQ(granted->url, "/data");
  EXPECT_EQ(coordinator->grants().roots(), std::vector<AuthorizedRoot>{*granted});
  // The successful attempt has to remove the message that the failed one left.
  EXPECT_FALSE(coordinator->authorizationErrorMessage().has_value());
  EXPECT_EQ(outcomes, (std::vector<std::optional<AccessWaitOutcome>>{
                          AccessWaitOutcome::cancelled, AccessWaitOutcome::failed, AccessWaitOutcome::selectionMade}));
}

TEST_F(AppCoordinatorAuthorizedRootsTest, ForgettingAGrantClosesItsViewerAndRetiresItsScan) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/data"});
  const AuthorizedRoot data = onlyGrant();
  FakeVolumeActor& actor = watch("/data");
  // The viewer is built on the actor that watch() has just created, so the handle and the viewer
  // share it. Forgetting the grant must still abort it and shut it down once, not once for each of
  // them.
  const auto viewer = std::make_shared<FakeViewer>(actors.back(), "/data");
  coordinator->registerViewer(localFolder("/data"), viewer, data);
  coordinator->forgetAuthorizedRoot(data.id);
  queue.drainUntil([&] { return coordinator->grants().roots().empty(); }, std::chrono::seconds(20));
  EXPECT_TRUE(coordinator->grants().roots().empty());
  EXPECT_EQ(viewer->calls, std::vector<std::string>{"close"});
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());
  EXPECT_EQ(actor.count("abort: Folder authorization was forgotten."), 1);
  EXPECT_EQ(actor.count("shutdown"), 1);
}

TEST_F(AppCoordinatorAuthorizedRootsTest, AGrantThatMovedReleasesItsRuntimeButKeepsTheViewer) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/data"});
  FakeVolumeActor& actor = watch("/data");
  const auto viewer = std::make_shared<FakeViewer>(actors.back(), "/data");
  coordinator->registerViewer(localFolder("/data"), viewer, onlyGrant());
  // The saved bookmark for /data now leads to /moved, so the next refresh finds the same grant
  // under another path.
  grantResources.items().resolutions[FakeResourceAPI::bookmarkText(1, "/data")] = BookmarkResolution{"/moved", false};
  refresh();
  EXPECT_EQ(onlyGrant().url, "/moved");
  EXPECT_FALSE(coordinator->handles().contains("/data"));
  EXPECT_TRUE(viewer->calls.empty()) << "the user keeps seeing the viewer";
  EXPECT_EQ(actor.count("abort: Folder authorization is no longer valid."), 1);
}

TEST_F(AppCoordinatorAuthorizedRootsTest, RefreshingHandlesReadsTheGrantsFirst) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/data", "/kept"});
  FakeVolumeActor& moved = watch("/data");
  FakeVolumeActor& kept = watch("/kept");
  // The count is kept as a baseline because watching may already have asked for the status. The
  // check at the end then measures the refresh alone.
  const int keptAsked = kept.count("scanStatus");
  grantResources.items().resolutions[FakeResourceAPI::bookmarkText(1, "/data")] = BookmarkResolution{"/moved", false};
  bool done = false;
  // Only the handle refresh is called, so it has to notice the moved folder by itself. The actor
  // for /data is released with the authorization reason, while the one for /kept is asked once
  // more.
  coordinator->refreshHandleStatuses([&] { done = true; });
  ASSERT_TRUE(queue.drainUntil([&] { return done; }, std::chrono::seconds(20)));
  EXPECT_FALSE(coordinator->handles().contains("/data")) << "released, not refreshed";
  EXPECT_EQ(moved.count("abort: Folder authorization is no longer valid."), 1);
  EXPECT_EQ(kept.count("scanStatus"), keptAsked + 1);
}

TEST_F(AppCoordinatorAuthorizedRootsTest, AReplacedGrantReleasesWhatRanUnderTheOldOne) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/old"});
  FakeVolumeActor& actor = watch("/old");
  chosen = "/new";
  const std::optional<AuthorizedRoot> replacement = await<std::optional<AuthorizedRoot>>(
      [&](auto reply) { coordinator->reauthorizeRoot(onlyGrant().id, std::nullopt, std::move(reply)); });
  ASSERT_TRUE(replacement.has_value());
  EXPECT_EQ(onlyGrant().url, "/new");
  // Tasks of the release may still be queued when the reply arrives, so they are run before the
  // actor is checked.
  queue.drain();
  EXPECT_EQ(actor.count("abort: Folder authorization was replaced."), 1);
  EXPECT_TRUE(coordinator->handles().empty()) << "nothing starts for the new grant";
}

TEST_F(AppCoordinatorAuthorizedRootsTest, AGrantedVolumeThatWasEjectedIsReleasedAndMarkedUnavailable) {
  services.distributionMode = DistributionMode::appStore;
  // The name is set before the grant is made, because the status is looked up by this display name
  // at the end.
  grantResources.items().names["/mnt/usb"] = "USB";
  make().start();
  coordinator->applyMountedVolumes({volume("/mnt/usb"), volume("/mnt/other")});
  grant({"/mnt/usb", "/mnt/other"});
  coordinator->startWatching(volume("/mnt/usb"), AnalyticsEvent::ScanSource::menu);
  coordinator->startWatching(volume("/mnt/other"), AnalyticsEvent::ScanSource::menu);
  queue.drain();
  ASSERT_EQ(coordinator->handles().size(), 2u);
  // The new list lacks /mnt/usb, and that difference is what tells the coordinator of the
  // ejection. The volume that stays mounted shows that only the missing one is released.
  coordinator->applyMountedVolumes({volume("/mnt/other")});
  // Waiting for two statuses alone could end on a list from before the ejection, so one of them
  // must also be unavailable.
  queue.drainUntil([&] { return coordinator->grants().statuses().size() == 2 &&
                                std::ranges::any_of(coordinator->grants().statuses(), [](const auto& status) {
                                  return status.state == AuthorizedRootResolutionState::unavailable;
                                }); },
                   std::chrono::seconds(20));
  EXPECT_FALSE(coordinator->handles().contains("/mnt/usb"));
  EXPECT_TRUE(coordinator->handles().contains("/mnt/other"));
  // Actors are kept in the order of creation, and /mnt/usb was watched first.
  EXPECT_EQ(actors[0]->count("abort: Authorized volume ejected."), 1);
  const auto usb = std::ranges::find(coordinator->grants().statuses(), "USB",
                                     &AuthorizedRootAuthorizationStatus::displayName);
  ASSERT_NE(usb, coordinator->grants().statuses().end());
  EXPECT_EQ(usb->state, AuthorizedRootResolutionState::unavailable);
}

}  // namespace
}  // namespace quorrel::testing
