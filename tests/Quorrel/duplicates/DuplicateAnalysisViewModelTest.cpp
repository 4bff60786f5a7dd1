/*
 * Checks the view model of a duplicate-analysis window against a job coordinator driven by hand, a
 * fake host and a fake viewer. The fixture's runners return whatever outcome a test planted, and
 * its executor holds each run back, so a test sees the running state after startJob and the final
 * one after finishJobs. Both helpers drain the main queue, so work posted there is done before the
 * test reads the model. File re-checks run in the background instead and need settleBackgroundWork
 * before their badges are read. The test of the running texts calls static functions and needs no
 * fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "Quorrel/duplicates/DuplicateAnalysisViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/duplicates/DuplicateGroupFixtures.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisHost.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisViewer.h"

namespace quorrel::testing {
namespace {

using Content = DuplicateAnalysisViewModel::Content;

// Answers each path with what the test planted; a path without an answer is gone. Read on the
// broker's worker while the test plants.
class PlantedMetadataReader final : public DuplicateFileMetadataReading {
 public:
  // Returns a copy made under the lock, so a later plant cannot change an answer already given.
  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadata(const std::string& path) const override {
    const std::lock_guard lock(mutex_);
    const auto found = planted_.find(path);
    if (found == planted_.end()) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    return found->second;
  }
  // Planting a path again replaces its earlier observation.
  void plant(const DuplicatePathObservation& observation) {
    const std::lock_guard lock(mutex_);
    planted_.insert_or_assign(observation.path, observation);
  }
  // Ignores the root argument, so a planted path is found whatever root the model passes.
  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadataOfOpenFile(
      const std::string& path, const std::string&) const override {
    return metadata(path);
  }


 private:
  // Mutable because the const metadata call has to lock it too.
  mutable std::mutex mutex_;
  std::map<std::string, DuplicatePathObservation> planted_;
};

class DuplicateAnalysisViewModelTest : public ::testing::Test {
 protected:
  // Builds from the inside out: the coordinator needs the runners, the host needs the coordinator,
  // and the model needs the host and a link that already has its viewer. The runners capture this
  // and read outcome when a held run executes, not when the job starts, so the outcome in place at
  // finishJobs is the one that counts.
  DuplicateAnalysisViewModelTest() {
    DuplicateAnalysisCoordinator::Runners runners;
    runners.single = [this](const IndexNode&, const std::string&, const DuplicateAnalysisConfiguration&,
                            const DuplicateAnalysisCoordinator::ProgressHandler&,
                            std::stop_token) -> DuplicateAnalysisCoordinator::Outcome { return outcome; };
    runners.multiRoot = [this](const std::vector<DuplicateAnalysisRootSnapshot>&, const DuplicateAnalysisConfiguration&,
                               const DuplicateAnalysisCoordinator::ProgressHandler&,
                               std::stop_token) -> DuplicateAnalysisCoordinator::Outcome { return outcome; };
    // Keeping the task instead of running it is what leaves a job in its running state until
    // finishJobs.
    runners.executor = [this](Task run) { held.push_back(std::move(run)); };
    jobs = DuplicateAnalysisCoordinator::make(queue, clock, std::move(runners));
    host = std::make_shared<FakeDuplicateAnalysisHost>(jobs);
    host->addReadyRoot("/r");
    link->bind(viewer);
    model = DuplicateAnalysisViewModel::make({.mainQueue = queue, .host = host, .metadataReader = reader}, "/r", link);
  }
  // Settles outstanding re-checks while the queue, reader and model are still alive; the members
  // are destroyed only after this body ends.
  ~DuplicateAnalysisViewModelTest() override { settleBackgroundWork(queue); }

  // Each run of a newer tree, so that none reuses the last.
  void startJob() {
    // The minimum of 1 << 20 is 1,048,576 bytes, the same value a fresh model starts with.
    jobs->startAnalysis(IndexNode("r", 0, Timestamp{}, NodeKind::directory, std::nullopt), "/r", ++version, std::nullopt,
                        DuplicateAnalysisViewModel::configuration(1 << 20), nullptr);
    queue.drain();
  }
  void finishJobs() {
    // Swaps the list for an empty one before running anything, so a task handed to the executor
    // during a run waits for the next call instead of growing the vector under this loop.
    for (Task& run : std::exchange(held, {})) {
      run();
    }
    queue.drain();
  }
  // Two groups whose result order differs from the list's.
  void planTwoGroups() {
    // The first group has a measured 10 bytes to free, the second no measurement but an upper
    // bound of 4096. Ordered by reclaimable bytes the second therefore leads, while the result
    // keeps the first in front. Both have the same object size of 10.
    outcome = DuplicateAnalysisResult::make(
        "/r",
        {duplicateTestGroup("duplicate-000001", 10, {{{"/r/a1"}}, {{"/r/a2", "/r/a3"}}}, DuplicatePhysicalAllocation{0, 10}),
         duplicateTestGroup("duplicate-000002", 10, {{{"/r/b1"}}, {{"/r/b2"}}}, std::nullopt, 4096)},
        {});
  }

  // Queue and clock are declared first, so they are destroyed last, after the coordinator and the
  // model that were made with them.
  MainQueue queue;
  ManualClock clock;
  std::uint64_t version = 0;
  std::vector<Task> held;
  // Starts as a successful result without groups, so a test that plants nothing still ends in the
  // results state.
  DuplicateAnalysisCoordinator::Outcome outcome = DuplicateAnalysisResult::make("/r", {}, {});
  std::shared_ptr<DuplicateAnalysisCoordinator> jobs;
  std::shared_ptr<FakeDuplicateAnalysisHost> host;
  std::shared_ptr<PlantedMetadataReader> reader = std::make_shared<PlantedMetadataReader>();
  std::shared_ptr<FakeDuplicateAnalysisViewer> viewer = std::make_shared<FakeDuplicateAnalysisViewer>();
  std::shared_ptr<DuplicateAnalysisViewerLink> link = std::make_shared<DuplicateAnalysisViewerLink>();
  std::shared_ptr<DuplicateAnalysisViewModel> model;
};

TEST_F(DuplicateAnalysisViewModelTest, AFreshWindowIntroducesTheSearchOfItsRootFromOneMegabyte) {
  EXPECT_EQ(model->content(), Content::introduction);
  EXPECT_EQ(model->selectedRootPaths(), std::vector<std::string>{"/r"});
  EXPECT_EQ(model->minimumLogicalBytes(), 1'048'576);
  EXPECT_EQ(model->groupOrdering(), DuplicateGroupOrdering::reclaimBytes);
  EXPECT_TRUE(model->canStartAnalysis());
  EXPECT_EQ(model->startTitle(), "Start Analysis");
  EXPECT_EQ(model->startHelp(), "Read local file contents and verify exact duplicates");
}

// The sources are changed behind the model's back, with no notification or queue drain in between.
// The new answers show that content and readiness are worked out from the host at each call, not
// cached.
TEST_F(DuplicateAnalysisViewModelTest, AnUnscannedRootAsksToFinishTheScanFirst) {
  host->sources.handles.front().lastScanStatus->scanState = VolumeScanState::scanning;
  EXPECT_EQ(model->content(), Content::finishScanFirst);
  EXPECT_FALSE(model->canStartAnalysis());
  EXPECT_EQ(model->startHelp(), "Wait for scanning to finish");
  EXPECT_EQ(model->messageCard()->title, "Finish the scan first");
  // The root's handle still says scanning here; only the volume is gone, and that alone turns the
  // content back to the introduction.
  host->sources.availableVolumes.clear();
  EXPECT_EQ(model->content(), Content::introduction) << "an unavailable root is not waiting for a scan";
  EXPECT_FALSE(model->canStartAnalysis());
}

TEST_F(DuplicateAnalysisViewModelTest, ContentFollowsTheJobThroughItsStates) {
  startJob();
  EXPECT_EQ(model->content(), Content::running);
  EXPECT_TRUE(model->isAnalysisRunning());
  finishJobs();
  EXPECT_EQ(model->content(), Content::results);
  EXPECT_EQ(model->startTitle(), "Run Again");

  startJob();
  // Cancelling does not empty the held list. This job's run stays there and executes in the last
  // finishJobs, ahead of the failing job's run, without displacing the failed state.
  model->cancelAnalysis();
  queue.drain();
  EXPECT_EQ(model->content(), Content::cancelled);
  EXPECT_EQ(model->startTitle(), "Start Analysis");
  EXPECT_EQ(model->messageCard()->title, "Analysis cancelled");

  outcome = std::unexpected(DuplicateAnalysisError::invalidConfiguration);
  startJob();
  finishJobs();
  EXPECT_EQ(model->content(), Content::failed);
  EXPECT_EQ(model->messageCard()->title, "Analysis could not run");
  EXPECT_EQ(model->messageCard()->message, DuplicateAnalysisJobSnapshot::failureMessageText);
}

// The fake host records each request and starts no job, so the test decides when the reply comes
// and what it says. Until then the model counts as requesting and accepts no further start.
TEST_F(DuplicateAnalysisViewModelTest, ARequestTakesTheSettingsOfThePressAndARefusalStays) {
  model->setMinimumLogicalBytes(104'857'600);
  model->requestAnalysis();
  EXPECT_TRUE(model->isRequesting());
  EXPECT_FALSE(model->canStartAnalysis());
  // Moves the setting after the press; the recorded request must still carry the 104,857,600 bytes
  // that were set when it was made.
  model->setMinimumLogicalBytes(1'073'741'824);
  ASSERT_EQ(host->starts.size(), 1U);
  EXPECT_EQ(host->starts[0].rootPaths, std::vector<std::string>{"/r"});
  EXPECT_EQ(host->starts[0].configuration.minimumLogicalBytes, 104'857'600);
  EXPECT_EQ(host->starts[0].configuration.maximumResultGroups, 1000);
  EXPECT_EQ(host->starts[0].configuration.maximumPathsPerObject, 128);

  // Puts a completed job in place through the coordinator, so that the refusal below has results
  // to compete with.
  startJob();
  finishJobs();
  host->starts[0].reply("None of the selected volumes are ready for duplicate analysis.");
  EXPECT_FALSE(model->isRequesting());
  EXPECT_EQ(model->content(), Content::requestError) << "a refusal wins over an older job";
  EXPECT_EQ(model->messageCard()->message, "None of the selected volumes are ready for duplicate analysis.");
  model->requestAnalysis();
  EXPECT_EQ(model->requestError(), std::nullopt) << "the next press clears it";
  // An empty reply means the request was accepted. No error is left, so the content falls back to
  // the job that finished earlier.
  host->starts[1].reply(std::nullopt);
  EXPECT_EQ(model->content(), Content::results);
}

TEST_F(DuplicateAnalysisViewModelTest, SelectionsFollowTheJobTheListAndTheGroup) {
  planTwoGroups();
  startJob();
  EXPECT_EQ(model->selectedGroupID(), std::nullopt) << "a running job has no groups yet";
  finishJobs();
  EXPECT_EQ(model->selectedGroupID(), "duplicate-000002") << "the first group in the list's order";
  model->setGroupOrdering(DuplicateGroupOrdering::objectSize);
  EXPECT_EQ(model->selectedGroupID(), "duplicate-000002") << "re-sorting keeps the selection";

  model->selectPath("/r/b1");
  EXPECT_EQ(viewer->selectedPaths, std::vector<std::string>{"/r/b1"});
  // Moving to another group drops the selected path, which belonged to the group being left.
  model->selectGroup("duplicate-000001");
  EXPECT_EQ(model->selectedPath(), std::nullopt);
  ASSERT_EQ(model->selectedMemberObjectGroups().size(), 2U);
  EXPECT_EQ(model->selectedMemberObjectGroups()[1].paths, (std::vector<std::string>{"/r/a2", "/r/a3"}));

  // Switching to a selection with a completed job selects its first group in the result's order.
  VolumeInfo usb;
  usb.rootURL = "/media/usb";
  model->addVolume(usb);
  EXPECT_EQ(model->selectedGroupID(), std::nullopt) << "no job for the two roots";
  // Names the second group while the two roots have no job. When the volume leaves, the first
  // group is selected, so this choice does not carry over.
  model->selectGroup("duplicate-000002");
  model->removeVolume("/media/usb");
  EXPECT_EQ(model->selectedGroupID(), "duplicate-000001");
}

TEST_F(DuplicateAnalysisViewModelTest, TheRecheckBadgesOnlyWhatChangedAndOnlyForTheGroupItReadFor) {
  planTwoGroups();
  startJob();
  finishJobs();
  model->selectGroup("duplicate-000001");
  const auto members = model->selectedMemberObjectGroups();
  ASSERT_EQ(members.size(), 2U);
  // a1 only got more blocks; a2 is gone; a3 was rewritten.
  DuplicatePathObservation grown = members[0].pathObservations[0];
  // Allocation is not part of the comparison, so a1 must stay live although its observation
  // differs.
  grown.allocatedBytes *= 2;
  reader->plant(grown);
  DuplicatePathObservation rewritten = members[1].pathObservations[1];
  // One second on the modification time is enough to make a3 count as changed. Nothing is planted
  // for a2, so its read fails and it shows as removed.
  rewritten.modificationTime.seconds += 1;
  reader->plant(rewritten);
  model->refreshDisplayedFileStates();
  // Earlier re-checks may answer first; the last one reads what was planted.
  settleBackgroundWork(queue);
  EXPECT_EQ(model->displayedFileState("/r/a1"), DuplicateDisplayedFileState::live);
  EXPECT_EQ(model->displayedFileState("/r/a2"), DuplicateDisplayedFileState::removed);
  EXPECT_EQ(model->displayedFileState("/r/a3"), DuplicateDisplayedFileState::changedSinceAnalysis);

  // An answer for a group no longer selected is dropped; the new group's own answer replaces all.
  model->refreshDisplayedFileStates();
  // Selecting a group starts a re-check by itself, while the one requested just above for the
  // first group may still be under way.
  model->selectGroup("duplicate-000002");
  settleBackgroundWork(queue);
  // Nothing is planted for a2, so a late answer for the first group would mark it removed. Live is
  // what a path without a recorded state reads as.
  EXPECT_EQ(model->displayedFileState("/r/a2"), DuplicateDisplayedFileState::live);
  EXPECT_EQ(model->displayedFileState("/r/b1"), DuplicateDisplayedFileState::removed);

  model->selectGroup(std::nullopt);
  EXPECT_TRUE(model->displayedFileStates().empty());
}

TEST_F(DuplicateAnalysisViewModelTest, RevealUsesTheCopysAccessRootAndKeepsItsFailure) {
  planTwoGroups();
  startJob();
  finishJobs();
  model->revealSelectedFile();
  EXPECT_TRUE(host->reveals.empty()) << "nothing selected";
  model->selectPath("/r/a3");
  host->revealFailure = "The item no longer exists.";
  model->revealSelectedFile();
  // A preview after the failed reveal leaves the reveal error standing; only clearRevealError
  // removes it here.
  model->previewSelectedFile();
  EXPECT_EQ(host->reveals, std::vector<std::string>{"/r/a3 in /r"});
  EXPECT_EQ(host->previews, std::vector<std::string>{"/r/a3"});
  EXPECT_EQ(model->revealError(), "The item no longer exists.");
  model->clearRevealError();
  EXPECT_EQ(model->revealError(), std::nullopt);
}

TEST_F(DuplicateAnalysisViewModelTest, VolumesJoinAndLeaveOnlyWhileNothingRuns) {
  VolumeInfo usb;
  // The trailing slash is deliberate input: the model lists the root as "/media/usb", while the
  // host is handed the volume exactly as written.
  usb.rootURL = "/media/usb/";
  usb.name = "USB";
  host->sources.availableVolumes.push_back(usb);
  ASSERT_EQ(model->addableVolumes().size(), 1U);
  model->addVolume(usb);
  // The repeated add changes nothing: the root is listed once and the host is asked to ensure the
  // volume once.
  model->addVolume(usb);
  EXPECT_EQ(model->selectedRootPaths(), (std::vector<std::string>{"/r", "/media/usb"}));
  EXPECT_EQ(host->ensuredVolumes, std::vector<std::string>{"/media/usb/"});
  EXPECT_EQ(model->volumeReadiness("/media/usb"), DuplicateAnalysisViewModel::Readiness::needsScan);
  EXPECT_EQ(model->volumeDisplayName("/media/usb"), "USB");
  EXPECT_TRUE(model->canStartAnalysis()) << "one ready root is enough";

  model->removeVolume("/r");
  EXPECT_EQ(model->selectedRootPaths().size(), 2U) << "the window's own root stays";

  // Starts a job over both selected roots with a tree for "/r" alone. The model finds it because
  // its root paths equal the current selection, which is also why the job no longer applies once
  // the volume has left.
  jobs->startAnalysis({{"/r", IndexNode("r", 0, Timestamp{}, NodeKind::directory, std::nullopt)}},
                      model->selectedRootPaths(), {}, {});
  queue.drain();
  ASSERT_TRUE(model->isAnalysisRunning());
  model->removeVolume("/media/usb");
  EXPECT_EQ(model->selectedRootPaths().size(), 2U) << "refused while running";
  finishJobs();
  model->removeVolume("/media/usb");
  EXPECT_EQ(model->selectedRootPaths(), std::vector<std::string>{"/r"});
  EXPECT_EQ(model->content(), Content::introduction) << "the root alone has no job";
}

// Visible text groups digits, as in "12,345", while the accessibility label keeps "12345". Byte
// counts use decimal units, so 2,000,000 bytes read as 2 MB.
TEST(DuplicateAnalysisRunningTextTest, GroupsTheVisibleCountAndNotTheSpokenOne) {
  DuplicateAnalysisProgress progress;
  progress.visitedNodeCount = 12345;
  progress.candidateObjectCount = 67;
  progress.fullyHashedBytes = 2'000'000;
  progress.sampledBytes = 1'000'000;
  EXPECT_EQ(DuplicateAnalysisViewModel::visitedText(progress), "Visited 12,345 nodes \u00B7 67 candidates");
  EXPECT_EQ(DuplicateAnalysisViewModel::readText(progress),
            "Read 2 MB in staged verification \u00B7 1 MB from edge samples");
  EXPECT_EQ(DuplicateAnalysisViewModel::runningAccessibilityLabel(progress),
            "Finding size candidates\u2026, 12345 nodes visited");
}

}  // namespace
}  // namespace quorrel::testing
