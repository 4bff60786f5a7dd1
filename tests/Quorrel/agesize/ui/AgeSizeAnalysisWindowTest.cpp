/*
 * Drives the age and size window, its density grid and its outlier list offscreen against a fake
 * viewer. The fake holds the state the window reads and records the requests, filters and reveals
 * it gets back. Tests alter that state through change, which announces first, applies the change
 * and then runs the event loop so the window can catch up. Keys, focus and accessible actions are
 * sent straight to the widgets, and the outcome is read from the recorded calls, the grid or its
 * pixels.
 */
#include "Quorrel/agesize/ui/AgeSizeAnalysisWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quorrel/agesize/ui/AgeSizeDensityGridView.h"
#include "Quorrel/agesize/ui/AgeSizeOutlierList.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/agesize/AgeSizeAnalysisFixture.h"

namespace quorrel::testing {
namespace {

// A viewer whose state the test sets, counting what the window asks of it.
class FakeAgeSizeViewer final : public AgeSizeAnalysisViewer {
 public:
  ObjectWillChange& viewerWillChange() override { return willChange; }
  std::string rootPath() const override { return "/r"; }
  std::string zoomedPath() const override { return zoomed; }
  bool isScanComplete() const override { return complete; }
  std::uint64_t snapshotIndexVersion() const override { return version; }
  const std::optional<AgeSizeAnalysisResult>& analysis() const override { return result; }
  std::optional<std::string> analysisScopePath() const override { return scope; }
  bool isAnalysisLoading() const override { return false; }
  std::optional<std::string> analysisError() const override { return error; }
  SecondaryCompletenessStatus completenessStatus() override {
    return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::ageSize, {});
  }
  void requestAnalysis(const std::string& scopePath) override { requests.push_back(scopePath); }
  void showLargeOldFiles(std::int64_t, double) override {}
  void showRecentlyModifiedFiles(double) override {}
  void showGrowth() override {}
  bool showFilesInBins(const std::optional<FileAgeBinDefinition>& age,
                       const std::optional<FileSizeBinDefinition>& size) override {
    // Keeps both filters of each call together, so a test can check that one press sets age and
    // size at once.
    applied.emplace_back(age, size);
    return true;
  }
  void revealInFileBrowser(const std::string& path, bool suppressHistory) override {
    reveals.emplace_back(path, suppressHistory);
  }

  // Changes state as the real model does: announcing first.
  template <typename Change>
  void change(Change apply) {
    // Listeners are told while the old values are still in place, so they can see the new ones
    // only in work they post, which processEvents then runs.
    willChange.emit();
    apply();
    QCoreApplication::processEvents();
  }

  ObjectWillChange willChange;
  std::string zoomed = "/r";
  bool complete = false;
  std::uint64_t version = 1;
  // Goes with scope: the window draws the result only while scope equals the zoomed path, so tests
  // set both in one change.
  std::optional<AgeSizeAnalysisResult> result;
  std::optional<std::string> scope;
  std::optional<std::string> error;
  std::vector<std::string> requests;
  std::vector<std::pair<std::optional<FileAgeBinDefinition>, std::optional<FileSizeBinDefinition>>> applied;
  std::vector<std::pair<std::string, bool>> reveals;
};

// The largest count and the largest byte total lie in different cells, so switching the metric
// moves the strongest colour from {4, 9} to {2, 5}.
AgeSizeAnalysisResult ageSizeWindowResult() {
  AgeSizeAnalysisResult result = emptyAgeSizeResult();
  setAgeSizeCell(result, 2, 5, 1'000, 50);       // most files
  setAgeSizeCell(result, 4, 9, 3, 9'000'000);    // most bytes
  for (const char* name : {"a", "b"}) {
    InvestigationMatch match;
    match.path = std::string("/r/") + name;
    match.name = name;
    result.largestFiles.push_back(match);
  }
  return result;
}

struct AgeSizeWindowFixture : ::testing::Test {
  void SetUp() override {
    ensureOffscreenApplication();
    viewer = std::make_shared<FakeAgeSizeViewer>();
    window = std::make_unique<AgeSizeAnalysisWindow>(viewer, nullptr);
  }
  // Completion, result and scope arrive in a single change, so the window sees one consistent
  // state and asks once.
  void complete() {
    viewer->change([&] {
      viewer->complete = true;
      viewer->result = ageSizeWindowResult();
      viewer->scope = viewer->zoomed;
    });
  }
  QColor pixelOf(AgeSizeDensityPosition position) {
    AgeSizeDensityGridView* grid = window->grid();
    // Reads the colour really painted, 10 pixels below the centre of the cell instead of at the
    // centre itself.
    return grid->grab().toImage().pixelColor(grid->cellRect(position).center() + QPoint(0, 10));
  }

  // Declared before the window, so it is released after the window is destroyed.
  std::shared_ptr<FakeAgeSizeViewer> viewer;
  std::unique_ptr<AgeSizeAnalysisWindow> window;
};

TEST_F(AgeSizeWindowFixture, AsksOnShowCompletionNewSnapshotAndZoomOnly) {
  // Building the window asks for nothing; the first request comes from show, even though the scan
  // is not complete.
  EXPECT_TRUE(viewer->requests.empty());
  window->show();
  EXPECT_EQ(viewer->requests, std::vector<std::string>{"/r"});
  EXPECT_EQ(window->contentState(), AgeSizeContentState::scanIncomplete);
  // An announcement without any difference must not ask again.
  viewer->change([] {});
  EXPECT_EQ(viewer->requests.size(), 1U);
  complete();
  EXPECT_EQ(viewer->requests.size(), 2U);
  EXPECT_EQ(window->contentState(), AgeSizeContentState::report);
  viewer->change([&] { viewer->version = 2; });
  EXPECT_EQ(viewer->requests.size(), 3U);
  viewer->change([&] { viewer->zoomed = "/r/sub"; });
  EXPECT_EQ(viewer->requests.back(), "/r/sub");
  EXPECT_EQ(window->contentState(), AgeSizeContentState::analyzing);  // the old scope's result is not drawn
  // Both metrics are read from the same result, so the total stays at four: show, completion,
  // version and zoom.
  window->setMetric(AgeSizeMetric::fileCount);
  EXPECT_EQ(viewer->requests.size(), 4U);
}

TEST_F(AgeSizeWindowFixture, AnErrorWinsOverAResult) {
  window->show();
  complete();
  // The matching result is still in the viewer, so only the order of the checks makes the window
  // drop its report.
  viewer->change([&] { viewer->error = "The age and size analysis couldn’t be completed."; });
  EXPECT_EQ(window->contentState(), AgeSizeContentState::unavailable);
  EXPECT_EQ(window->report(), nullptr);
}

TEST_F(AgeSizeWindowFixture, SwitchingTheMetricRecoloursTheMaximumCellWithoutAsking) {
  // A fixed size gives the cells, and so the sampled points, a known geometry.
  window->resize(980, 760);
  window->show();
  complete();
  const std::size_t asked = viewer->requests.size();
  const auto colourOf = [](AgeSizeMetric metric) {
    // The last stop is the colour at intensity 1, which the maximum cell has.
    const SRGBComponents rgb = densityScaleStops(metric)[4].sRGBComponents();
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
  };
  const auto near = [](QColor a, QColor b) {
    // Allows 3 steps per channel for rounding in the colour conversion and painting.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
  };
  EXPECT_TRUE(near(pixelOf({4, 9}), colourOf(AgeSizeMetric::allocatedBytes))) << pixelOf({4, 9}).name().toStdString();
  // In the byte metric {2, 5} has 50 of at most 9,000,000 bytes, an intensity of about 0.25, far
  // from the top stop.
  EXPECT_FALSE(near(pixelOf({2, 5}), colourOf(AgeSizeMetric::fileCount)));
  window->findChild<QPushButton*>(QStringLiteral("ageSize.metric.fileCount"))->click();
  EXPECT_EQ(window->currentMetric(), AgeSizeMetric::fileCount);
  EXPECT_TRUE(near(pixelOf({2, 5}), colourOf(AgeSizeMetric::fileCount))) << pixelOf({2, 5}).name().toStdString();
  EXPECT_EQ(viewer->requests.size(), asked);
}

TEST_F(AgeSizeWindowFixture, ArrowKeysMoveOverCellsWithFilesAndReturnAppliesTheFocusedOne) {
  window->show();
  viewer->change([&] {
    viewer->complete = true;
    viewer->result = ageSizeWindowResult();
    // Adds a second cell to row 2, as the shared result leaves the right arrow nowhere to go from
    // {2, 5}.
    setAgeSizeCell(*viewer->result, 2, 7, 1, 10);
    viewer->scope = viewer->zoomed;
  });
  AgeSizeDensityGridView* grid = window->grid();
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(grid, &focusIn);
  // Focus starts on the first enabled cell in row order, not on {4, 9}, which has the most bytes.
  ASSERT_EQ(grid->focusedPosition(), (AgeSizeDensityPosition{2, 5}));
  const auto key = [&](Qt::Key code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(grid, &event);
  };
  key(Qt::Key_Right);
  EXPECT_EQ(grid->focusedPosition(), (AgeSizeDensityPosition{2, 7}));
  key(Qt::Key_Right);  // nothing with files further right
  // Column 7 has no files below row 2, and the step does not stray sideways to {4, 9}.
  key(Qt::Key_Down);
  EXPECT_EQ(grid->focusedPosition(), (AgeSizeDensityPosition{2, 7}));
  key(Qt::Key_Return);
  ASSERT_EQ(viewer->applied.size(), 1U);
  // The applied bins are those of the focused row and column, so Return uses the moved focus and
  // not the starting cell.
  EXPECT_EQ(viewer->applied[0].first->id, viewer->result->ageBins[2].definition.id);
  EXPECT_EQ(viewer->applied[0].second->id, viewer->result->sizeBins[7].definition.id);
}

TEST(AgeSizeDensityGridViewTest, KeysAtTheEdgeOrOnAnEmptyGridArePassedOn) {
  ensureOffscreenApplication();
  AgeSizeDensityGridView grid([](AgeSizeDensityPosition) {});
  QKeyEvent onEmpty(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&grid, &onEmpty);
  // Key events start out accepted, so the grid must ignore the ones it cannot use for them to
  // reach its parent.
  EXPECT_FALSE(onEmpty.isAccepted());
  AgeSizeAnalysisResult result = emptyAgeSizeResult();
  // The one cell with files is in column 0, so Left has no target even after focus arrives.
  setAgeSizeCell(result, 3, 0, 2, 20);
  grid.setReport(std::make_shared<AgeSizeAnalysisReport>(std::make_shared<const AgeSizeAnalysisResult>(result),
                                                         AgeSizeMetric::fileCount));
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&grid, &focusIn);
  QKeyEvent atEdge(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&grid, &atEdge);
  EXPECT_FALSE(atEdge.isAccepted());
  EXPECT_EQ(grid.focusedPosition(), (AgeSizeDensityPosition{3, 0}));
}

// Each cell is its own accessible button, read from the report, that presses as a click does.
TEST(AgeSizeDensityGridViewTest, EachCellIsAnAccessibleButtonThatPressesOnlyWhenEnabled) {
  ensureOffscreenApplication();
  std::vector<AgeSizeDensityPosition> pressed;
  AgeSizeDensityGridView grid([&](AgeSizeDensityPosition position) { pressed.push_back(position); });
  // Fetched before there is a report and used throughout, so the same interface has to follow
  // setReport.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->childCount(), 0);  // no report, no cells
  AgeSizeAnalysisResult result = emptyAgeSizeResult();
  setAgeSizeCell(result, 3, 2, 2, 20);
  const auto report = std::make_shared<AgeSizeAnalysisReport>(std::make_shared<const AgeSizeAnalysisResult>(result),
                                                              AgeSizeMetric::fileCount);
  grid.setReport(report);
  ASSERT_EQ(table->childCount(), report->rowCount() * report->columnCount());

  // Children are numbered row by row, so row 3, column 2 is 3 * columns + 2; indexOfChild must
  // reverse this.
  QAccessibleInterface* full = table->child(3 * report->columnCount() + 2);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->role(), QAccessible::Button);
  EXPECT_EQ(full->text(QAccessible::Name).toStdString(), report->cell({3, 2}).accessibilityLabel);
  EXPECT_EQ(full->text(QAccessible::Description).toStdString(), "Apply this bucket to every viewer surface");
  EXPECT_FALSE(full->state().disabled);
  EXPECT_EQ(table->indexOfChild(full), 3 * report->columnCount() + 2);
  EXPECT_EQ(table->child(3 * report->columnCount() + 2), full);  // one interface per cell
  full->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pressed, (std::vector<AgeSizeDensityPosition>{{3, 2}}));

  // Child 0 is cell {0, 0}, which has no files and lies in the future row.
  QAccessibleInterface* empty = table->child(0);
  EXPECT_TRUE(empty->state().disabled);
  EXPECT_EQ(empty->text(QAccessible::Description).toStdString(), "Informational");
  EXPECT_TRUE(empty->actionInterface()->actionNames().isEmpty());
  // The press is forced although no action is offered; a disabled cell must still leave the
  // callback alone.
  empty->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pressed.size(), 1U);
  // The child count is one past the last valid index and must give null.
  EXPECT_EQ(table->child(table->childCount()), nullptr);
}

TEST_F(AgeSizeWindowFixture, OutlierSelectionRevealsWithoutHistoryAndReturnWithIt) {
  window->show();
  complete();
  QListWidget* list = window->largestFiles()->list();
  ASSERT_EQ(list->count(), 2);
  EXPECT_GE(list->minimumHeight(), AgeSizeOutlierList::minimumListHeight);
  // Selecting a row is itself a reveal, so the first entry is recorded before Return is sent.
  list->setCurrentRow(1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  // The flag is suppressHistory: browsing the list by selection leaves no history, while Return on
  // the same file reveals it again with history.
  EXPECT_EQ(viewer->reveals, (std::vector<std::pair<std::string, bool>>{{"/r/b", true}, {"/r/b", false}}));
}

}  // namespace
}  // namespace quorrel::testing
