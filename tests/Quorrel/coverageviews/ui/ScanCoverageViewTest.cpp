/*
 * Builds the scan coverage view from hand-made scan facts and checks which sections appear, what
 * they say and which buttons work. The path is the same throughout: plain fields become a
 * snapshot, then a presentation, and then the view with its display mode and locale. Each test
 * starts from a clean finished scan and changes only the facts it is about. Sections are found by
 * object name, and a missing section shows up as a null pointer.
 */
#include "Quorrel/coverageviews/ui/ScanCoverageView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// The baseline without boundaries or unreadable paths, for which the view leaves out its optional
// sections. It must fill in the progress, because a later test writes through bestKnownProgress
// without checking it.
ScanCoverageSnapshot::Fields finishedScan() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.accessScope = ScanAccessScope::directMountedRoot;
  fields.bestKnownProgress = ScanProgress{"/data", 1200, 0, 0, std::nullopt, std::nullopt, 0, 0, 0, 4096, 1.0};
  fields.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 10, 10, 0, 0, 0};
  return fields;
}

// The formatter given to the presentation adds no digit grouping. A grouped number in the view,
// such as 1,234, therefore comes from the view's own locale.
ScanCoveragePresentation coverageOf(const ScanCoverageSnapshot::Fields& fields) {
  return ScanCoveragePresentation::make(ScanCoverageInput::make(ScanCoverageSnapshot(fields), "/data", false),
                                        [](std::int64_t count) { return std::to_string(count); });
}

// Pins the locale so that expected texts do not vary with the machine's settings.
ScanCoverageView::Arguments pinnedArguments(ScanCoverageView::DisplayMode mode) {
  ScanCoverageView::Arguments arguments;
  arguments.displayMode = mode;
  arguments.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return arguments;
}

// Returns null when no descendant has both this name and this widget type, so a wrong type looks
// the same as a missing section. Absence checks use the QWidget default to match a widget of any
// type.
template <typename Widget = QWidget>
Widget* coveragePart(const QWidget& view, const char* name) {
  return view.findChild<Widget*>(QString::fromLatin1(name));
}

TEST(ScanCoverageViewTest, ACleanScanShowsOnlyTheHeaderAndTheFacts) {
  ensureOffscreenApplication();
  ScanCoverageView view(coverageOf(finishedScan()), pinnedArguments(ScanCoverageView::DisplayMode::inspectorSection));
  ASSERT_NE(coveragePart(view, "coverage.summary"), nullptr);
  EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("coverage.fact")).size(), 11);
  // These sections are expected not to exist at all, which is stricter than being hidden:
  // findChild() would still find a hidden widget.
  EXPECT_EQ(coveragePart(view, "coverage.filesystem-boundaries"), nullptr);
  EXPECT_EQ(coveragePart(view, "coverage.unreadable"), nullptr);
  EXPECT_EQ(coveragePart(view, "coverage.remediation"), nullptr);
  EXPECT_EQ(coveragePart(view, "coverage.snapshot-detail"), nullptr);
  EXPECT_EQ(view.findChild<QScrollArea*>(), nullptr) << "the inspector's section never scrolls";
  EXPECT_EQ(view.maximumWidth(), 720);
  EXPECT_EQ(view.accessibleName(), QStringLiteral("Scan coverage details"));
}

TEST(ScanCoverageViewTest, BoundariesCountedWithoutAReportAreListedOnlyWhenExpanded) {
  ensureOffscreenApplication();
  auto fields = finishedScan();
  // The two counts are added for the button text: 2 and 1 give 3 boundaries. No report is set, so
  // the paths themselves are unknown.
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{2, 1};
  ScanCoverageView view(coverageOf(fields), pinnedArguments(ScanCoverageView::DisplayMode::compactPopover));
  auto* toggle = coveragePart<QToolButton>(view, "coverage.filesystem-boundaries.toggle");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("Review 3 filesystem boundaries"));
  EXPECT_EQ(toggle->arrowType(), Qt::NoArrow) << "an arrow type would hide the boundary symbol";
  EXPECT_FALSE(toggle->icon().isNull());
  EXPECT_EQ(coveragePart(view, "coverage.filesystem-boundaries.none"), nullptr) << "nothing built while collapsed";
  EXPECT_NE(view.findChild<QScrollArea*>(), nullptr);
  EXPECT_EQ(view.maximumSize(), QSize(440, 560));

  // Expanding builds the list. Without a report it explains that only the count was kept, and all
  // 3 boundaries count as not retained.
  toggle->click();
  EXPECT_TRUE(view.filesystemBoundariesExpanded());
  EXPECT_EQ(coveragePart<QLabel>(view, "coverage.filesystem-boundaries.none")->text(),
            QStringLiteral("This scan retained only the boundary count. Scan again to collect the exact paths."));
  EXPECT_EQ(coveragePart<QLabel>(view, "coverage.filesystem-boundaries.omitted")->text(),
            QStringLiteral("3 additional filesystem boundary paths were not retained in the bounded list."));

  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{1, 0};
  // An empty report differs from none: the text now says that the report kept no paths and no
  // longer suggests another scan. The count of 1 also checks the singular wording.
  fields.filesystemBoundaryReport = ScanFilesystemBoundaryReport{};
  ScanCoverageView one(coverageOf(fields), pinnedArguments(ScanCoverageView::DisplayMode::compactPopover));
  EXPECT_EQ(coveragePart<QToolButton>(one, "coverage.filesystem-boundaries.toggle")->text(),
            QStringLiteral("Review 1 filesystem boundary"));
  // Expands through the setter, which has to build the same content as a click on the toggle.
  one.setFilesystemBoundariesExpanded(true);
  EXPECT_EQ(coveragePart<QLabel>(one, "coverage.filesystem-boundaries.none")->text(),
            QStringLiteral("No exact boundary paths were retained in this bounded report."));
}

TEST(ScanCoverageViewTest, TheUnreadableButtonActsOnlyWithAnActionAndHandsOnTheClampedSnapshot) {
  ensureOffscreenApplication();
  auto fields = finishedScan();
  fields.bestKnownProgress->unreadableCount = 1;
  // With no action supplied the button is still created, but disabled.
  ScanCoverageView without(coverageOf(fields), pinnedArguments(ScanCoverageView::DisplayMode::inspectorSection));
  EXPECT_EQ(coveragePart<QLabel>(without, "coverage.unreadable.title")->text(),
            QStringLiteral("1 unreadable path observed"));
  ASSERT_NE(without.unreadableItemsButton(), nullptr);
  EXPECT_FALSE(without.unreadableItemsButton()->isEnabled());

  fields.bestKnownProgress->unreadableCount = 1234;
  // Declared before the view because the action stores a reference to it and runs on the click.
  std::vector<UnreadableItemsSnapshot> shown;
  auto arguments = pinnedArguments(ScanCoverageView::DisplayMode::inspectorSection);
  arguments.unreadableItemsActions.showAction = [&shown](const UnreadableItemsSnapshot& snapshot) {
    shown.push_back(snapshot);
  };
  ScanCoverageView with(coverageOf(fields), std::move(arguments));
  EXPECT_EQ(coveragePart<QLabel>(with, "coverage.unreadable.title")->text(),
            QStringLiteral("1,234 unreadable paths observed"));
  ASSERT_TRUE(with.unreadableItemsButton()->isEnabled());
  with.unreadableItemsButton()->click();
  ASSERT_EQ(shown.size(), 1u);
  // The scan has only a count, so all 1234 items are passed on as other and omitted, without rows
  // and with the report marked as unavailable.
  EXPECT_EQ(shown.front(), (UnreadableItemsSnapshot{1234, 0, 1234, 1234, false, {}}));
}

}  // namespace
}  // namespace quorrel
