/*
 * Checks what the viewer model does when the user asks for a rescan: which paths qualify, whether
 * one becomes a full or a targeted rescan, what the user is told, and what is dropped from the old
 * tree. Requests pass from rescans() through optional crash-loop hooks, which may refuse them, to
 * a fake actor that records each call and answers with a preset outcome. Answers reach the model
 * when the queue is drained, so a toast read before draining is the progress message and one read
 * after it is the result. The fixture begins with a finished scan, because the scan state decides
 * between a full rescan, a targeted one and a refusal.
 */
#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::FakeVolumeActor;
using testing::ViewerModelHarness;
using Outcome = VolumeTargetedRescanOutcome;

// Thousands grouped with a comma, whatever locales the machine has installed.
struct ViewerRescanCommaGrouping : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  // The character with value 3, not the digit '3': the grouping string gives group sizes as
  // numbers, so 1001 is written "1,001".
  std::string do_grouping() const override { return "\3"; }
};

// A finished scan of /volume/root holding f0 … f(files-1).
struct ViewerRescanFixture {
  explicit ViewerRescanFixture(int files = 3, bool withActor = true) {
    ViewerViewModel::Arguments arguments;
    // The tests build their paths from this same root through path(), so a rescan's path and the
    // scanned tree agree.
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = withActor ? harness.actor : nullptr;
    arguments.investigationFilterStore = harness.filterStore;
    // The locale owns the facet and deletes it with its last copy, so the bare new needs no
    // matching delete.
    arguments.locale = std::locale(std::locale::classic(), new ViewerRescanCommaGrouping);
    model = ViewerViewModel::make(harness.services(), std::move(arguments));
    // The tree has to be published before the model can adopt it, and the scan is marked complete
    // last, because a rescan of the root is treated differently while a scan is running.
    harness.publish(1, 0, files);
    model->adoptPublishedSnapshot(false);
    model->scanState = ViewerScanState::complete;
  }

  static std::string path(std::string_view name) { return std::string(ViewerModelHarness::root) + "/" + std::string(name); }
  // Returns an empty string when no toast is showing; a test that must know whether there is one
  // asks activeToast itself.
  std::string toast() const { return model->toasts().activeToast->has_value() ? (*model->toasts().activeToast)->message : ""; }

  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
};

// A full rescan drops everything the old tree gave: a picture or figure of it left on screen
// would pass for the new scan's.
TEST(ViewerRescans, AFullRescanLetsGoOfEverythingComputedFromTheOldTree) {
  ViewerRescanFixture fixture;
  ViewerViewModel& model = *fixture.model;
  // The shown picture and the last requested key both say growth colouring, so the state expected
  // at the end, waiting for the scan, can't come from the old picture.
  ViewerTreemapRender growthColoured;
  growthColoured.key.rootPath = std::string(ViewerModelHarness::root);
  growthColoured.key.semanticColorMode = SemanticColorMode::growthDelta;
  model.setTreemapRender(growthColoured);
  model.requestBookkeeping.latestTreemapRequestBaseKey = growthColoured.key;
  model.ageSizeAnalysisScopePath = std::string(ViewerModelHarness::root);
  model.ageSizeAnalysisError = std::string("The age and size analysis couldn’t be completed.");
  model.scanEarliestPlausibleModificationDate = Timestamp(std::chrono::seconds(1'000'000'000));
  // Gives the model a search with a result, once the queue is drained.
  model.investigation().applyInvestigationFilter(testing::textFilter("f"), InvestigationFilterMode::includeMatches, true,
                                                 false, ViewerInvestigation::defaultInvestigationSort());
  fixture.harness.queue.drain();
  // A newer tree makes the search run again while its earlier result stays up. The queue is
  // deliberately not drained, which leaves the model both loading and holding a result, the two
  // states the rescan has to clear.
  fixture.harness.publish(2, 0, 3);
  model.adoptPublishedSnapshot(false);  // the search asks again for the newer tree
  ASSERT_TRUE(*model.investigation().investigationIsLoading);
  ASSERT_TRUE(model.investigation().investigationHasPublishedResult());

  bool started = false;
  // The callback runs before rescan() returns here, since no hook delays the permission; the
  // checks below therefore need no draining.
  model.rescans().rescan(AnalyticsEvent::ScanSource::userInterface, [&](bool began) { started = began; });
  ASSERT_TRUE(started);
  EXPECT_FALSE(model.snapshotRoot->has_value());
  EXPECT_FALSE(model.treemapRender->has_value());
  EXPECT_FALSE(model.ageSizeAnalysisScopePath->has_value());
  EXPECT_FALSE(model.ageSizeAnalysisError->has_value());
  EXPECT_FALSE(model.scanEarliestPlausibleModificationDate->has_value());
  EXPECT_FALSE(*model.investigation().investigationIsLoading);
  EXPECT_FALSE(model.investigation().investigationHasPublishedResult()) << "the new scan's first result is shown at once";
  EXPECT_TRUE(model.investigation().investigationQuery->has_value()) << "the search itself stays";
  EXPECT_EQ(model.deltaTreemap().deltaTreemapState(), DeltaTreemapState{DeltaTreemapState::WaitingForScan{}})
      << "Growth colouring waits for the new scan";
}

TEST(ViewerRescans, WhatCanBeRescannedAndWhatTheCommandSays) {
  ViewerRescanFixture fixture;
  ViewerViewModel& model = *fixture.model;
  const std::string root(ViewerModelHarness::root);
  // "/f1/." is the same item as f1 and qualifies. A missing item, the sibling root2, the parent
  // /volume and the treemap's entries for free and unscanned space do not, as none of them is a
  // node of the scanned tree.
  const std::pair<std::string, bool> cases[] = {
      {root, true},
      {root + "/f1", true},
      {root + "/f1/.", true},
      {root + "/missing", false},
      {root + "2", false},
      {"/volume", false},
      {std::string(TreemapLayoutEngine::freeSpacePath), false},
      {std::string(TreemapLayoutEngine::unscannedSpacePath), false},
  };
  for (const auto& [path, allowed] : cases) {
    EXPECT_EQ(model.rescans().canRescan(path), allowed) << path;
  }
  EXPECT_EQ(model.rescans().rescanActionTitle(root), "Re-scan Everything");
  EXPECT_EQ(model.rescans().rescanActionTitle(root + "/f1"), "Re-scan This File");
  // A path without a node can't be known to be a file, so the title falls back to the wording for
  // a folder.
  EXPECT_EQ(model.rescans().rescanActionTitle(root + "/missing"), "Re-scan This Folder");
  model.scanState = ViewerScanState::aborted;
  EXPECT_EQ(model.rescans().rescanActionTitle(root), "Re-scan After Current Scan");

  model.volumeUnavailableReason = std::string("ejected");
  EXPECT_FALSE(model.rescans().canRescan(root));
  // Complete and with a tree, like the first fixture, so the missing actor is the sole reason for
  // refusing the root.
  ViewerRescanFixture noActor(3, false);
  EXPECT_FALSE(noActor.model->rescans().canRescan(root));
}

TEST(ViewerRescans, ASymbolicLinkIsNotOfferedARescan) {
  ViewerRescanFixture fixture;
  IndexNode tree = ViewerModelHarness::tree(1);
  tree.addChild(IndexNode("link", 0, Timestamp{}, NodeKind::symlink, std::nullopt));
  // Placed on the actor directly, because publish() is given just a number of files and this tree
  // needs a link. Version 2 makes it newer than the fixture's tree.
  fixture.harness.actor->published = PublishedIndexSnapshot{std::move(tree), 2, 0};
  fixture.model->adoptPublishedSnapshot(false);
  EXPECT_FALSE(fixture.model->rescans().canRescan(ViewerRescanFixture::path("link")));
  EXPECT_TRUE(fixture.model->rescans().canRescan(ViewerRescanFixture::path("f0")));
}

TEST(ViewerRescans, TheRootOfACompleteScanIsAFullRescanAndDuringAScanATargetedOne) {
  ViewerRescanFixture fixture;
  bool asked = false;
  ViewerScanCrashLoopHooks hooks;
  // The targeted rescan goes on when the hook calls proceed(true). The flag shows which way a
  // request took: a full rescan does not pass through here, so it stays false the first time.
  hooks.willBeginTargetedScan = [&](const std::vector<std::string>&, AnalyticsEvent::ScanSource,
                                    ViewerRescans::RescanPermission proceed) {
    asked = true;
    proceed(true);
  };
  fixture.model->rescans().installScanCrashLoopHooks(hooks);
  fixture.model->rescans().rescanItem(ViewerModelHarness::root);
  fixture.harness.queue.drain();
  EXPECT_EQ(fixture.toast(), "Started a full rescan.");
  EXPECT_EQ(fixture.harness.actor->count("rescan"), 1);
  EXPECT_FALSE(asked);
  // This state is what makes the same call further down a targeted rescan of the root instead of
  // another full one.
  EXPECT_EQ(*fixture.model->scanState, ViewerScanState::scanning) << "reset for the new scan";

  std::vector<Outcome> finished;
  hooks.didFinishTargetedScan = [&](Outcome outcome) { finished.push_back(outcome); };
  // Installed again because the finishing hook was added after the first installation.
  fixture.model->rescans().installScanCrashLoopHooks(hooks);
  // Set before the request, so that the actor's answer carries it. The progress toast appears at
  // once, and the outcome replaces it when the queue is drained.
  fixture.harness.actor->rescanOutcome = Outcome::queuedUntilScanCompletes;
  fixture.model->rescans().rescanItem(ViewerModelHarness::root);
  EXPECT_EQ(fixture.toast(), "Rescanning root\u2026");
  fixture.harness.queue.drain();
  EXPECT_TRUE(asked);
  EXPECT_EQ(fixture.harness.actor->count("rescanSubtreeNow /volume/root"), 1);
  EXPECT_EQ(fixture.toast(), "root will be rescanned when the current scan finishes.");
  EXPECT_EQ(finished, std::vector<Outcome>{Outcome::queuedUntilScanCompletes});
}

TEST(ViewerRescans, ASelectionIsRescannedOncePerPathInOrderUntilOneEscalates) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<Outcome> answers;  // in the order the actor is asked
    std::vector<std::string> asked;
    std::string toast;
    bool fullRescan = false;
  };
  // The root covers the other paths, so choosing it among them gives one full rescan and no
  // targeted request. "f1" and "f1/." are one item and are asked for once. The rest go in sorted
  // order: of f2, f1, f0, first f0 and then f1, whose escalation makes asking for f2 pointless. A
  // rejected item does not stop the others and is counted separately.
  const Case cases[] = {
      {"the root among others", {"f2", "", "f0"}, {}, {}, "Started a full rescan.", true},
      {"one path twice", {"f1", "f1/."}, {Outcome::started}, {"f1"},
       "Rescanned the selected item. The visualization is up to date."},
      {"the second escalates", {"f2", "f1", "f0"}, {Outcome::started, Outcome::escalatedToFullRescan},
       {"f0", "f1"}, "A full rescan was started."},
      {"one not rescanned", {"f0", "f1"}, {Outcome::started, Outcome::rejectedExcluded}, {"f0", "f1"},
       "Rescanned 1 item; 1 could not be rescanned."},
  };
  for (const Case& c : cases) {
    ViewerRescanFixture fixture;
    std::vector<std::string> paths;
    for (const std::string& name : c.names) {
      // An empty name stands for the root itself; path("") would give it a trailing slash.
      paths.push_back(name.empty() ? std::string(ViewerModelHarness::root) : ViewerRescanFixture::path(name));
    }
    std::vector<std::string> asked;
    // Each answer is held until the outcome of the next request is set.
    FakeVolumeActor& actor = *fixture.harness.actor;
    actor.holdReplies = true;
    actor.rescanOutcome = c.answers.empty() ? Outcome::started : c.answers[0];
    fixture.model->rescans().rescanItems(paths);
    for (std::size_t next = 1; next <= c.answers.size(); ++next) {
      // With two answers, the first round sets the second outcome, delivers the first answer and
      // lets the model send its next request. The last round sets "started" as a spare, so a
      // request sent after an escalation would be answered and show up among those asked.
      actor.rescanOutcome = next < c.answers.size() ? c.answers[next] : Outcome::started;
      actor.releaseHeldReplies();
      // Back on before the queue runs, because draining is what sends the next request, and its
      // answer has to wait for the next round.
      actor.holdReplies = true;
      fixture.harness.queue.drain();
    }
    // When a case has no answers the loop is skipped, so this is where the replies to a full
    // rescan are let go.
    actor.releaseHeldReplies();
    fixture.harness.queue.drain();
    for (const std::string& call : fixture.harness.actor->calls) {
      // The space at the end is part of the match; what follows it is the path the actor was asked
      // for.
      if (call.starts_with("rescanSubtreeNow ")) {
        asked.push_back(call.substr(std::string("rescanSubtreeNow ").size()));
      }
    }
    std::vector<std::string> expectedAsked;
    for (const std::string& name : c.asked) {
      expectedAsked.push_back(ViewerRescanFixture::path(name));
    }
    EXPECT_EQ(asked, expectedAsked) << c.what;
    EXPECT_EQ(fixture.toast(), c.toast) << c.what;
    // Counts calls recorded as exactly "rescan"; the targeted calls begin with the same letters
    // but must not be included, as the cases expecting 0 rely on.
    EXPECT_EQ(fixture.harness.actor->count("rescan"), c.fullRescan ? 1 : 0) << c.what;
  }
}

TEST(ViewerRescans, LargeSelectionsAreCountedWithTheLocalesGrouping) {
  // More files than are selected, so f0 to f1000 all exist; 1001 items are enough to need a
  // grouping mark in both messages.
  ViewerRescanFixture fixture(1200);
  std::vector<std::string> paths;
  for (int index = 0; index < 1001; ++index) {
    paths.push_back(ViewerRescanFixture::path("f" + std::to_string(index)));
  }
  fixture.model->rescans().rescanItems(paths);
  EXPECT_EQ(fixture.toast(), "Rescanning 1,001 selected items\u2026");
  fixture.harness.queue.drain();
  EXPECT_EQ(fixture.toast(), "Rescanned 1,001 items. The visualization is up to date.");
}

TEST(ViewerRescans, BusyScansVetoesAndMissingActorsRefuseAsTheyShould) {
  ViewerRescanFixture busy;
  // A selection is refused outright during a scan, unlike the single root, which can be queued
  // behind it.
  busy.model->scanState = ViewerScanState::scanning;
  busy.model->rescans().rescanItems({ViewerRescanFixture::path("f0")});
  EXPECT_EQ(busy.toast(), "These items cannot be rescanned while the current scan is busy.");

  ViewerRescanFixture vetoed;
  ViewerScanCrashLoopHooks veto;
  veto.willRestartScan = [](AnalyticsEvent::ScanSource, ViewerRescans::RescanPermission proceed) { proceed(false); };
  vetoed.model->rescans().installScanCrashLoopHooks(veto);
  // Optional, so that a callback that was never called can be told from one called with false: a
  // refused rescan must still report back.
  std::optional<bool> started;
  vetoed.model->rescans().rescan(AnalyticsEvent::ScanSource::userInterface, [&](bool given) { started = given; });
  EXPECT_EQ(started, false);
  EXPECT_EQ(vetoed.toast(), ViewerRescans::rescanPausedText);
  EXPECT_EQ(*vetoed.model->scanState, ViewerScanState::complete) << "a vetoed rescan changes nothing else";

  ViewerRescanFixture noActor(3, false);
  // Without an actor a selection is dropped silently, while a single item gets a message. This
  // check must come first, as the toast from rescanItem would spoil it.
  noActor.model->rescans().rescanItems({ViewerRescanFixture::path("f0")});
  EXPECT_FALSE(noActor.model->toasts().activeToast->has_value());
  noActor.model->rescans().rescanItem(ViewerRescanFixture::path("f0"));
  EXPECT_EQ(noActor.toast(), "This item cannot be rescanned right now.");
}

TEST(ViewerRescans, AStoppedModelReportsItsRescanAsNotDoneAndShowsNothing) {
  ViewerRescanFixture fixture;
  std::vector<Outcome> finished;
  ViewerScanCrashLoopHooks hooks;
  hooks.didFinishTargetedScan = [&](Outcome outcome) { finished.push_back(outcome); };
  fixture.model->rescans().installScanCrashLoopHooks(hooks);
  fixture.model->rescans().rescanItem(ViewerRescanFixture::path("f0"));
  // Stops the model while the rescan's answer is still on its way. The finishing hook must be
  // called even so, or whoever counts started rescans would wait for this one for ever; it gets
  // rejectedUnavailable in place of the actor's outcome.
  fixture.model->stop();
  fixture.harness.queue.drain();
  EXPECT_EQ(finished, std::vector<Outcome>{Outcome::rejectedUnavailable});
  // Still the progress message from before the stop, which shows that the late answer put up no
  // toast of its own.
  EXPECT_EQ(fixture.toast(), "Rescanning f0\u2026");
}

}  // namespace
}  // namespace quorrel
