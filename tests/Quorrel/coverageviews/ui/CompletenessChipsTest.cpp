/*
 * Runs the completeness chips and their evidence popovers as real widgets on an offscreen
 * application. Assessments are combined into a status, the status goes to a chip or straight to a
 * popover, and the tests read the result back through object names, tooltips and label texts. The
 * secondary chip opens and closes its own popover, while the primary chip hands the press to a
 * callback. Object names are part of what is checked, so renaming one breaks the lookups here.
 */
#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/CompletenessEvidencePopover.h"
#include "Quorrel/coverageviews/ui/CompletenessStatusChip.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessEvidencePopover.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Shared by the assessments in this file, so those combined into one status agree on their root
// and scope.
const CompletenessBinding kChipBinding{*CompletenessRootIdentity::make("root"), CompletenessScope::wholeRoot, 1, 1};

CompletenessAssessment chipTestAssessment(CompletenessSubject subject, CompletenessState state,
                                          std::set<CompletenessReason> reasons = {}) {
  return CompletenessAssessment::make(kChipBinding, subject, state, reasons).value();
}

// The texts of the popover's labels, top to bottom.
QStringList popoverTexts(const QWidget& popover) {
  QStringList texts;
  // Qt returns children in the order of the object tree, so the texts match the visual order only
  // while the popover creates its labels from top to bottom. Labels without text are skipped and
  // do not shift the positions compared below.
  for (const QLabel* label : popover.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      texts << label->text();
    }
  }
  return texts;
}

TEST(SecondaryCompletenessStatusChipTest, NamesFollowTheStateAndThePopoverEndsWithWhereToLook) {
  ensureOffscreenApplication();
  const auto paths = chipTestAssessment(CompletenessSubject::treePathEnumeration, CompletenessState::partial,
                                        {CompletenessReason::unreadable, CompletenessReason::mountBoundary});
  // Search needs both the tree enumeration and the analysis eligibility. Only the first is given,
  // so the chip is unavailable as a whole even though that assessment is partial.
  SecondaryCompletenessStatusChip chip(
      SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::search, {paths}));
  chip.show();
  // The pointer is used again after setStatus(), so the chip has to update this button in place;
  // replacing it would leave the pointer dangling.
  auto* button = chip.findChild<QToolButton*>();
  EXPECT_EQ(button->objectName(), QStringLiteral("completeness.search.unavailable"));
  EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral(" Open Scan Coverage for the observed boundaries.")));

  button->click();
  ASSERT_TRUE(chip.isShowingEvidence());
  const auto* popover = chip.evidencePopover();
  EXPECT_EQ(popover->objectName(), QStringLiteral("completeness.evidence.search"));
  const QStringList texts = popoverTexts(*popover);
  const qsizetype row = texts.indexOf(QStringLiteral("Tree enumeration: Partial"));
  const qsizetype missing = texts.indexOf(QStringLiteral("Missing: Analysis eligibility"));
  // indexOf() gives -1 for a missing text, and the next check would then compare the first label
  // instead of the reasons line.
  ASSERT_GE(row, 0);
  // A row's reasons share one label, joined by semicolons. Their order does not follow the call
  // above, which names the unreadable reason first.
  EXPECT_EQ(texts[row + 1],
            QStringLiteral("A mounted filesystem boundary was not scanned; Some items could not be read"));
  EXPECT_GT(missing, row);
  EXPECT_EQ(texts.back(), completenessText(SecondaryCompletenessEvidencePopover::closingText));
  EXPECT_NE(popover->findChild<QFrame*>(QStringLiteral("completeness.evidence-divider")), nullptr);

  const auto eligibility = chipTestAssessment(CompletenessSubject::analysisEligibility, CompletenessState::complete);
  const auto complete = chipTestAssessment(CompletenessSubject::treePathEnumeration, CompletenessState::complete);
  // With both subjects complete nothing is missing, and the name changes from unavailable to
  // complete.
  chip.setStatus(SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::search, {complete, eligibility}));
  EXPECT_EQ(button->objectName(), QStringLiteral("completeness.search.complete"));
  EXPECT_FALSE(chip.isShowingEvidence()) << "a new status closes the old evidence";
  // Evidence has to be opened again to show the new status. The reason labels are then looked up
  // by name, because popoverTexts() would hide an empty one.
  chip.showEvidence();
  EXPECT_EQ(chip.evidencePopover()->findChildren<QLabel*>(QStringLiteral("completeness.evidence-reasons")).size(), 0)
      << "a row without reasons has no reason line";
}

TEST(SecondaryCompletenessStatusChipTest, WithoutAssessmentsThereIsNoDividerAndTheScopeIsNotEstablished) {
  ensureOffscreenApplication();
  // An empty list is a valid status: the popover still lists what is missing but has no assessed
  // rows to set apart with a divider.
  SecondaryCompletenessEvidencePopover popover(
      SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::coverage, {}));
  EXPECT_EQ(popover.findChild<QFrame*>(QStringLiteral("completeness.evidence-divider")), nullptr);
  const QStringList texts = popoverTexts(popover);
  EXPECT_TRUE(texts.contains(QStringLiteral("Not established")));
  // last(2).front() is the second label from the end.
  EXPECT_EQ(texts.last(2).front(), QStringLiteral("Missing: Tree enumeration"));
  EXPECT_EQ(popover.width(), 330);
}

TEST(CompletenessStatusChipTest, PressingCallsTheActionAndThePopoverSaysWhenNothingWasPublished) {
  ensureOffscreenApplication();
  // Declared before the chip because the callback holds a reference to it.
  int pressed = 0;
  const auto missing = PrimaryVisualizationCompleteness::make(VisualizationKind::treemap, {}, false);
  // The chip only reports the press. The popover is therefore built separately below from the same
  // value.
  CompletenessStatusChip chip(missing, [&pressed] { ++pressed; });
  auto* button = chip.findChild<QToolButton*>(QStringLiteral("viewer.completeness.status"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Show Treemap completeness evidence"));
  EXPECT_EQ(button->accessibleName(), completenessText(missing.accessibilityText()));
  button->click();
  EXPECT_EQ(pressed, 1);

  CompletenessEvidencePopover popover(missing);
  const QStringList texts = popoverTexts(popover);
  EXPECT_TRUE(texts.contains(QStringLiteral("Treemap \u2014 Unavailable")));
  EXPECT_TRUE(texts.contains(completenessText(missing.summary())));
  // With no assessment to list, the popover ends with the text that explains their absence.
  EXPECT_EQ(texts.back(), completenessText(CompletenessEvidencePopover::noAssessmentText));
}

}  // namespace
}  // namespace quorrel
