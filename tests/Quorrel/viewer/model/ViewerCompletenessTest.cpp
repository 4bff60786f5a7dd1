/*
 * Drives a live viewer model against the harness's actor and checks how complete the model says
 * its figures are. A test sets coverage and binding evidence for one version, adopts a tree of
 * that version and drains the queue, because the assessments settle only when the actor's answer
 * arrives. The chip, the status line and the command line's report are then read and compared.
 * Later tests change one input at a time, such as the scope, the filter mode or the growth
 * baseline, to show which one moves the result. The last two look at the earliest plausible
 * modification date, first through the model and then as a bare tree walk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Quorrel/coordinator/CLICompletenessReport.h"
#include "Quorrel/viewer/model/EarliestPlausibleModificationDate.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using GrowthState = GrowthBaselineAvailability::State;

// The version ties the coverage to a snapshot. Coverage of version 7 beside a tree of version 1
// gives no current assessments, so callers pass the version they adopt.
ScanCoverageSnapshot completedCoverage(std::uint64_t version) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.bestKnownProgress = ScanProgress{};
  fields.publishedVersion = version;
  return ScanCoverageSnapshot(std::move(fields));
}

// The growth test relies on this identity string: a baseline root of "root-identity" matches it,
// while "elsewhere" is a scope mismatch.
VolumeCompletenessBindingEvidence evidenceFor(std::uint64_t version) {
  return {*CompletenessRootIdentity::make("root-identity"), 1, version};
}

// A model whose actor confirms each adopted version, with a measured whole volume.
struct CompletenessViewer {
  // Declared before the model so that it is destroyed after it: the model is built on the
  // harness's services and actor.
  ViewerModelHarness h;
  std::shared_ptr<ViewerViewModel> model;

  // Leaves the model in the one condition where the assessments can be whole: a finished scan,
  // since a running one forces the chip to partial, and a measured capacity with a known scope,
  // since an unknown scope gives no assessments.
  CompletenessViewer() {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = h.actor;
    arguments.investigationFilterStore = h.filterStore;
    model = ViewerViewModel::make(h.services(), std::move(arguments));
    model->scanState = ViewerScanState::complete;
    ViewerModelHarness::measure(*model, {1000, 400, 400, 400, StorageAccountingScanScope::wholeVolume});
  }

  // Evidence, reply mode and coverage must be in place before the snapshot is adopted, because
  // adoption is what asks the actor to confirm the version. With answered false the reply is held
  // back, and the drain leaves the refresh in flight until the test releases it.
  void adopt(std::uint64_t version, bool answered = true) {
    h.actor->bindingEvidence = evidenceFor(version);
    h.actor->holdReplies = !answered;
    model->scanCoverage = completedCoverage(version);
    model->adoptSnapshot(ViewerModelHarness::tree(3), version);
    h.queue.drain();
  }

  // Zero stands for a chip without assessments. The tests adopt versions from 1 up, so it can't be
  // taken for a real one.
  static std::uint64_t versionOf(const PrimaryVisualizationCompleteness& chip) {
    return chip.assessments.empty() ? 0 : chip.assessments.front().binding().publishedVersion;
  }
};

TEST(ViewerCompletenessTest, TheChipKeepsTheSettledSetUntilTheActorConfirmsTheNewVersion) {
  CompletenessViewer viewer;
  viewer.adopt(1);
  const PrimaryVisualizationCompleteness first = viewer.model->completenessPresentation();
  // A new model starts on the treemap, which adds the capacity assessment to the two scanned
  // figures.
  ASSERT_EQ(first.assessments.size(), 3u) << "tree paths, indexed bytes, capacity accounting";
  EXPECT_EQ(CompletenessViewer::versionOf(first), 1u);

  viewer.adopt(2, false);
  EXPECT_TRUE(viewer.model->completenessEvidence().isRefreshInFlight());
  // Equality of the whole presentation means the chip still carries version 1 although the tree of
  // version 2 is already adopted.
  EXPECT_EQ(viewer.model->completenessPresentation(), first) << "no flicker while the actor answers";

  // A kind without a settled set has nothing to show meanwhile.
  viewer.model->navigation().setActiveVisualization(VisualizationKind::sunburst);
  const PrimaryVisualizationCompleteness sunburst = viewer.model->completenessPresentation();
  EXPECT_EQ(sunburst.state, CompletenessState::unavailable);
  EXPECT_EQ(sunburst.unavailableDetail, std::string(ViewerViewModel::noCoherentCompletenessText));

  viewer.h.actor->releaseHeldReplies();
  viewer.h.queue.drain();
  EXPECT_FALSE(viewer.model->completenessEvidence().isRefreshInFlight());
  // The sunburst was the active kind when the reply landed. Going back to the treemap must also
  // find version 2 and not the version 1 set it held during the wait.
  EXPECT_EQ(CompletenessViewer::versionOf(viewer.model->completenessPresentation()), 2u);
  viewer.model->navigation().setActiveVisualization(VisualizationKind::treemap);
  EXPECT_EQ(CompletenessViewer::versionOf(viewer.model->completenessPresentation()), 2u);

  // While scanning the chip is partial whatever the assessments say, without a detail.
  viewer.model->scanState = ViewerScanState::scanning;
  const PrimaryVisualizationCompleteness scanning = viewer.model->completenessPresentation();
  EXPECT_EQ(scanning.state, CompletenessState::partial);
  EXPECT_EQ(scanning.unavailableDetail, std::nullopt);
}

// How complete the scanned figures are reads the same on every surface: the chip of each view
// that draws only them, the status line's coverage, and the command line's tree and bytes. Only
// the treemap adds the volume's capacity, which is an estimate where files may share blocks.
TEST(ViewerCompletenessTest, EverySurfaceGivesTheScannedFiguresTheSameState) {
  using S = CompletenessState;
  // One row is one condition of the scan with two expected states. They differ just in the last
  // row, where shared blocks turn the treemap to estimated while the scanned figures stay
  // complete.
  struct Case {
    const char* name;
    ViewerScanState scanState;
    ScanCoverageOutcome outcome;
    bool unreadable;
    bool liveUpdatesPaused;
    bool filesMayShareBlocks;
    // Expected of the sunburst, leaderboard and columns chips, the coverage status and the command
    // line's two figure subjects.
    S figures;
    S treemap;
  };
  const Case cases[] = {
      {"a folder read whole", ViewerScanState::complete, ScanCoverageOutcome::complete, false, false, false, S::complete,
       S::complete},
      {"items it could not read", ViewerScanState::complete, ScanCoverageOutcome::complete, true, false, false,
       S::partial, S::partial},
      {"live updates paused", ViewerScanState::complete, ScanCoverageOutcome::complete, false, true, false, S::partial,
       S::partial},
      {"an aborted scan", ViewerScanState::aborted, ScanCoverageOutcome::partial, false, false, false, S::partial,
       S::partial},
      {"blocks that files may share", ViewerScanState::complete, ScanCoverageOutcome::complete, false, false, true,
       S::complete, S::estimated},
  };
  for (const Case& tested : cases) {
    // A new viewer for each row, so that no settled set from the row before can stand in for this
    // one's.
    CompletenessViewer viewer;
    ViewerViewModel& model = *viewer.model;
    StorageCapacityObservation observation{1000, 400, 400, 400, StorageAccountingScanScope::subtree};
    observation.filesMayShareBlocks = tested.filesMayShareBlocks;
    ViewerModelHarness::measure(model, observation);
    // Adopting writes plain complete coverage into the model, so the row's own coverage and states
    // have to be set afterwards. Nothing is drained after that: the presentation follows the
    // model's present values when it is read.
    viewer.adopt(1);
    ScanCoverageSnapshot::Fields fields;
    fields.outcome = tested.outcome;
    fields.bestKnownProgress = ScanProgress{};
    fields.filesystemReadability =
        tested.unreadable ? ScanFilesystemReadability::partiallyReadable : ScanFilesystemReadability::readable;
    // Must equal the adopted version, or the model would have no current set to judge.
    fields.publishedVersion = 1;
    const ScanCoverageSnapshot coverage(std::move(fields));
    model.scanCoverage = coverage;
    model.scanState = tested.scanState;
    model.liveUpdatesPaused = tested.liveUpdatesPaused;

    EXPECT_EQ(model.completenessPresentation().state, tested.treemap) << tested.name;
    for (const VisualizationKind kind : {VisualizationKind::sunburst, VisualizationKind::leaderboard,
                                         VisualizationKind::columns}) {
      model.navigation().setActiveVisualization(kind);
      EXPECT_EQ(model.completenessPresentation().state, tested.figures) << tested.name << " " << rawValue(kind);
    }
    EXPECT_EQ(model.secondaryCompletenessStatus(SecondaryCompletenessSurface::coverage).state, tested.figures)
        << tested.name;

    // The report gets the same coverage object as the model, so a difference between the two can
    // come only from how each judges it.
    VolumeActorScanStatus status;
    // The table holds only complete and aborted scans, so this two-way mapping covers each row.
    status.initialScanState = tested.scanState == ViewerScanState::aborted ? VolumeScanState::aborted : VolumeScanState::complete;
    status.publishedVersion = 1;
    status.coverage = coverage;
    status.liveUpdatesPaused = tested.liveUpdatesPaused;
    const VolumeInfo folder = VolumeInfo::make(std::string(ViewerModelHarness::root), ScanRootKind::directory, "/",
                                               "root", true, false, false, true, "ext4", std::nullopt);
    const std::optional<QuorrelCLICompletenessReport> report = cliCompletenessReport(folder, status, evidenceFor(1));
    ASSERT_TRUE(report) << tested.name;
    // Without the count, a report lacking both subjects would pass, because the loop would compare
    // nothing.
    int figureSubjects = 0;
    for (const QuorrelCLICompletenessAssessment& assessment : report->assessments) {
      if (assessment.subject == CompletenessSubject::treePathEnumeration ||
          assessment.subject == CompletenessSubject::indexedAllocatedBytes) {
        figureSubjects += 1;
        EXPECT_EQ(assessment.state, tested.figures) << tested.name << " " << rawValue(assessment.subject);
      }
    }
    EXPECT_EQ(figureSubjects, 2) << tested.name;
  }
}

TEST(ViewerCompletenessTest, NoCurrentSetWithoutEvidenceAScopeOrAMatchingCoverage) {
  CompletenessViewer viewer;
  viewer.adopt(1);
  // Shows that the set exists at first, so that each loss below is due to the one input just
  // changed.
  ASSERT_TRUE(viewer.model->currentPrimaryCompletenessAssessments().has_value());

  ViewerModelHarness::measure(*viewer.model, {1000, 400, 400, 400, StorageAccountingScanScope::unknown});
  EXPECT_EQ(viewer.model->currentPrimaryCompletenessAssessments(), std::nullopt) << "unknown scope";
  // A known scope brings the set back without a new adoption.
  ViewerModelHarness::measure(*viewer.model, {1000, 400, 400, 400, StorageAccountingScanScope::subtree});
  EXPECT_TRUE(viewer.model->currentPrimaryCompletenessAssessments().has_value());

  viewer.model->scanCoverage = completedCoverage(7);
  EXPECT_EQ(viewer.model->currentPrimaryCompletenessAssessments(), std::nullopt) << "coverage of another version";

  // An actor that can no longer vouch for the version clears the evidence and every settled set.
  viewer.h.actor->bindingEvidence = std::nullopt;
  // No snapshot is adopted here, so the refresh has to be asked for. The evidence goes once the
  // actor's empty answer has been drained.
  viewer.model->completenessEvidence().refreshCompletenessIdentity();
  viewer.h.queue.drain();
  EXPECT_EQ(*viewer.model->completenessEvidence().completenessBindingEvidence, std::nullopt);
  EXPECT_TRUE(viewer.model->completenessEvidence().primarySettledByViz().empty());
}

// The filter is applied once and then only its mode changes. Highlighting comes last, so it also
// shows that the filtered text goes away again after it was shown.
TEST(ViewerCompletenessTest, OnlyAnIncludingOrExcludingFilterQualifiesTheLeaderboard) {
  CompletenessViewer viewer;
  viewer.adopt(1);
  viewer.model->navigation().setActiveVisualization(VisualizationKind::leaderboard);
  viewer.model->investigation().applyInvestigationFilter(testing::textFilter("f"), InvestigationFilterMode::highlightOnly,
                                                        false, false, ViewerInvestigation::defaultInvestigationSort());
  for (auto [mode, filtered] : {std::pair{InvestigationFilterMode::includeMatches, true},
                                std::pair{InvestigationFilterMode::excludeMatches, true},
                                std::pair{InvestigationFilterMode::highlightOnly, false}}) {
    viewer.model->investigation().setInvestigationMode(mode);
    const PrimaryVisualizationCompleteness chip = viewer.model->completenessPresentation();
    EXPECT_EQ(chip.unavailableDetail == std::string(PrimaryVisualizationCompleteness::filteredLeaderboardText),
              filtered)
        << static_cast<int>(mode);
    // The filter changes the chip's detail, not its assessments: the leaderboard keeps its two in
    // each mode.
    EXPECT_EQ(chip.assessments.size(), 2u);
  }
}

TEST(ViewerCompletenessTest, GrowthComparabilityFollowsTheStartingScansAvailabilityAndRoot) {
  CompletenessViewer viewer;
  viewer.adopt(1);
  viewer.model->navigation().setActiveVisualization(VisualizationKind::growth);
  const GrowthBaselineAvailability available = GrowthBaselineAvailability::available({"/b/1.qrbase", {}});
  // The availability is judged before the root. Loading with a matching identity is still
  // unavailable, and an available baseline without an identity counts as unavailable, not as a
  // mismatch. Only an available baseline with the same root reaches estimated, never complete,
  // since its coverage is unknown.
  struct Case {
    GrowthBaselineAvailability availability;
    std::optional<std::string> rootIdentity;
    CompletenessState state;
    CompletenessReason reason;
  };
  for (const Case& test : {
           Case{GrowthBaselineAvailability::of(GrowthState::unchecked), "root-identity", CompletenessState::unavailable,
                CompletenessReason::baselineUnavailable},
           Case{GrowthBaselineAvailability::of(GrowthState::loading), "root-identity", CompletenessState::unavailable,
                CompletenessReason::baselineUnavailable},
           Case{GrowthBaselineAvailability::of(GrowthState::absent), std::nullopt, CompletenessState::unavailable,
                CompletenessReason::baselineUnavailable},
           Case{GrowthBaselineAvailability::of(GrowthState::failed), std::nullopt, CompletenessState::unavailable,
                CompletenessReason::baselineUnavailable},
           Case{available, std::nullopt, CompletenessState::unavailable, CompletenessReason::baselineUnavailable},
           Case{available, "root-identity", CompletenessState::estimated, CompletenessReason::baselineCoverageUnknown},
           Case{available, "elsewhere", CompletenessState::unavailable, CompletenessReason::baselineScopeMismatch},
       }) {
    viewer.model->growthBaseline().showForTesting({.availability = test.availability,
                                                   .rootIdentityValue = test.rootIdentity});
    const auto set = viewer.model->currentPrimaryCompletenessAssessments();
    ASSERT_TRUE(set.has_value());
    ASSERT_EQ(set->size(), 5u);
    // Comparability is the last of the five assessments, which is why the checks read the back of
    // the set.
    EXPECT_EQ(set->back().subject(), CompletenessSubject::baselineComparability);
    EXPECT_EQ(set->back().state(), test.state) << test.rootIdentity.value_or("none");
    EXPECT_EQ(set->back().reasons(), std::vector{test.reason}) << test.rootIdentity.value_or("none");
  }

  // A reload under a shown comparison keeps to the pair that settled.
  viewer.model->growthBaseline().showForTesting(
      {.settledAvailability = available, .settledRootIdentityValue = std::string("root-identity")});
  // Puts a comparison on screen, which is what makes the settled pair count. The live pair set
  // next is loading without an identity, and loading reads as unavailable in the table above, so
  // estimated can come only from the settled pair.
  viewer.model->growthComparison().setGrowthTab(GrowthTabModel{});
  viewer.model->growthBaseline().showForTesting({.availability = GrowthBaselineAvailability::of(GrowthState::loading),
                                                 .rootIdentityValue = std::optional<std::string>()});
  EXPECT_EQ(viewer.model->currentPrimaryCompletenessAssessments()->back().state(), CompletenessState::estimated);
}

TEST(ViewerCompletenessTest, TheEarliestDateIsFoundOffTheMainQueueForTheVersionShown) {
  CompletenessViewer viewer;
  // The root lies five hours past the cutoff, "old" exactly on it and "new" two hours past it. A
  // date on the cutoff is not plausible, so the answer is two hours and not zero.
  IndexNode root(ViewerModelHarness::root, 0, plausibleModificationDateCutoff + std::chrono::hours(5),
                 NodeKind::directory, std::nullopt);
  root.addChild(IndexNode("old", 1, plausibleModificationDateCutoff, NodeKind::file, std::nullopt));
  root.addChild(IndexNode("new", 1, plausibleModificationDateCutoff + std::chrono::hours(2), NodeKind::file,
                          std::nullopt));
  viewer.model->adoptSnapshot(root, 1);
  EXPECT_EQ(*viewer.model->scanEarliestPlausibleModificationDate, std::nullopt) << "not on the adopting turn";
  viewer.h.queue.drain();
  EXPECT_EQ(*viewer.model->scanEarliestPlausibleModificationDate,
            plausibleModificationDateCutoff + std::chrono::hours(2));

  // Stopping the model also clears a date it has already found.
  viewer.model->stop();
  viewer.h.queue.drain();
  EXPECT_EQ(*viewer.model->scanEarliestPlausibleModificationDate, std::nullopt);
}

TEST(EarliestPlausibleModificationDateTest, SkipsImplausibleDatesAndLooksForAStopEvery4096Nodes) {
  int checks = 0;
  // Counts how often the walk asks whether to stop, and lets it go on each time.
  const auto counted = [&checks] {
    ++checks;
    return false;
  };
  const Timestamp later = plausibleModificationDateCutoff + std::chrono::seconds(1);

  IndexNode alone("r", 0, later, NodeKind::directory, std::nullopt);
  EXPECT_EQ(earliestPlausibleModificationDate(alone, counted), later) << "the root's own date counts";

  IndexNode old("r", 0, plausibleModificationDateCutoff, NodeKind::directory, std::nullopt);
  old.addChild(IndexNode("f", 1, Timestamp{}, NodeKind::file, std::nullopt));
  EXPECT_EQ(earliestPlausibleModificationDate(old, counted), std::nullopt) << "at or before the cutoff";
  // The two walks so far saw one and two nodes, too few for a look.
  EXPECT_EQ(checks, 0);

  // With its 4,095 children the tree has exactly 4,096 nodes. The root is at nine seconds and the
  // children run from one second up, so the earliest date belongs to the first child.
  IndexNode wide("r", 0, later + std::chrono::seconds(9), NodeKind::directory, std::nullopt);
  for (int index = 1; index < 4096; ++index) {
    wide.addChild(IndexNode("f" + std::to_string(index), 1, later + std::chrono::seconds(index), NodeKind::file,
                            std::nullopt));
  }
  EXPECT_EQ(earliestPlausibleModificationDate(wide, counted), later + std::chrono::seconds(1));
  EXPECT_EQ(checks, 1) << "4,096 nodes: one look, before the last";
  // A stop throws away the dates already seen instead of returning the earliest so far.
  EXPECT_EQ(earliestPlausibleModificationDate(wide, [] { return true; }), std::nullopt) << "a stopped walk finds none";
}

}  // namespace
}  // namespace quorrel
