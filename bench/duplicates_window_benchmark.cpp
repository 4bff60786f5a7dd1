// How the Verified Duplicates window keeps up with a large result:
//   duplicates_window_benchmark
// A completed search of 1,000 verified groups (three copies each, one of them reached by two hard
// links) is shown in the window, offscreen. Reported: the time from making the window to its first
// painted results, in a process that has drawn a window before (goal: at most 100 ms), the time to re-sort the list and repaint it (median of
// 30, goal: at most 8 ms), and what a re-check of 128 real files costs the main queue, the reads
// themselves running off it (median of 30, goal: at most 1 ms). Prints one JSON line.

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/duplicates/ui/DuplicateAnalysisWindowController.h"
#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using BenchClock = std::chrono::steady_clock;

double elapsedMs(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

double medianOf(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// One ready root whose jobs keeper the benchmark fills.
class BenchDuplicateHost final : public DuplicateAnalysisHost {
 public:
  explicit BenchDuplicateHost(std::shared_ptr<DuplicateAnalysisCoordinator> jobs, std::string root)
      : jobs_(std::move(jobs)) {
    VolumeInfo volume;
    volume.rootURL = root;
    volume.name = "bench";
    sources_.availableVolumes.push_back(volume);
    VolumeActorScanStatus status;
    status.scanState = VolumeScanState::complete;
    status.initialScanState = VolumeScanState::complete;
    sources_.handles.push_back({root, status});
  }
  DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() override { return *jobs_; }
  DuplicateVolumeSources volumeSources() const override { return sources_; }
  std::string canonicalRootPath(const std::string& rootURL) const override { return rootURL; }
  ObservationToken observeChanges(std::function<void()>) override { return {}; }
  void startDuplicateAnalysis(const std::vector<std::string>&, const DuplicateAnalysisConfiguration&,
                              std::function<void(std::optional<std::string>)> reply) override {
    reply(std::nullopt);
  }
  void revealDuplicateFile(const std::string&, const std::string&,
                           std::function<void(std::optional<std::string>)> reply) override {
    reply(std::nullopt);
  }
  void previewDuplicateFile(const std::string&) override {}
  void ensureVolumeActor(const VolumeInfo&) override {}

 private:
  std::shared_ptr<DuplicateAnalysisCoordinator> jobs_;
  DuplicateVolumeSources sources_;
};

DuplicateCandidateObject benchObject(const DuplicatePathObservation& observation, std::vector<std::string> paths) {
  DuplicateCandidateObject object;
  object.identity = observation.identity;
  object.logicalBytes = observation.logicalBytes;
  object.allocatedBytes = observation.allocatedBytes;
  object.linkCount = static_cast<std::uint32_t>(paths.size());
  for (const std::string& path : paths) {
    DuplicatePathObservation seen = observation;
    seen.path = path;
    object.pathObservations.push_back(seen);
  }
  object.paths = std::move(paths);
  return object;
}

// 999 synthetic groups, and first in the result the group of 128 real files the re-check reads.
DuplicateAnalysisResult benchResult(const std::string& root, const LocalDuplicateFileMetadataReader& reader) {
  std::vector<VerifiedDuplicateGroup> groups;
  VerifiedDuplicateGroup real;
  real.id = VerifiedDuplicateGroup::identifier(1);
  real.logicalBytesPerObject = 4;
  for (int index = 0; index < 128; ++index) {
    const std::string path = root + "/copy-" + std::to_string(index);
    std::ofstream(path) << "same";
    real.objects.push_back(benchObject(*reader.metadataOfOpenFile(path, root), {path}));
  }
  groups.push_back(real);
  for (int rank = 2; rank <= 1000; ++rank) {
    VerifiedDuplicateGroup group;
    group.id = VerifiedDuplicateGroup::identifier(rank);
    group.logicalBytesPerObject = 1'000'000 + rank * 997 % 50'000;
    DuplicatePathObservation seen;
    seen.logicalBytes = group.logicalBytesPerObject;
    seen.allocatedBytes = group.logicalBytesPerObject;
    const std::string folder = root + "/g" + std::to_string(rank);
    for (int copy = 0; copy < 3; ++copy) {
      seen.identity = {1, static_cast<std::uint64_t>(rank * 10 + copy)};
      std::vector<std::string> paths{folder + "/c" + std::to_string(copy)};
      if (copy == 2) {
        paths.push_back(folder + "/link");
      }
      group.objects.push_back(benchObject(seen, paths));
    }
    group.allocatedBytesUpperBound = 2 * group.logicalBytesPerObject;
    if (rank % 3 != 0) {
      group.physicalAllocation = DuplicatePhysicalAllocation{0, group.allocatedBytesUpperBound};
    }
    groups.push_back(std::move(group));
  }
  return DuplicateAnalysisResult::make(root, std::move(groups), {});
}

int run(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  MainQueue& queue = MainQueue::shared();
  bindMainQueueToEventLoop(queue);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorrel-duplicates-window-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string root = folder.string();
  const auto reader = std::make_shared<LocalDuplicateFileMetadataReader>();
  const DuplicateAnalysisResult result = benchResult(root, *reader);

  DuplicateAnalysisCoordinator::Runners runners;
  runners.single = [&result](const IndexNode&, const std::string&, const DuplicateAnalysisConfiguration&,
                             const DuplicateAnalysisCoordinator::ProgressHandler&,
                             std::stop_token) -> DuplicateAnalysisCoordinator::Outcome { return result; };
  const auto jobs = DuplicateAnalysisCoordinator::make(queue, Clock::system(), std::move(runners));
  const auto host = std::make_shared<BenchDuplicateHost>(jobs, root);
  jobs->startAnalysis(IndexNode("bench", 0, Timestamp{}, NodeKind::directory, std::nullopt), root, 1, std::nullopt,
                      DuplicateAnalysisViewModel::configuration(1), nullptr);
  while (jobs->isJobRunning(root)) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }

  // The app has drawn windows before this one: warm the fonts and the style up on another root's
  // window first, which has no job and shows its introduction.
  {
    DuplicateAnalysisWindowController warmUp(
        {.mainQueue = queue, .host = host, .metadataReader = reader, .defaults = nullptr}, root + "/warm-up",
        std::make_shared<DuplicateAnalysisViewerLink>());
    warmUp.bringToFront();
    warmUp.window()->repaint();
  }
  const auto openStart = BenchClock::now();
  DuplicateAnalysisWindowController controller(
      {.mainQueue = queue, .host = host, .metadataReader = reader, .defaults = nullptr}, root,
      std::make_shared<DuplicateAnalysisViewerLink>());
  controller.bringToFront();
  controller.window()->repaint();
  const double openMs = elapsedMs(openStart);

  std::vector<double> resorts;
  for (int turn = 0; turn < 30; ++turn) {
    const auto start = BenchClock::now();
    controller.model()->setGroupOrdering(allCases<DuplicateGroupOrdering>()[static_cast<std::size_t>(turn % 3)]);
    controller.window()->repaint();
    resorts.push_back(elapsedMs(start));
  }

  // The re-check alone, without a window to redraw.
  const auto model = DuplicateAnalysisViewModel::make({.mainQueue = queue, .host = host, .metadataReader = reader},
                                                      root, std::make_shared<DuplicateAnalysisViewerLink>());
  model->selectGroup(VerifiedDuplicateGroup::identifier(1));
  std::vector<double> rechecks;
  for (int turn = 0; turn < 30; ++turn) {
    std::ofstream(root + "/copy-" + std::to_string(turn), std::ios::app) << "x";  // a new answer each turn
    double mainMs = 0;
    auto start = BenchClock::now();
    model->refreshDisplayedFileStates();
    mainMs += elapsedMs(start);
    const auto changedBefore = model->displayedFileStates();
    for (int wait = 0; wait < 2000 && model->displayedFileStates() == changedBefore; ++wait) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      start = BenchClock::now();
      const std::size_t ran = queue.drain();
      if (ran > 0) {
        mainMs += elapsedMs(start);
      }
    }
    rechecks.push_back(mainMs);
  }
  std::filesystem::remove_all(folder);

  const nlohmann::json line{{"benchmark", "duplicates_window"},
                            {"groups", result.groups.size()},
                            {"open_ms", openMs},
                            {"open_goal_ms", 100},
                            {"resort_ms", medianOf(resorts)},
                            {"resort_goal_ms", 8},
                            {"recheck_paths", 128},
                            {"recheck_main_ms", medianOf(rechecks)},
                            {"recheck_main_goal_ms", 1}};
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
