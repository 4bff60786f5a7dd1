/*
 * Checks the parts of a viewer's root view that report on the scan, the selection and the folder
 * shown: selection bar, status line, first-scan lesson and path bar. open() puts a small fixed
 * tree and a finished scan state into a model and shows a root view on it; it can be called again
 * for a second window. Tests then change a model or click a widget, call settle() and read the
 * widgets back. The trail tests also advance the harness's clock, because the steps of a walk wait
 * on that clock and not on real time.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>

#include <memory>
#include <string>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/FirstScanLesson.h"
#include "Quorrel/viewer/content/ui/FirstScanLessonView.h"
#include "Quorrel/viewer/content/ui/NavigationPathBarView.h"
#include "Quorrel/viewer/content/ui/SelectionSummaryBar.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

IndexNode statusAreaNode(std::string_view name, std::int64_t size, NodeKind kind) {
  return IndexNode(name, size, Timestamp{}, kind, std::nullopt);
}

// root: a/b/c/ (file 3,000 bytes) and d 1,000 bytes.
IndexNode statusAreaTree() {
  // Built from the innermost folder outwards: each directory gets its children before it is moved
  // into its parent, since a child added to the local node afterwards would not reach the tree.
  // Directories start at size 0, so the totals in the tests come from the two files, 3,000 + 1,000
  // = 4,000 bytes.
  IndexNode c = statusAreaNode("c", 0, NodeKind::directory);
  c.addChild(statusAreaNode("file", 3000, NodeKind::file));
  IndexNode b = statusAreaNode("b", 0, NodeKind::directory);
  b.addChild(std::move(c));
  IndexNode a = statusAreaNode("a", 0, NodeKind::directory);
  a.addChild(std::move(b));
  IndexNode root = statusAreaNode(ViewerModelHarness::root, 0, NodeKind::directory);
  root.addChild(std::move(a));
  root.addChild(statusAreaNode("d", 1000, NodeKind::file));
  return root;
}

// Root views over models the test drives, sharing the harness's settings and notifications as
// the windows of one app do.
class ViewerStatusAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    PreferenceSession::configureAtLaunch(false, harness.settings);
  }
  void TearDown() override {
    // The views are destroyed while the fixture still holds the models they show, and before the
    // remaining work is settled.
    views.clear();
    settleBackgroundWork(harness.queue);
  }

  ViewerRootView& open() {
    auto model = harness.make(false);
    // Tree and state are in place before the view is built, so its first drawing already shows a
    // finished scan and no real one has to run.
    model->adoptSnapshot(statusAreaTree(), 1);
    model->scanState = ViewerScanState::complete;
    models.push_back(model);
    views.push_back(std::make_unique<ViewerRootView>(
        model, ViewerSlotFactories{}, nullptr, harness.settings,
        TreemapWidget::Environment{harness.clock, harness.queue, harness.notifications}, false));
    views.back()->resize(1400, 840);
    views.back()->show();
    settle();
    // The reference stays good when open() is called again: a growing vector moves its
    // unique_ptrs, not the views they point to. A view and its model have the same index in the
    // two vectors.
    return *views.back();
  }
  void settle() {
    for (int turn = 0; turn < 4; ++turn) {
      QApplication::processEvents();
      harness.queue.drain();
      // Work on the shared executor may answer through the queue, so it is waited for at the end
      // of a turn and its answer is drained in the next one.
      ComputeExecutor::shared().waitUntilIdle();
    }
  }
  std::string path(std::string_view below) const { return std::string(ViewerModelHarness::root) + "/" + std::string(below); }

  ViewerModelHarness harness;
  std::vector<std::shared_ptr<ViewerViewModel>> models;
  std::vector<std::unique_ptr<ViewerRootView>> views;
};

TEST_F(ViewerStatusAreaTest, SelectionBarCountsMeasuresAndClears) {
  ViewerRootView& view = open();
  SelectionSummaryBar* bar = view.selectionBar();
  EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("Select items to see their disk usage"));
  EXPECT_FALSE(bar->sizeLabel()->isVisible());
  BrowserItemSelection selection;
  // Folder a counts with what lies below it: 3,000 bytes from a/b/c/file and 1,000 from d make the
  // 4 KB expected.
  selection.paths = {path("a"), path("d")};
  models[0]->navigation().applyBrowserSelection(selection);
  settle();
  EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("2 items selected"));
  EXPECT_EQ(bar->sizeLabel()->text(), QStringLiteral("4 KB on disk"));
  bar->clearButton()->click();
  settle();
  // Clear has to empty the selection in the model, and the bar's text then follows from it.
  EXPECT_TRUE(models[0]->navigation().itemSelection->paths.empty());
  EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("Select items to see their disk usage"));
}

TEST_F(ViewerStatusAreaTest, StatusLineFollowsTheScan) {
  ViewerRootView& view = open();
  // Only files are counted, "file" and "d"; the folders a, b and c are not.
  EXPECT_EQ(view.statusLine()->content().state.primary.text, "Scan finished \u2014 2 files / 4 KB allocated");
  // Files Changed stands at the line's trailing end, inside the window.
  auto* filesChanged = view.statusLine()->findChild<QToolButton*>(QStringLiteral("viewer.status.files-changed"));
  ASSERT_NE(filesChanged, nullptr);
  EXPECT_TRUE(filesChanged->isVisible());
  EXPECT_EQ(filesChanged->text(), QStringLiteral("Files Changed (0)"));
  // isVisible() stays true for a widget laid out beyond its parent's edge, so the button's
  // rectangle is mapped into the root's coordinates and compared with the root's own.
  const QRect shown(filesChanged->mapTo(&view, QPoint(0, 0)), filesChanged->size());
  EXPECT_TRUE(view.rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                           << shown.height();
  EXPECT_GT(shown.x(), view.width() / 2);
  // Its secondary colour stays what it is however often the line is drawn again.
  const QColor first = filesChanged->palette().color(QPalette::ButtonText);
  // A refresh that derived the colour from the one it had set before would fade it further each
  // round; eight rounds would make that drift show.
  for (int refresh = 0; refresh < 8; ++refresh) {
    view.statusLine()->refresh();
  }
  EXPECT_EQ(filesChanged->palette().color(QPalette::ButtonText), first);
  EXPECT_GT(first.alphaF(), 0.5);
  models[0]->scanState = ViewerScanState::aborted;
  settle();
  // An aborted scan keeps its file count, marked as partial, but shows no size, and Files Changed
  // leaves the line.
  EXPECT_EQ(view.statusLine()->content().state.primary.text, "Scan aborted \u2014 2 files (partial)");
  EXPECT_FALSE(view.statusLine()->content().filesChanged);
}

TEST_F(ViewerStatusAreaTest, CoverageButtonComesWithACoverageSnapshotAndOpensItsReport) {
  ViewerRootView& view = open();
  // The button exists from the start and is only hidden, so this one pointer serves the whole
  // test.
  auto* coverage = view.statusLine()->findChild<QToolButton*>(QStringLiteral("viewer.status.coverage"));
  EXPECT_FALSE(coverage->isVisible());
  // A snapshot built from nothing is enough: the button depends on there being one, not on what it
  // holds.
  models[0]->scanCoverage = ScanCoverageSnapshot({});
  settle();
  ASSERT_TRUE(coverage->isVisible());
  coverage->click();
  settle();
  ASSERT_NE(view.statusLine()->coveragePopover(), nullptr);
  coverage->click();  // a second press closes it
  settle();
  EXPECT_EQ(view.statusLine()->coveragePopover(), nullptr);
}

TEST_F(ViewerStatusAreaTest, LessonShowsInEveryWindowOfItsRootUntilDismissedInOne) {
  // Armed before the views open. Both are on the same root path, so both must show the lesson.
  FirstScanLesson::arm(*harness.settings, false);
  ViewerRootView& first = open();
  ViewerRootView& second = open();
  ASSERT_TRUE(first.lesson()->isVisible());
  ASSERT_TRUE(second.lesson()->isVisible());
  EXPECT_NE(first.lesson()->explanationLabel()->text().indexOf(QStringLiteral("Area shows allocated file bytes")), -1);
  // Only the first window's model changes, and that window's lesson switches its explanation to
  // match.
  models[0]->navigation().setActiveVisualization(VisualizationKind::growth);
  settle();
  EXPECT_TRUE(first.lesson()->explanationLabel()->text().startsWith(QStringLiteral("Growth compares two scans")));
  // The second view has a model of its own, so the dismissal has to reach it through what the
  // windows share and not through the model.
  first.lesson()->dismissButton()->click();
  settle();
  EXPECT_FALSE(first.lesson()->isVisible());
  EXPECT_FALSE(second.lesson()->isVisible());
}

TEST_F(ViewerStatusAreaTest, TrailWalksStepByStepAndResumesFromTheFolderShown) {
  ViewerRootView& view = open();
  ViewerViewModel& model = *models[0];
  const auto shownCrumbs = [&] { return view.pathBar()->content().crumbs.size(); };
  EXPECT_EQ(shownCrumbs(), 1U);
  model.navigation().navigateFileBrowser(path("a/b/c"));
  settle();
  // The controls follow the model at once; the trail walks a, b, c, 100 ms apart.
  EXPECT_TRUE(view.pathBar()->historyButton(NavigationHistoryButton::Action::up)->isEnabled());
  // The first step is taken at once. Settling does not move the clock, so the walk stays at a
  // however long the turns take.
  EXPECT_EQ(view.navigationTrail().displayedPath(), path("a"));
  // One interval moves the trail by one folder, from a to a/b. The walk is still short of c when
  // the next command arrives.
  harness.advance(std::chrono::milliseconds(100));
  settle();
  EXPECT_EQ(view.navigationTrail().displayedPath(), path("a/b"));
  // A jump mid-walk starts from the folder shown: back up through a to the root.
  model.navigation().navigateToRoot();
  settle();
  // From a/b the first step up leads to a. A walk that began at the model's folder, a/b/c, would
  // show a/b here.
  EXPECT_EQ(view.navigationTrail().displayedPath(), path("a"));
  harness.advance(std::chrono::milliseconds(100));
  settle();
  EXPECT_EQ(view.navigationTrail().displayedPath(), std::string(ViewerModelHarness::root));
  EXPECT_EQ(shownCrumbs(), 1U);
}

TEST_F(ViewerStatusAreaTest, NoAnimationJumpsStraightThere) {
  SettingsStore::setChainAnimationEnabled(false, *harness.settings);
  ViewerRootView& view = open();
  models[0]->navigation().navigateFileBrowser(path("a/b/c"));
  settle();
  EXPECT_EQ(view.navigationTrail().displayedPath(), path("a/b/c"));
  // The root plus a, b and c make four crumbs.
  EXPECT_EQ(view.pathBar()->content().crumbs.size(), 4U);
  // Reduce Motion jumps too, whatever the settings say.
  SettingsStore::setChainAnimationEnabled(true, *harness.settings);
  // With the animation setting on again, a walk from a/b/c would stop at a/b until the clock
  // moved. Reaching the root without advancing it must come from Reduce Motion.
  view.setReduceMotion(true);
  models[0]->navigation().navigateToRoot();
  settle();
  EXPECT_EQ(view.navigationTrail().displayedPath(), std::string(ViewerModelHarness::root));
}

TEST_F(ViewerStatusAreaTest, CrumbsActOnTheModelAndCopyTheirPath) {
  ViewerRootView& view = open();
  // Without the walk, the crumbs for root, a and b stand at indexes 0, 1 and 2 after settling,
  // with no clock to advance.
  SettingsStore::setChainAnimationEnabled(false, *harness.settings);
  models[0]->navigation().navigateFileBrowser(path("a/b"));
  settle();
  const auto crumbs = view.pathBar()->crumbWidgets();
  ASSERT_EQ(crumbs.size(), 3U);
  copyBreadcrumbPath(path("a"));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), path("a"));
  static_cast<QAbstractButton*>(crumbs[1])->click();  // "a": the file browser opens it
  settle();
  EXPECT_EQ(*models[0]->navigation().sidePaneZoomedPath, path("a"));
  // The crumbs are fetched again because the last click changed the path, and the widgets taken
  // earlier may no longer be the bar's.
  static_cast<QAbstractButton*>(view.pathBar()->crumbWidgets()[0])->click();  // the root button
  settle();
  EXPECT_EQ(*models[0]->navigation().sidePaneZoomedPath, std::string(ViewerModelHarness::root));
}

}  // namespace
}  // namespace quorrel
