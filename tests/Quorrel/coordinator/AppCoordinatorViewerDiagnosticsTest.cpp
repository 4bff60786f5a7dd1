/*
 * Checks what the coordinator answers when a viewer's presentation is changed or closed on
 * request. A test first takes a sample of the runtime behind a root, then hands that sample back
 * with the request; the coordinator compares it with the runtime it finds before and after the
 * work and reports one outcome: settled, unavailable or absent. The fixture's `select` runs a
 * request to its end, and `onWait` lets a test disturb the runtime between the request and its
 * publication. The last test covers shutdown of an open viewer instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

using PublicationState = QuorrelCLIViewerPublicationState;

class AppCoordinatorViewerDiagnosticsTest : public CommandLineFixture {
 protected:
  // A watched root with a viewer on the same actor, as a viewer window holds its runtime's actor.
  std::shared_ptr<FakeViewer> viewedRuntime(const std::string& path) {
    watch(path);
    // Takes the newest entry of `actors`, so the watch has to come first: the sample matches the
    // viewer because both refer to this actor.
    auto viewer = std::make_shared<FakeViewer>(actors.back(), path);
    coordinator->registerViewer(localFolder(path), viewer);
    return viewer;
  }
  std::optional<QuorrelCLIViewerControlDiagnostics> select(const std::string& path, const CLIViewerRuntimeSample& before,
                                                           int kind, FakeViewer* publishing = nullptr) {
    // The outer optional says whether the callback ran, the inner one whether it brought a record.
    // A request that yields no record must still call back.
    std::optional<std::optional<QuorrelCLIViewerControlDiagnostics>> answer;
    coordinator->cliViewerDiagnostics(path, before, kind, false, std::chrono::seconds(30),
                                      [&](auto given) { answer = std::move(given); });
    // A publication is pending when the viewer was really asked to wait. `onWait` runs before it
    // is published, so whatever it changes is already in place when the coordinator looks at the
    // runtime again.
    if (publishing != nullptr && publishing->pendingPublication) {
      onWait();
      publishing->publish({PublicationState::settled, std::nullopt});
    }
    // The answer may arrive through the queue, so it is read after draining.
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer ? *answer : std::nullopt;
  }
  // Does nothing unless a test replaces it; called by `select` while a publication is pending.
  std::function<void()> onWait = [] {};
};

TEST_F(AppCoordinatorViewerDiagnosticsTest, ASelectionReportsThePublicationOfTheSameRuntime) {
  make().start();
  const std::shared_ptr<FakeViewer> viewer = viewedRuntime("/r");
  // Set ahead of the sample, which copies the revision: the record's "before" value is then 4.
  viewer->revision = 4;
  const CLIViewerRuntimeSample before = *coordinator->cliViewerRuntimeSample("/r");
  EXPECT_TRUE(before.viewerPresent);

  // Kind 3 reaches the viewer as "wait 3" and comes back in the record as "columns".
  const auto record = select("/r", before, 3, viewer.get());
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(viewer->calls, std::vector<std::string>{"wait 3"});
  EXPECT_EQ(record->action, "select");
  EXPECT_EQ(record->requestedKind, "columns");
  EXPECT_EQ(record->outcome, PublicationState::settled);
  EXPECT_EQ(record->afterActorInstanceID, before.actorInstanceID);
  EXPECT_EQ(record->beforePresentationRevision, 4u);
  EXPECT_TRUE(record->afterViewerPresent);
  EXPECT_FALSE(select("/r", before, 6).has_value()) << "no visualisation asked for";
}

TEST_F(AppCoordinatorViewerDiagnosticsTest, ARuntimeThatChangedMakesTheAnswerUnavailable) {
  make().start();
  const std::shared_ptr<FakeViewer> viewer = viewedRuntime("/r");
  const CLIViewerRuntimeSample before = *coordinator->cliViewerRuntimeSample("/r");
  onWait = [&] {  // a rescan starts a new generation while the publication is awaited
    FakeVolumeActor& actor = *actors.back();
    ++actor.snapshot.scanGeneration;
    report(actor, VolumeTier::liveLocal, VolumeScanState::scanning);
  };
  const auto pending = select("/r", before, 0, viewer.get());
  ASSERT_TRUE(pending.has_value());
  // The viewer did publish `settled`, yet the generation is now one above the sampled one, so that
  // result may not be reported.
  EXPECT_EQ(pending->outcome, PublicationState::unavailable);
  EXPECT_EQ(pending->message,
            "The exact-root scan runtime or production viewer changed while publication was pending; the old result "
            "was discarded.");

  // A fresh sample, taken after the rescan. With the earlier one the generation would already
  // differ, and the viewer's replacement would not be what is tested.
  const CLIViewerRuntimeSample beforeReplacement = *coordinator->cliViewerRuntimeSample("/r");
  // Shares the actor of the viewer it replaces, which leaves the viewer's identity as the
  // difference.
  auto replacement = std::make_shared<FakeViewer>(actors.back(), "/r");
  coordinator->registerViewer(localFolder("/r"), replacement);
  EXPECT_EQ(select("/r", beforeReplacement, 0)->outcome, PublicationState::unavailable);
  EXPECT_TRUE(replacement->calls.empty()) << "a viewer that replaced the sampled one is not asked";

  watch("/m");
  const std::shared_ptr<FakeViewer> ownActor = openFakeViewer("/m");  // not the runtime's actor
  // The sample is current here, so nothing changed since it was taken; the viewer's actor
  // differing from the watched one is enough to refuse, before the viewer is asked.
  const auto mismatched = select("/m", *coordinator->cliViewerRuntimeSample("/m"), 0);
  EXPECT_EQ(mismatched->outcome, PublicationState::unavailable);
  EXPECT_EQ(mismatched->message, "The exact-root scan runtime or production viewer changed before publication began.");
  EXPECT_TRUE(ownActor->calls.empty());

  watch("/bare");
  const auto absent = select("/bare", *coordinator->cliViewerRuntimeSample("/bare"), 1);
  EXPECT_EQ(absent->outcome, PublicationState::absent);
  EXPECT_EQ(absent->message,
            "No production viewer is open for this exact root. Run `quorrel viewer open ROOT` first.");
}

TEST_F(AppCoordinatorViewerDiagnosticsTest, ClosingTheViewerOfACompletedScanMayReleaseItsRuntime) {
  // With a limit of zero, a completed scan stays in memory just as long as its viewer is open.
  services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{0}));
  make().start();
  // This scan is not reported complete, so the limit does not touch it and the close can settle.
  const std::shared_ptr<FakeViewer> running = viewedRuntime("/running");
  const auto kept = coordinator->cliCloseViewerDiagnostics("/running", *coordinator->cliViewerRuntimeSample("/running"));
  EXPECT_EQ(running->calls, std::vector<std::string>{"close"});
  EXPECT_EQ(kept.outcome, PublicationState::settled);
  EXPECT_FALSE(kept.afterViewerPresent);
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());

  const std::shared_ptr<FakeViewer> done = viewedRuntime("/done");
  report(*actors.back(), VolumeTier::snapshot, VolumeScanState::complete);  // kept while its viewer is open
  ASSERT_TRUE(coordinator->handles().contains("/done"));
  const auto released = coordinator->cliCloseViewerDiagnostics("/done", *coordinator->cliViewerRuntimeSample("/done"));
  // The close itself worked, but no runtime is left to sample afterwards: hence `unavailable` and
  // no actor identity, where the running scan gave `settled`.
  EXPECT_EQ(released.action, "close");
  EXPECT_EQ(released.outcome, PublicationState::unavailable);
  EXPECT_EQ(released.message, "Closing the viewer also released the completed runtime under the current retention setting.");
  EXPECT_FALSE(released.afterActorInstanceID.has_value());
  EXPECT_FALSE(coordinator->handles().contains("/done"));
}

TEST_F(AppCoordinatorViewerDiagnosticsTest, ShuttingDownClosesEveryViewerAndShutsItsActorDown) {
  make().start();
  const std::shared_ptr<FakeViewer> viewer = openFakeViewer("/v");
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  queue.drain();
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(viewer->calls, std::vector<std::string>{"close"});
  // Exactly one shutdown: a second one would fail the count.
  EXPECT_EQ(viewerActors.back()->count("shutdown"), 1);
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());
}

}  // namespace
}  // namespace quorrel::testing
