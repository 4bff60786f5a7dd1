/*
 * Drives a coordinator over fake resources and viewers, and checks which picked locations and
 * grants end in a presented viewer and which message is left when one is refused. A picked
 * location answers through a reply, so its result can be awaited; opening a grant gives no reply,
 * so its effects are read from the coordinator after the queue has run for a while. The
 * distribution mode and the other services are set before make(), and the coordinator is started
 * before anything is opened.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// Opening picked folders and granted roots through to a viewer window (fake viewers).
class AppCoordinatorAuthorizedOpeningTest : public CommandLineFixture {
 protected:
  bool openTarget(const std::string& location) {
    return await<ScanTargetOpening>([&](auto reply) {
             coordinator->openScanTarget(location, AnalyticsEvent::ScanSource::menu, std::move(reply));
           })
        .opened();
  }
  // The predicate is always false, so the queue runs for the full 200 ms instead of stopping at a
  // known event. The checks after a call see only what was finished within that time.
  void openGrant(const AuthorizedRoot& root,
                 AuthorizedRootResolutionIntent intent = AuthorizedRootResolutionIntent::openViewer) {
    coordinator->openAuthorizedRoot(root, intent);
    queue.drainUntil([] { return false; }, 200ms);
  }
  std::optional<std::string> message() const { return coordinator->authorizationErrorMessage(); }
  // How often a security scope was entered.
  long scopesEntered() {
    // The lock is held for the whole count, so code that records a call under the same mutex can't
    // change the list while it is being walked.
    FakeResourceAPI::Items& items = resources.items();
    const std::lock_guard lock(items.mutex);
    return std::ranges::count_if(items.calls, [](const std::string& call) { return call.starts_with("start "); });
  }
};

TEST_F(AppCoordinatorAuthorizedOpeningTest, APickedDirectoryOpensItsViewerAndAnythingElseSaysWhy) {
  directory("/data/photos", "/data/photos");
  directory("/data/two words", "/data/two words");
  file("/data/notes.txt");
  make().start();
  EXPECT_TRUE(openTarget("/data/photos"));
  EXPECT_TRUE(coordinator->viewerWindows().viewers().contains("/data/photos"));
  EXPECT_TRUE(openTarget("file:///data/two%20words")) << "a file URL is decoded";
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/data/photos", "/data/two words"}));

  for (const std::string location : {"/data/notes.txt", "/data/missing", "https://example.com/data", "data/photos"}) {
    // Without the clearing, the message left by the first refused location would satisfy the check
    // for the three that follow.
    coordinator->clearAuthorizationErrorMessage();
    EXPECT_FALSE(openTarget(location)) << location;
    EXPECT_EQ(message(), std::string(AppCoordinator::notADirectoryMessage)) << location;
  }
  const std::vector<std::string> asked = askedPaths();
  // Counts can't be negative, so a sum of 0 means that neither location was asked about.
  EXPECT_EQ(std::ranges::count(asked, "https://example.com/data") + std::ranges::count(asked, "data/photos"), 0)
      << "neither a web address nor a relative path is resolved";
}

TEST_F(AppCoordinatorAuthorizedOpeningTest, AResolutionEndingAfterShutdownBeganDoesNothing) {
  directory("/data/late", "/data/late");
  make().start();
  std::optional<ScanTargetOpening> answer;
  coordinator->openScanTarget("/data/late", AnalyticsEvent::ScanSource::menu,
                              [&](ScanTargetOpening opening) { answer = std::move(opening); });
  // Shutdown begins before the queue is drained, so the resolution's result can only be handled
  // afterwards. The reply must still arrive, as a refusal, with no viewer, no actor and no message
  // left behind.
  coordinator->shutDown([] {});
  ASSERT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, 10s));
  EXPECT_FALSE(answer->opened());
  EXPECT_TRUE(presentedViewers.empty());
  EXPECT_TRUE(actors.empty());
  EXPECT_FALSE(message());
}

TEST_F(AppCoordinatorAuthorizedOpeningTest, AppStoreOpensOnlyGrantedFoldersAndCachesTheirResolution) {
  services.distributionMode = DistributionMode::appStore;
  directory("/data", "/data");
  make().start();
  EXPECT_FALSE(openTarget("/data"));
  EXPECT_EQ(message(), std::string(AppCoordinator::authorizeFirstMessage));
  EXPECT_TRUE(presentedViewers.empty());

  grant({"/data"});
  const AuthorizedRoot data = coordinator->grants().roots().at(0);
  EXPECT_TRUE(openTarget("/data"));
  EXPECT_GE(scopesEntered(), 1) << "the viewer's scan runs under the grant";
  coordinator->releaseScan("/data", "closed", false, false);
  queue.drain();

  // The count is taken after the first scan was released and its tasks were drained, so the
  // comparison below covers only what openGrant asks.
  const std::size_t resolutions = askedPaths().size();
  openGrant(data);
  EXPECT_TRUE(coordinator->viewerWindows().viewers().contains("/data"));
  EXPECT_EQ(askedPaths().size(), resolutions) << "the grant's cached resolution is used";
}

TEST_F(AppCoordinatorAuthorizedOpeningTest, AppStoreRefusesStaleAndUnreachableGrants) {
  services.distributionMode = DistributionMode::appStore;
  directory("/data", "/data");
  make().start();
  grant({"/data", "/media/usb"});
  const AuthorizedRoot data = coordinator->grants().roots().at(0);

  // The copy keeps the grant's identifier but carries another path, so it no longer agrees with
  // the coordinator's own list and is refused as stale.
  AuthorizedRoot moved = data;
  moved.url = "/elsewhere";
  openGrant(moved);
  EXPECT_EQ(message(), std::string(AppCoordinator::staleAuthorizationMessage));

  const auto found = std::ranges::find(coordinator->grants().roots(), "/media/usb", &AuthorizedRoot::url);
  ASSERT_NE(found, coordinator->grants().roots().end());
  const AuthorizedRoot usb = *found;  // a copy: the refresh below replaces the list
  openGrant(usb);  // resolves as missing: the disk was ejected
  EXPECT_EQ(message(), std::string(AppCoordinator::grantUnavailableMessage));
  const auto status = std::ranges::find(coordinator->grants().statuses(), usb.id,
                                        &AuthorizedRootAuthorizationStatus::authorizationID);
  ASSERT_NE(status, coordinator->grants().statuses().end());
  EXPECT_NE(status->state, AuthorizedRootResolutionState::valid) << "recorded unavailable and refreshed";
  EXPECT_TRUE(presentedViewers.empty());
}

TEST_F(AppCoordinatorAuthorizedOpeningTest, OutsideTheAppStoreAGrantOpensDirectlyAndWatchingAVolumeAsksFirst) {
  directory("/data", "/data");
  classify("/media/disk", Resolution{Resolution::Directory{volume("/media/disk")}});
  int questions = 0;
  bool confirms = false;
  // The answer is posted to the queue, so the coordinator gets it after the question has returned.
  // The value of confirms is copied into the task when the question is asked, so changing the
  // variable affects later questions only.
  services.confirmWholeVolumeWatch = [&](std::function<void(bool)> answered) {
    ++questions;
    queue.post([answered = std::move(answered), confirms] { answered(confirms); });
  };
  make().start();
  // This grant is built by hand and never passed to grant(), so it opens without being in the
  // coordinator's list.
  openGrant(AuthorizedRoot({"grant:a"}, "/data", "Data", std::nullopt));
  EXPECT_EQ(presentedViewers, std::vector<std::string>{"/data"});
  EXPECT_EQ(scopesEntered(), 0) << "no security scope outside the App Store";

  openGrant(AuthorizedRoot({"grant:m"}, "/missing", "Gone", std::nullopt));
  EXPECT_EQ(message(), std::string(AppCoordinator::notADirectoryMessage));

  const AuthorizedRoot disk({"grant:d"}, "/media/disk", "Disk", std::nullopt);
  openGrant(disk, AuthorizedRootResolutionIntent::startWatch);
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(coordinator->handles().contains("/media/disk")) << "declined";
  confirms = true;
  openGrant(disk, AuthorizedRootResolutionIntent::startWatch);
  EXPECT_TRUE(coordinator->handles().contains("/media/disk"));
  // The declined and the accepted request for the disk each asked once, which makes 2. The folder
  // must leave the count there.
  openGrant(AuthorizedRoot({"grant:w"}, "/data", "Data", std::nullopt), AuthorizedRootResolutionIntent::startWatch);
  EXPECT_EQ(questions, 2) << "a folder is watched without asking";
}

}  // namespace
}  // namespace quorrel::testing
