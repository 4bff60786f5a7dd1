// How quickly the Age & Size window shows a finished analysis:
//   age_size_window_benchmark TREE
// TREE is scanned and analysed as the viewer would (its whole tree, outlier lists of 20), then the
// window (offscreen, 980 x 760 points) opens on that published result, after a stand-in of the
// viewer it opens from (bench/ViewerStandIn.h). Reported: the time from creating the
// window to its first painted report (goal: at most 100 ms), the same for a second window once the
// first has closed, and the time a switch of the grid's measure takes to repaint the window, at
// the median and the worst of 20 switches (goal: at most 8 ms). Prints one JSON line.

#include <sys/stat.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorrel/agesize/ui/AgeSizeAnalysisWindow.h"
#include "bench/ScannedTree.h"
#include "bench/ViewerStandIn.h"
#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// A viewer whose scan is complete and whose analysis of its root is published.
class PublishedAgeSizeViewer final : public AgeSizeAnalysisViewer {
 public:
  PublishedAgeSizeViewer(std::string root, AgeSizeAnalysisResult result)
      : root_(std::move(root)), result_(std::move(result)) {}

  ObjectWillChange& viewerWillChange() override { return willChange_; }
  std::string rootPath() const override { return root_; }
  std::string zoomedPath() const override { return root_; }
  bool isScanComplete() const override { return true; }
  std::uint64_t snapshotIndexVersion() const override { return 1; }
  const std::optional<AgeSizeAnalysisResult>& analysis() const override { return result_; }
  std::optional<std::string> analysisScopePath() const override { return root_; }
  bool isAnalysisLoading() const override { return false; }
  std::optional<std::string> analysisError() const override { return std::nullopt; }
  SecondaryCompletenessStatus completenessStatus() override {
    return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::ageSize, {});
  }
  void requestAnalysis(const std::string&) override {}
  void showLargeOldFiles(std::int64_t, double) override {}
  void showRecentlyModifiedFiles(double) override {}
  void showGrowth() override {}
  bool showFilesInBins(const std::optional<FileAgeBinDefinition>&, const std::optional<FileSizeBinDefinition>&) override {
    return false;
  }
  void revealInFileBrowser(const std::string&, bool) override {}

 private:
  std::string root_;
  std::optional<AgeSizeAnalysisResult> result_;
  ObjectWillChange willChange_;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds from creating a window to its first painted report, or -1 if it shows none.
double timedOpen(const std::shared_ptr<PublishedAgeSizeViewer>& viewer) {
  const auto opening = std::chrono::steady_clock::now();
  AgeSizeAnalysisWindow window(viewer, nullptr);
  window.resize(AgeSizeAnalysisWindow::defaultWidth, AgeSizeAnalysisWindow::defaultHeight);
  window.show();
  QApplication::processEvents();
  window.repaint();
  const double took = millisecondsSince(opening);
  return window.contentState() == AgeSizeContentState::report ? took : -1;
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "age_size_window_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  auto result = AgeSizeAnalysisCalculator::analyze(tree, root, currentTimestamp(), {}, [] { return false; });
  if (!result) {
    std::cerr << "age_size_window_benchmark: the analysis failed\n";
    return 1;
  }
  const std::int64_t files = result->analyzedFileCount;
  auto viewer = std::make_shared<PublishedAgeSizeViewer>(root, std::move(*result));

  bench::showViewerStandIn();
  const double openMs = timedOpen(viewer);
  const double secondOpenMs = timedOpen(viewer);
  if (openMs < 0 || secondOpenMs < 0) {
    std::cerr << "age_size_window_benchmark: the window did not show the report\n";
    return 1;
  }

  AgeSizeAnalysisWindow window(viewer, nullptr);
  window.resize(AgeSizeAnalysisWindow::defaultWidth, AgeSizeAnalysisWindow::defaultHeight);
  window.show();
  QApplication::processEvents();

  std::vector<double> repaints;
  for (int index = 0; index < 20; ++index) {
    const auto switching = std::chrono::steady_clock::now();
    window.setMetric(index % 2 == 0 ? AgeSizeMetric::fileCount : AgeSizeMetric::allocatedBytes);
    window.repaint();
    repaints.push_back(millisecondsSince(switching));
  }
  std::ranges::sort(repaints);
  const nlohmann::json summary{{"benchmark", "age_size_window"},
                               {"tree", root},
                               {"files", files},
                               {"open_ms", openMs},
                               {"open_goal_ms", 100},
                               {"second_open_ms", secondOpenMs},
                               {"repaint_ms", repaints[repaints.size() / 2]},
                               {"repaint_worst_ms", repaints.back()},
                               {"repaint_goal_ms", 8}};
  std::cout << jsonText(summary) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: age_size_window_benchmark TREE\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return quorrel::run(argv[1]);
}
