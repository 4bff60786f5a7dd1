/*
 * Scans a folder with a volume actor of its own, hands the published index to a small host object,
 * and draws the duplicate analysis window that works on that host. The host starts searches on a
 * coordinator which the shot also holds, so the shot can watch the job and cancel it at the end.
 * The requested state decides whether a search runs, whether it is held in progress and what is
 * selected. The scan must end before the host is made, because the host keeps the index and status
 * it is given then.
 */
#include "tools/quorrel-ui-shot/DuplicatesShot.h"

#include <QWidget>

#include <filesystem>
#include <thread>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/duplicates/ui/DuplicateAnalysisWindowController.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {
namespace {

constexpr int kDuplicatesShotLimitMs = 300'000;

// The app around one scanned root: its jobs keeper, its volume and the scan's status. A second,
// unscanned volume is offered for the picker.
class ShotDuplicateAnalysisHost final : public DuplicateAnalysisHost {
 public:
  ShotDuplicateAnalysisHost(std::shared_ptr<DuplicateAnalysisCoordinator> jobs, std::string root,
                            PublishedIndexSnapshot published, VolumeActorScanStatus status)
      : jobs_(std::move(jobs)), root_(std::move(root)), published_(std::move(published)) {
    // Reads the members, not the parameters: `root` has been moved from by now.
    sources_.availableVolumes.push_back(shotVolume(root_, std::string(lastPathComponent(root_))));
    sources_.availableVolumes.push_back(shotVolume("/media/backup", "Backup"));
    // Only the scanned root gets a handle. startDuplicateAnalysis reads the front one for its
    // coverage, so this entry has to exist.
    sources_.handles.push_back({root_, std::move(status)});
  }

  static VolumeInfo shotVolume(std::string root, std::string name) {
    VolumeInfo volume;
    volume.rootURL = std::move(root);
    volume.name = std::move(name);
    return volume;
  }

  DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() override { return *jobs_; }
  DuplicateVolumeSources volumeSources() const override { return sources_; }
  std::string canonicalRootPath(const std::string& rootURL) const override {
    return std::string(trimmingTrailingSlashes(rootURL));
  }
  // Drops the callback and returns an empty token: the sources are filled in the constructor and
  // do not change afterwards.
  ObservationToken observeChanges(std::function<void()>) override { return {}; }
  void startDuplicateAnalysis(const std::vector<std::string>&, const DuplicateAnalysisConfiguration& configuration,
                              std::function<void(std::optional<std::string>)> reply) override {
    // The requested roots are ignored: the job runs on the scanned root, with storage, version and
    // coverage taken from the same scan.
    jobs_->startAnalysis(published_.storage, root_, published_.version, sources_.handles.front().lastScanStatus->coverage,
                         configuration, nullptr);
    // Replies without a message as soon as startAnalysis returns, and does not look at the job's
    // outcome; the shot watches the job itself.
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
  std::string root_;
  PublishedIndexSnapshot published_;
  DuplicateVolumeSources sources_;
};

// A run that reports its progress once and then waits to be stopped.
DuplicateAnalysisCoordinator::Runners heldRunningRunners() {
  DuplicateAnalysisCoordinator::Runners runners;
  runners.single = [](const IndexNode&, const std::string&, const DuplicateAnalysisConfiguration&,
                      const DuplicateAnalysisCoordinator::ProgressHandler& progress,
                      std::stop_token stop) -> DuplicateAnalysisCoordinator::Outcome {
    // Made-up figures for the picture. The visited count must be above zero, since that is how the
    // shot sees that the progress has arrived.
    DuplicateAnalysisProgress shown;
    shown.visitedNodeCount = 12'345;
    shown.candidateObjectCount = 678;
    shown.sampledBytes = 45'000'000;
    shown.fullyHashedBytes = 120'000'000;
    progress(shown);
    // Looks for a stop request about every 20 ms and has no other way out, so a job with this
    // runner lasts until it is cancelled.
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::unexpected(DuplicateAnalysisError::cancelled);
  };
  return runners;
}

// Selects a path of the first object reached by two or more paths, in the group that holds it.
void selectFirstHardLink(DuplicateAnalysisViewModel& model) {
  const auto* job = model.currentJob();
  // Without a finished result there are no groups to look through, and the selection stays as it
  // was.
  if (!job || !job->result) {
    return;
  }
  for (const VerifiedDuplicateGroup& group : job->result->groups) {
    for (const DuplicateCandidateObject& object : group.objects) {
      // An object with two or more paths is one file under several names. For the paths a and b
      // this selects the group and then b, the last one. When no object has a second path, nothing
      // is selected.
      if (object.paths.size() >= 2) {
        model.selectGroup(group.id);
        model.selectPath(object.paths.back());
        return;
      }
    }
  }
}

}  // namespace

std::expected<QImage, std::string> renderDuplicatesShot(const ShotRequest& request) {
  const auto resolved = shotScanRoot(request, "duplicates");
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  const std::string& root = *resolved;
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);

  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.publishPolicy = PublishPolicy::immediate();
  const auto actor = VolumeActor::make(configuration);
  actor->start().get();
  // An aborted scan ends the wait as well; the window then works on whatever index was published.
  const auto scanDone = [&] {
    const VolumeScanState state = actor->scanStatus().get().scanState;
    return state == VolumeScanState::complete || state == VolumeScanState::aborted;
  };
  if (!runViewerShotLoopUntil(scanDone, kDuplicatesShotLimitMs)) {
    return std::unexpected("the scan of " + root + " did not complete in time");
  }

  const std::string& state = request.duplicates.state;
  // "running" gets the runner that holds still, so the picture does not depend on how fast a real
  // search is. The other states use the coordinator's own runners.
  const auto jobs = state == "running" ? DuplicateAnalysisCoordinator::make(mainQueue, Clock::system(), heldRunningRunners())
                                       : DuplicateAnalysisCoordinator::make(mainQueue, Clock::system());
  auto host = std::make_shared<ShotDuplicateAnalysisHost>(jobs, root, actor->publishedIndexSnapshot(),
                                                          actor->scanStatus().get());
  DuplicateAnalysisWindowController controller(
      {.mainQueue = mainQueue,
       .host = host,
       .metadataReader = std::make_shared<LocalDuplicateFileMetadataReader>(),
       .defaults = nullptr},
      root, std::make_shared<DuplicateAnalysisViewerLink>());
  QWidget* window = controller.window();
  if (const auto size = request.configuration.viewerWindowSize) {
    window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  controller.bringToFront();
  DuplicateAnalysisViewModel& model = *controller.model();
  // Made by the same function and with the same values as the host's second volume, so the two
  // entries agree.
  if (state == "picker") {
    model.addVolume(ShotDuplicateAnalysisHost::shotVolume("/media/backup", "Backup"));
  }
  // "running" and "detail" need a job to show, so they start one even without the run option.
  if (request.duplicates.run || state == "running" || state == "detail") {
    model.requestAnalysis();
    // A held job never leaves the running state by itself, so its first progress ends the wait.
    // For the other states the job has to stop running, whatever its outcome. No job yet means
    // keep waiting.
    const auto shown = [&] {
      const auto* job = model.currentJob();
      return job && (state == "running" ? job->progress.visitedNodeCount > 0
                                        : job->state != DuplicateAnalysisJobState::running);
    };
    if (!runViewerShotLoopUntil(shown, kDuplicatesShotLimitMs)) {
      return std::unexpected("the duplicate search of " + root + " did not finish in time");
    }
  }
  // Comes after the wait because the selection reads the job's result.
  if (state == "detail") {
    selectFirstHardLink(model);
  }
  // The re-check of the shown copies answers through the main queue.
  runViewerShotLoopUntil([] { return false; }, 300);
  QImage picture = window->grab().toImage();
  // Cancelled after the grab, or a "running" picture could show a cancelled search.
  jobs->cancelRunningJobs();
  // Gives the cancelled jobs up to 5 s to end while the window and its host still exist.
  runViewerShotLoopUntil([&] { return jobs->runningRootKeys().empty(); }, 5'000);
  return picture;
}

}  // namespace quorrel
