/*
 * Covers the link between the analysis window and its viewer, and the completeness chip that reads
 * through it. The link passes on the change signal of the viewer bound to it and announces its own
 * rebinds on the same objectWillChange, so the tests count announcements after each step. Binding
 * a different viewer must end the subscription to the previous one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "Quorrel/duplicates/DuplicateCompletenessChipContent.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisViewer.h"

namespace quorrel::testing {
namespace {

// Counts what the link announces. The subscription captures this, so an instance has to stay where
// it was built; being declared last, it also ends before the counter and the link are destroyed.
struct CountedLink {
  DuplicateAnalysisViewerLink link;
  int announcements = 0;
  ObservationToken counting = link.objectWillChange.subscribe([this] { ++announcements; });
};

TEST(DuplicateAnalysisViewerLinkTest, AnnouncesOnlyRealRebindsAndForwardsTheBoundViewerAlone) {
  CountedLink counted;
  counted.link.bind(nullptr);
  EXPECT_EQ(counted.announcements, 0) << "none onto a link never bound";

  auto first = std::make_shared<FakeDuplicateAnalysisViewer>();
  auto second = std::make_shared<FakeDuplicateAnalysisViewer>();
  counted.link.bind(first);
  counted.link.bind(first);
  EXPECT_EQ(counted.announcements, 1) << "the same viewer twice";
  first->willChange.emit();
  EXPECT_EQ(counted.announcements, 2) << "each change of the viewer once";

  counted.link.bind(second);
  EXPECT_EQ(counted.announcements, 3);
  first->willChange.emit();
  EXPECT_EQ(counted.announcements, 3) << "the previous viewer no longer reaches the link";
  second->willChange.emit();
  EXPECT_EQ(counted.announcements, 4);
  EXPECT_EQ(first->willChange.subscriberCount(), 0u);
}

// The link does not keep its viewer alive: after the reset it returns null but still remembers the
// identity. The two announcements are the bind and the unbind; the viewer's disappearance in
// between announces nothing.
TEST(DuplicateAnalysisViewerLinkTest, AGoneViewerReadsAbsentButStaysBoundUntilTheNextBind) {
  CountedLink counted;
  auto viewer = std::make_shared<FakeDuplicateAnalysisViewer>();
  const Uuid identity = viewer->viewerInstanceID();
  counted.link.bind(viewer);
  viewer.reset();
  EXPECT_EQ(counted.link.viewer(), nullptr);
  EXPECT_EQ(counted.link.boundIdentity(), identity);
  counted.link.bind(nullptr);
  EXPECT_EQ(counted.announcements, 2);
  EXPECT_FALSE(counted.link.boundIdentity().has_value());
  EXPECT_FALSE(counted.link.isForwarding());
}

TEST(DuplicateAnalysisViewerLinkTest, ALinkGoneBeforeItsViewerEndsItsSubscription) {
  auto viewer = std::make_shared<FakeDuplicateAnalysisViewer>();
  {
    DuplicateAnalysisViewerLink link;
    link.bind(viewer);
    EXPECT_EQ(viewer->willChange.subscriberCount(), 1u);
  }
  EXPECT_EQ(viewer->willChange.subscriberCount(), 0u);
  // Emitting after the link's end must reach no handler, since the handler's target no longer
  // exists.
  viewer->willChange.emit();
}

TEST(DuplicateCompletenessChipContentTest, ShowsTheViewersAssessmentOnlyWhileAViewerIsBound) {
  DuplicateAnalysisJobSnapshot job;
  job.publishedVersion = 3;
  job = job.applying(DuplicateAnalysisJobSnapshot::completion({}, Clock::TimePoint{}));
  DuplicateAnalysisViewerLink link;
  EXPECT_EQ(DuplicateCompletenessChipContent::of(link, job), DuplicateCompletenessChipContent{})
      << "no viewer: not assessed, even for a job that would pass";
  // The same job is now assessed, because a viewer is bound, and exactly one reason is reported.
  auto viewer = std::make_shared<FakeDuplicateAnalysisViewer>(3);
  link.bind(viewer);
  const auto content = DuplicateCompletenessChipContent::of(link, job);
  ASSERT_TRUE(content.viewerStatus.has_value());
  EXPECT_EQ(content.viewerStatus->reasons, std::vector{CompletenessReason::contentVerificationIncomplete})
      << "the job has no scan coverage";
}

}  // namespace
}  // namespace quorrel::testing
