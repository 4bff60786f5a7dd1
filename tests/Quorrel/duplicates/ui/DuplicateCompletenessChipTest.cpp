/*
 * Checks that the completeness chip changes between two forms: its own note when no viewer is
 * linked, and the viewer's status when one is. Binding and unbinding the shared link drives the
 * change, and events are processed after each step before the chip is read.
 */
#include "Quorrel/duplicates/ui/DuplicateCompletenessChip.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisViewer.h"

namespace quorrel::testing {
namespace {

QWidget* chipPart(const DuplicateCompletenessChip& chip, const char* name) {
  return chip.findChild<QWidget*>(QString::fromLatin1(name));
}

TEST(DuplicateCompletenessChipTest, SwitchesFormWhenTheLinkIsBoundAndUnbound) {
  ensureOffscreenApplication();
  auto link = std::make_shared<DuplicateAnalysisViewerLink>();
  DuplicateCompletenessChip chip(link);
  DuplicateAnalysisJobSnapshot job;
  // The same version as the fake viewer below, so the job is judged against the index version it
  // was made for.
  job.publishedVersion = 2;
  chip.setJob(job);
  // Visibility is reported only for widgets whose parents are shown, so the chip must be shown
  // first.
  chip.show();
  QWidget* unassessed = chipPart(chip, "duplicates.status.unassessed");
  QWidget* viewerSlot = chipPart(chip, "duplicates.status.viewer");
  ASSERT_NE(unassessed, nullptr);
  ASSERT_NE(viewerSlot, nullptr);
  EXPECT_TRUE(unassessed->isVisible());
  EXPECT_FALSE(viewerSlot->isVisible());
  EXPECT_EQ(unassessed->accessibleName(), QStringLiteral("Completeness not assessed"));

  auto viewer = std::make_shared<FakeDuplicateAnalysisViewer>(2);
  link->bind(viewer);
  QCoreApplication::processEvents();
  EXPECT_FALSE(unassessed->isVisible());
  EXPECT_TRUE(viewerSlot->isVisible());
  ASSERT_TRUE(chip.content().viewerStatus.has_value());
  // The job was given nothing but a version, and in that state its verification counts as still in
  // progress.
  EXPECT_EQ(chip.content().viewerStatus->reasons, std::vector{CompletenessReason::contentVerificationInProgress});
  EXPECT_NE(viewerSlot->findChild<QWidget*>(QStringLiteral("completeness.duplicates.unavailable")), nullptr)
      << "the viewer's chip, unavailable while the fake has no tree evidence";

  // Unbinding must bring the first form back, so the switch works in both directions.
  link->bind(nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(unassessed->isVisible());
  EXPECT_FALSE(viewerSlot->isVisible());
}

}  // namespace
}  // namespace quorrel::testing
