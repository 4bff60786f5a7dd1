/*
 * Checks how completeness evidence becomes the state, reasons, scope and wording shown by
 * secondary surfaces such as search, coverage and changes. The first test builds statuses directly
 * from hand-made assessments; the others ask a viewer model whose harness actor supplies evidence
 * bound to a root and a version. That evidence counts for a surface when its version matches the
 * adopted tree, so the helpers move actor, coverage and tree together. Settled lists are kept per
 * key in the model and can be shown again while a newer refresh is in flight, so the order of
 * questions within a test matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Surface = SecondaryCompletenessSurface;
using C = CompletenessState;
using R = CompletenessReason;

// Builds coverage good enough for a surface to report complete. The version is a parameter because
// evidence is paired by version: callers pass the same number at which they adopt or publish the
// tree.
ScanCoverageSnapshot finishedCoverage(std::uint64_t version) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.bestKnownProgress = ScanProgress{};
  fields.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 4, 4, 0, 0, 0};
  fields.publishedVersion = version;
  return ScanCoverageSnapshot(std::move(fields));
}

// A whole-volume viewer whose actor confirms each adopted version.
struct SecondaryViewer {
  // Declared before the model, so the model pointer is released first, while the queue, actor and
  // stores it was built with still exist.
  ViewerModelHarness h;
  std::shared_ptr<ViewerViewModel> model;

  SecondaryViewer() {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = h.actor;
    arguments.investigationFilterStore = h.filterStore;
    arguments.storageScanRootKind = ScanRootKind::volume;
    model = ViewerViewModel::make(h.services(), std::move(arguments));
    // Set by hand because no scan runs in this fixture; a test that needs a running scan overrides
    // it before adopting.
    model->scanState = ViewerScanState::complete;
  }

  // The body runs before the members are destroyed, so queued work still finds both the model and
  // the harness.
  ~SecondaryViewer() { h.queue.drain(); }

  // Adopts a tree with actor evidence of the same version. With answered false the actor holds its
  // reply, so the drain ends with a refresh still in flight; with withCoverage false any earlier
  // coverage is cleared. Evidence and coverage are put in place before adoptSnapshot, because
  // adopting leads to the refresh that depends on them.
  void adopt(std::uint64_t version, bool answered = true, bool withCoverage = true) {
    h.actor->bindingEvidence = VolumeCompletenessBindingEvidence{*CompletenessRootIdentity::make("root"), 1, version};
    h.actor->holdReplies = !answered;
    model->scanCoverage = withCoverage ? std::optional(finishedCoverage(version)) : std::nullopt;
    model->adoptSnapshot(ViewerModelHarness::tree(3), version);
    h.queue.drain();
  }
};

TEST(SecondaryCompletenessStatusTest, SelectsMergesScopesAndWords) {
  const CompletenessBinding whole{*CompletenessRootIdentity::make("r"), CompletenessScope::wholeRoot, 1, 1};
  // Differs from the first binding in scope alone; root and version stay equal, so assessments
  // under the two can be merged into one status.
  CompletenessBinding filtered = whole;
  filtered.scope = CompletenessScope::boundedFilter;
  const auto paths = CompletenessAssessment::make(whole, CompletenessSubject::treePathEnumeration, C::partial,
                                                  {R::unreadable, R::subtreeScope})
                         .value();
  const auto eligibility = CompletenessAssessment::make(filtered, CompletenessSubject::analysisEligibility, C::partial,
                                                        {R::boundedFilterMembership, R::subtreeScope})
                               .value();
  const auto metadata =
      CompletenessAssessment::make(whole, CompletenessSubject::optionalMetadata, C::partial, {R::metadataUnavailable})
          .value();

  // Both kept assessments carry subtreeScope, so their four reasons merge into three. The merged
  // scope is the narrower of the two: boundedFilter wins over wholeRoot.
  const auto search = SecondaryCompletenessStatus::make(Surface::search, {metadata, eligibility, paths});
  EXPECT_EQ(search.assessments, (std::vector{eligibility, paths})) << "list order, unneeded subjects dropped";
  EXPECT_EQ(search.reasons, (std::vector{R::boundedFilterMembership, R::subtreeScope, R::unreadable}))
      << "each reason once, by raw value";
  EXPECT_EQ(search.scope, CompletenessScope::boundedFilter);
  // The summary has one clause for each merged reason, in the same order: filter, selected folder,
  // unreadable paths.
  EXPECT_EQ(search.summary(),
            "Search & Filter: the result is limited to the active filter; this is a selected-folder scan, not "
            "volume-wide evidence; some paths could not be read");
  // The expected prefix is 34 characters long; cutting there leaves the rest of the spoken text
  // free to change.
  EXPECT_EQ(search.accessibilityText().substr(0, 34), "Search & Filter evidence: Partial.");

  // Partial path evidence does not help a surface that needs other subjects: with its two subjects
  // absent the state is unavailable, not partial, and the sentence names just those two.
  const auto ageSize = SecondaryCompletenessStatus::make(Surface::ageSize, {paths});
  EXPECT_EQ(ageSize.state, C::unavailable);
  EXPECT_EQ(ageSize.missingSubjects,
            (std::vector{CompletenessSubject::optionalMetadata, CompletenessSubject::indexedAllocatedBytes}));
  EXPECT_EQ(ageSize.summary(),
            "Age & Size is unavailable because Quorrel does not have paired published evidence for Metadata, Indexed "
            "allocated bytes.");

  // With no assessments there is no binding to take a scope from, so the scope is empty rather
  // than wholeRoot.
  const auto nothing = SecondaryCompletenessStatus::make(Surface::coverage, {});
  EXPECT_EQ(nothing.scope, std::nullopt);
  EXPECT_EQ(
      nothing.unavailableDetail,
      "Scan Coverage is unavailable because Quorrel does not have paired published evidence for Tree enumeration.");

  // The same complete state is worded by scope: for a subtree the summary still states a limit,
  // while for the whole root it speaks of the complete scan root.
  CompletenessBinding subtree = whole;
  subtree.scope = CompletenessScope::subtree;
  const auto completeSubtree = SecondaryCompletenessStatus::make(
      Surface::coverage,
      {*CompletenessAssessment::make(subtree, CompletenessSubject::treePathEnumeration, C::complete, {})});
  EXPECT_EQ(completeSubtree.summary(),
            "Scan Coverage is limited to selected folder; it does not describe the whole volume.");
  const auto completeWhole = SecondaryCompletenessStatus::make(
      Surface::coverage,
      {*CompletenessAssessment::make(whole, CompletenessSubject::treePathEnumeration, C::complete, {})});
  EXPECT_EQ(completeWhole.summary(), "Scan Coverage uses evidence from the complete scan root.");
}

TEST(SecondaryCompletenessViewerTest, AnOlderBindingShowsTheSettledListOnlyWhileARefreshIsInFlight) {
  SecondaryViewer viewer;
  viewer.adopt(1);
  // Asking at version 1 is a needed step, not just a reading: it settles the list for this
  // surface, which the later checks fall back on. The inspector is deliberately not asked here.
  const auto settled = viewer.model->secondaryCompletenessStatus(Surface::coverage);
  ASSERT_EQ(settled.state, C::complete);

  // The tree moves to version 2 while the actor's answer is held, so the evidence at hand is still
  // bound to version 1.
  viewer.adopt(2, false);
  ASSERT_TRUE(viewer.model->completenessEvidence().isRefreshInFlight());
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(Surface::coverage), settled) << "no flicker";
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(Surface::inspector).state, C::unavailable)
      << "nothing settled under that key yet";

  // Once no refresh is in flight, evidence of version 1 may no longer stand in for tree 2, so the
  // surface turns unavailable. The settled list itself is kept, which the last check shows by
  // building a status from it.
  viewer.model->completenessEvidence().cancelRefresh();
  const auto stale = viewer.model->secondaryCompletenessStatus(Surface::coverage);
  EXPECT_EQ(
      stale.unavailableDetail,
      "Scan Coverage is unavailable because Quorrel does not have paired published evidence for Tree enumeration.");
  EXPECT_EQ(SecondaryCompletenessStatus::make(Surface::coverage, viewer.model->completenessEvidence().coverageSettledAssessments()),
            settled)
      << "an empty list never overwrites a settled one";
}

TEST(SecondaryCompletenessViewerTest, ScanningWithoutCoverage) {
  SecondaryViewer viewer;
  // Set before adopting, so the evidence is gathered for a running scan. Tree enumeration is then
  // partial instead of missing, and Age & Size lacks only metadata, so indexed allocated bytes do
  // have evidence.
  viewer.model->scanState = ViewerScanState::scanning;
  viewer.adopt(1, true, false);
  const auto coverage = viewer.model->secondaryCompletenessStatus(Surface::coverage);
  EXPECT_EQ(coverage.state, C::partial);
  EXPECT_EQ(coverage.reasons, std::vector{R::scanInProgress});
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(Surface::ageSize).summary(),
            "Age & Size is unavailable because Quorrel does not have paired published evidence for Metadata.");

  // A scan called complete with no coverage to back it has less evidence than a running one: tree
  // enumeration and allocated bytes, present a moment ago, now go missing along with metadata.
  viewer.model->scanState = ViewerScanState::complete;
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(Surface::inspector).missingSubjects,
            (std::vector{CompletenessSubject::treePathEnumeration, CompletenessSubject::optionalMetadata,
                         CompletenessSubject::indexedAllocatedBytes}));
}

TEST(SecondaryCompletenessViewerTest, SearchSettlesFilteredAndWholeResultsApart) {
  SecondaryViewer viewer;
  viewer.adopt(1);
  // Asked before the filter is set, so that the unfiltered list settles under its own key.
  const auto whole = viewer.model->secondaryCompletenessStatus(Surface::search);
  EXPECT_EQ(whole.state, C::complete);
  EXPECT_EQ(whole.scope, CompletenessScope::wholeRoot);

  // A filter without any conditions still counts as a filter: the scope narrows and the membership
  // reason appears.
  viewer.model->fileKinds().setCurrentInvestigationFilter(InvestigationFilter::all({}));
  const auto filtered = viewer.model->secondaryCompletenessStatus(Surface::search);
  EXPECT_EQ(filtered.scope, CompletenessScope::boundedFilter);
  EXPECT_EQ(filtered.reasons, std::vector{R::boundedFilterMembership});
  // The scope is part of the key, so both results stay settled side by side and a filtered list
  // cannot stand in for the whole one.
  EXPECT_TRUE(viewer.model->completenessEvidence().secondarySettledByKey().contains("search|bounded_filter|no-exact-snapshot-bytes"));
  EXPECT_TRUE(viewer.model->completenessEvidence().secondarySettledByKey().contains("search|whole_scope|no-exact-snapshot-bytes"));
}

TEST(SecondaryCompletenessViewerTest, ChangeHistoryFollowsWatch) {
  SecondaryViewer viewer;
  viewer.adopt(1);
  // The first three fields are put into the model, the last two are what the changes surface must
  // then report.
  struct Case {
    bool snapshotTier;
    std::optional<std::string> degradation;
    bool truncated;
    C state;
    std::vector<R> reasons;
  };
  // One viewer serves every row. The second and third rows differ just in the degradation text: on
  // the snapshot tier no text means watching is disabled and the surface unavailable, while a text
  // means watching is degraded and the surface partial.
  for (const Case& c : {Case{false, std::nullopt, false, C::complete, {}},
                        Case{true, std::nullopt, false, C::unavailable, {R::watchDisabled}},
                        Case{true, "Dropped events", false, C::partial, {R::watchDegraded}},
                        Case{false, std::nullopt, true, C::partial, {R::changeHistoryTruncated}}}) {
    viewer.model->isSnapshotTier = c.snapshotTier;
    viewer.model->degradationReason = c.degradation;
    if (c.truncated) {  // the last case: a journal that lost history keeps saying so
      VolumeChangeJournalSnapshot journal;
      journal.truncatedBeforeCursor = true;
      viewer.model->changeLog().appendChangeJournal(journal);
      viewer.model->changeLog().publishChangeLog();
    }
    const auto changes = viewer.model->secondaryCompletenessStatus(Surface::changes);
    EXPECT_EQ(changes.state, c.state);
    EXPECT_EQ(changes.reasons, c.reasons);
  }
}

TEST(SecondaryCompletenessViewerTest, ALiveChangeKeepsTheEvidenceThoughNoStatusWasDelivered) {
  SecondaryViewer viewer;
  // Moves the actor's evidence and its published tree to one version together, and is called
  // before the matching update reaches the model, so that the two can be paired.
  auto confirm = [&viewer](std::uint64_t version) {
    viewer.h.actor->bindingEvidence =
        VolumeCompletenessBindingEvidence{*CompletenessRootIdentity::make("root"), 1, version};
    viewer.h.publish(version, 1, 3);
  };
  auto finished = ViewerModelHarness::snapshot(1, 1, 1, 1, VolumeScanState::complete);
  finished.status.scanStatus.coverage = finishedCoverage(1);
  confirm(1);
  viewer.h.feed(*viewer.model, finished);
  // Moves the harness clock on so that delayed work, including taking over the published tree, is
  // done before the check.
  viewer.h.advance(std::chrono::seconds(5));
  ASSERT_EQ(viewer.model->secondaryCompletenessStatus(Surface::changes).state, C::complete);

  // A publication of a live change restamps the coverage; the status revision stays.
  auto live = ViewerModelHarness::snapshot(2, 1, 1, 2, VolumeScanState::complete);
  // Differs from the coverage of version 1 in the published version alone, which is what makes it
  // a restamp. Taking it over keeps the coverage in step with tree 2, so the changes surface stays
  // complete.
  live.status.scanStatus.coverage = finishedCoverage(2);
  confirm(2);
  viewer.model->applyPresentationUpdate(live);
  viewer.h.advance(std::chrono::seconds(5));
  ASSERT_EQ(*viewer.model->snapshotIndexVersion, 2u);
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(Surface::changes).state, C::complete);

  // Anything more than a restamp waits for its status delivery.
  auto failed = ViewerModelHarness::snapshot(3, 1, 1, 2, VolumeScanState::complete);
  ScanCoverageSnapshot::Fields fields;
  // A different outcome is more than a new version number, so the model must keep its complete
  // coverage although this update is newer.
  fields.outcome = ScanCoverageOutcome::failed;
  fields.publishedVersion = 3;
  failed.status.scanStatus.coverage.emplace(fields);
  viewer.model->applyPresentationUpdate(failed);
  EXPECT_EQ(viewer.model->scanCoverage->value().outcome(), ScanCoverageOutcome::complete);
}

TEST(SecondaryCompletenessViewerTest, DuplicatesOfAnotherVersionHaveNotBeenVerified) {
  SecondaryViewer viewer;
  viewer.adopt(2);
  DuplicateAnalysisJobSnapshot job;
  // The job is completed, but for version 1 while the viewer shows version 2. It counts as
  // verification not run, told by a reason and not as a missing subject.
  job.publishedVersion = 1;
  job.state = DuplicateAnalysisJobState::completed;
  const auto older = viewer.model->secondaryCompletenessStatus(std::optional(job));
  EXPECT_EQ(older.state, C::unavailable);
  EXPECT_EQ(older.reasons, std::vector{R::contentVerificationNotRun});
  EXPECT_TRUE(older.missingSubjects.empty());

  // With the versions equal, the job's own state decides the reason.
  job.publishedVersion = 2;
  job.state = DuplicateAnalysisJobState::running;
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(std::optional(job)).reasons,
            std::vector{R::contentVerificationInProgress});
}

TEST(SecondaryCompletenessViewerTest, TheCoverageReportFollowsTheViewersCoverageRootAndTier) {
  SecondaryViewer viewer;
  viewer.adopt(1, true, false);
  EXPECT_EQ(viewer.model->scanCoveragePresentation(), std::nullopt);
  // Set directly with no adoption or drain afterwards: the report is worked out from the model's
  // current fields when asked for.
  viewer.model->scanCoverage = finishedCoverage(1);
  // The tier chooses the wording; on the snapshot tier the summary speaks of a point-in-time
  // snapshot.
  viewer.model->isSnapshotTier = true;
  const auto report = viewer.model->scanCoveragePresentation();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->facts.front().value, ViewerModelHarness::root);
  EXPECT_EQ(report->summary, "Scan completed as a point-in-time snapshot.");
}

}  // namespace
}  // namespace quorrel
