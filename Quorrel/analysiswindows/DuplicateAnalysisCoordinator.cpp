/*
 * Runs duplicate searches in the background and keeps one job per key with its state, progress and
 * result. Both startAnalysis forms turn paths into keys and meet in start, which reuses a job or
 * replaces it and hands the run to the executor. The worker does not touch the job map: it posts
 * progress and outcome to the main queue, where the run ID decides whether they still count. The
 * map has no lock, so callers belong on that queue too. Stopping marks a job cancelled at once,
 * without waiting for its worker.
 */
#include "Quorrel/analysiswindows/DuplicateAnalysisCoordinator.h"

#include <algorithm>
#include <utility>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateDigestWorkers.h"
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

void releaseEachLease(DuplicateAnalysisCoordinator::Leases& leases) {
  for (const auto& lease : leases) {
    if (lease) {
      lease->release();
    }
  }
  leases.clear();
}

// Keys of a multi-root job: the requested paths' keys in order, one per line.
std::string multiRootKey(const std::vector<std::string>& rootKeys) {
  std::string key;
  for (const std::string& rootKey : rootKeys) {
    // "/a" and "/b" give "/a\n/b", and the reverse order gives another key. A list of one path
    // gives the key of a single-root job there, so the two share an entry.
    key += key.empty() ? "" : "\n";
    key += rootKey;
  }
  return key;
}

}  // namespace

DuplicateAnalysisCoordinator::Runner DuplicateAnalysisCoordinator::engineRunner() {
  return [](const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
            const ProgressHandler& progress, std::stop_token stop) {
    // The readers live on the worker's stack for the length of the call, and each run gets its
    // own.
    const LocalDuplicateFileMetadataReader metadata;
    const LocalDuplicateContentReader content;
    const LocalDuplicateExtentReader extents;
    const DuplicateAnalysisCalculator::Readers readers{metadata, content, extents};
    const DuplicateDigestWorkers workers = DuplicateDigestWorkers::perCore(BlockingWorkExecutor::shared());
    // The stop request goes in twice, as a function to poll and as the token itself.
    return DuplicateAnalysisCalculator::analyzeConfirmingLocalRoots(
        roots, configuration, readers, progress, [stop] { return stop.stop_requested(); }, stop, workers);
  };
}

DuplicateAnalysisCoordinator::RunExecutor DuplicateAnalysisCoordinator::blockingWorkExecutor() {
  // The run itself waits on its digest workers, which hold the permits of the blocking reads.
  return [](Task run) { BlockingWorkExecutor::shared().postWaitingWork(std::move(run)); };
}

// start takes weak_from_this, which is empty unless a shared_ptr owns the object; progress and
// results would then be dropped without a word.
std::shared_ptr<DuplicateAnalysisCoordinator> DuplicateAnalysisCoordinator::make(Executor& mainQueue, Clock& clock,
                                                                                 Runner runner,
                                                                                 RunExecutor runExecutor) {
  return std::shared_ptr<DuplicateAnalysisCoordinator>(
      new DuplicateAnalysisCoordinator(mainQueue, clock, std::move(runner), std::move(runExecutor)));
}

DuplicateAnalysisCoordinator::DuplicateAnalysisCoordinator(Executor& mainQueue, Clock& clock, Runner runner,
                                                           RunExecutor runExecutor)
    : mainQueue_(mainQueue), clock_(clock), runner_(std::move(runner)), runExecutor_(std::move(runExecutor)) {}

std::string DuplicateAnalysisCoordinator::rootKey(std::string_view rootPath) {
  std::string key = standardizePath(rootPath);
  // "/data/" and "/data" have to find the same job. The size test keeps the root "/" from becoming
  // an empty key.
  if (key.size() > 1 && key.ends_with('/')) {
    key.pop_back();
  }
  return key;
}

DuplicateAnalysisCoordinator::StartDisposition DuplicateAnalysisCoordinator::startAnalysis(
    IndexNode root, const std::string& rootPath, std::uint64_t publishedVersion,
    const std::optional<ScanCoverageSnapshot>& coverage, const DuplicateAnalysisConfiguration& configuration,
    std::unique_ptr<SecurityScopeAccessLease> lease) {
  std::string key = rootKey(rootPath);
  Leases leases;
  leases.push_back(std::move(lease));
  std::vector<DuplicateAnalysisRootSnapshot> roots;
  roots.push_back({rootPath, std::move(root)});
  return start(key, {key}, std::move(roots), publishedVersion, coverage, configuration, std::move(leases));
}

DuplicateAnalysisCoordinator::StartDisposition DuplicateAnalysisCoordinator::startAnalysis(
    std::vector<DuplicateAnalysisRootSnapshot> roots, const std::vector<std::string>& requestedRootPaths,
    const DuplicateAnalysisConfiguration& configuration, Leases leases) {
  std::vector<std::string> rootPaths;
  for (const DuplicateAnalysisRootSnapshot& root : roots) {
    rootPaths.push_back(rootKey(root.rootPath));
  }
  std::vector<std::string> requestedKeys;
  for (const std::string& path : requestedRootPaths) {
    requestedKeys.push_back(rootKey(path));
  }
  // The key comes from the requested paths, while the roots actually analyzed are what cancelJobs
  // and discardJobs match. Version 0 keeps a completed job of this kind from being reused.
  return start(multiRootKey(requestedKeys), std::move(rootPaths), std::move(roots), 0, std::nullopt, configuration,
               std::move(leases));
}

// Looks for a job to reuse, else records a new one as running and posts its run. The leases passed
// in are given back on each path: at once on reuse, after the runner returns otherwise.
DuplicateAnalysisCoordinator::StartDisposition DuplicateAnalysisCoordinator::start(
    std::string key, std::vector<std::string> rootPaths, std::vector<DuplicateAnalysisRootSnapshot> roots,
    std::uint64_t publishedVersion, std::optional<ScanCoverageSnapshot> coverage,
    const DuplicateAnalysisConfiguration& configuration, Leases leases) {
  if (const auto existing = jobs_.find(key); existing != jobs_.end()) {
    Job& job = existing->second;
    job.snapshot.lastAccessedAt = clock_.now();
    // The key alone decides here: a running job is kept even if the new call brings another
    // configuration.
    if (job.snapshot.state == JobState::running) {
      // The running job holds leases of its own, so the ones just handed in are not needed.
      releaseEachLease(leases);
      return StartDisposition::reusedActive;
    }
    const bool sameRun = job.snapshot.state == JobState::completed && job.snapshot.rootPaths == rootPaths &&
                         job.snapshot.publishedVersion == publishedVersion && job.configuration == configuration;
    // A completed result stands for the same roots, version and configuration. Version 0 names no
    // published state to compare, so such a run is done again.
    if (sameRun && publishedVersion != 0) {
      releaseEachLease(leases);
      return StartDisposition::reusedCompleted;
    }
  }
  Job job;
  job.snapshot.rootKey = key;
  job.snapshot.rootPaths = std::move(rootPaths);
  job.snapshot.publishedVersion = publishedVersion;
  job.snapshot.sourceCoverage = std::move(coverage);
  job.snapshot.startedAt = clock_.now();
  job.snapshot.lastAccessedAt = job.snapshot.startedAt;
  job.configuration = configuration;
  job.stop = std::make_shared<std::stop_source>();
  job.runID = ++nextRunID_;
  // Copied out together with the token, because the job is moved into the map before the run is
  // posted.
  const std::uint64_t runID = job.runID;
  const std::stop_token stop = job.stop->get_token();
  // Replaces a finished or cancelled job with the same key. An older worker may still be busy, and
  // its reports then carry an outdated run ID.
  jobs_.insert_or_assign(key, std::move(job));
  // Told before the run is posted, so the start is announced ahead of the end even if the executor
  // runs the task at once.
  if (activityObserver_) {
    activityObserver_(key, true);
  }
  // Holds the coordinator weakly, so a long run does not keep it alive. The main queue is held by
  // reference and has to outlive the runs.
  runExecutor_([weak = weak_from_this(), runner = runner_, &mainQueue = mainQueue_, key, runID, stop,
                roots = std::move(roots), configuration, leases = std::move(leases)]() mutable {
    const ProgressHandler progress = [weak, &mainQueue, key, runID](const DuplicateAnalysisProgress& counters) {
      mainQueue.post([weak, key, runID, counters] {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        const auto running = self->jobs_.find(key);
        // If run 4 was cancelled and run 5 started under the same key, a late report of run 4 must
        // not overwrite the counters of run 5.
        if (running != self->jobs_.end() && running->second.runID == runID &&
            running->second.snapshot.state == JobState::running) {
          running->second.snapshot.progress = counters;
        }
      });
    };
    auto outcome = runner(roots, configuration, progress, stop);
    // Released on the worker as soon as reading is over, even if the coordinator is gone by then.
    releaseEachLease(leases);
    mainQueue.post([weak, key, runID, outcome = std::move(outcome)]() mutable {
      if (const auto self = weak.lock()) {
        self->finishRun(key, runID, std::move(outcome));
      }
    });
  });
  return StartDisposition::started;
}

void DuplicateAnalysisCoordinator::finishRun(const std::string& key, std::uint64_t runID,
                                             std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> outcome) {
  const auto found = jobs_.find(key);
  // After stopJob the state is no longer running, so a late result cannot bring a cancelled job
  // back, and the observer is not told twice that it ended.
  if (found == jobs_.end() || found->second.runID != runID || found->second.snapshot.state != JobState::running) {
    return;
  }
  JobSnapshot& snapshot = found->second.snapshot;
  snapshot.finishedAt = clock_.now();
  if (outcome) {
    snapshot.state = JobState::completed;
    // Read before the result is moved away below. It sets the final count whatever the last
    // progress report said.
    snapshot.progress.verifiedGroupCount = static_cast<std::int64_t>(outcome->groups.size());
    snapshot.result = std::move(*outcome);
  } else {
    // For runs that end as cancelled while the job still counts as running; stopJob has already
    // set the state for the others.
    snapshot.state = outcome.error() == DuplicateAnalysisError::cancelled ? JobState::cancelled : JobState::failed;
    snapshot.error = outcome.error();
  }
  if (activityObserver_) {
    activityObserver_(key, false);
  }
}

// Asks the worker to stop and closes the job at once. A finished job keeps its state and result,
// and its access time alone changes. The observer runs while callers hold a reference or an
// iterator into jobs_, so it must not add or remove jobs.
void DuplicateAnalysisCoordinator::stopJob(Job& job) {
  job.stop->request_stop();
  job.snapshot.lastAccessedAt = clock_.now();
  if (job.snapshot.state != JobState::running) {
    return;
  }
  job.snapshot.state = JobState::cancelled;
  job.snapshot.finishedAt = clock_.now();
  if (activityObserver_) {
    activityObserver_(job.snapshot.rootKey, false);
  }
}

// The stored root paths are keys already, so `key` has to come from rootKey as well. Just exact
// roots match; a folder above or below one does not.
bool DuplicateAnalysisCoordinator::involves(const Job& job, const std::string& key) const {
  return std::ranges::find(job.snapshot.rootPaths, key) != job.snapshot.rootPaths.end();
}

// Finds a job by its own key. A job over several roots has a joined key, so one of its roots does
// not reach it here; cancelJobs does.
void DuplicateAnalysisCoordinator::cancelJob(const std::string& rootPath) {
  if (const auto found = jobs_.find(rootKey(rootPath)); found != jobs_.end()) {
    stopJob(found->second);
  }
}

void DuplicateAnalysisCoordinator::cancelJobs(const std::string& involvingRootPath) {
  const std::string key = rootKey(involvingRootPath);
  for (auto& [jobKey, job] : jobs_) {
    if (involves(job, key)) {
      stopJob(job);
    }
  }
}

void DuplicateAnalysisCoordinator::discardJob(const std::string& rootPath) {
  if (const auto found = jobs_.find(rootKey(rootPath)); found != jobs_.end()) {
    // Stopped before the erase, so the observer hears of the end and the worker gets the stop
    // request. Its outcome then finds no job and is dropped.
    stopJob(found->second);
    jobs_.erase(found);
  }
}

void DuplicateAnalysisCoordinator::discardJobs(const std::string& involvingRootPath) {
  const std::string key = rootKey(involvingRootPath);
  for (auto job = jobs_.begin(); job != jobs_.end();) {
    if (involves(job->second, key)) {
      stopJob(job->second);
      // Erasing invalidates the current iterator, so the loop goes on from the one that erase
      // returns.
      job = jobs_.erase(job);
    } else {
      ++job;
    }
  }
}

void DuplicateAnalysisCoordinator::cancelRunningJobs() {
  for (auto& [key, job] : jobs_) {
    // Finished jobs are passed over, so their access time stays as it was.
    if (job.snapshot.state == JobState::running) {
      stopJob(job);
    }
  }
}

std::optional<DuplicateAnalysisCoordinator::JobSnapshot> DuplicateAnalysisCoordinator::snapshot(
    const std::string& rootPath) {
  const auto found = jobs_.find(rootKey(rootPath));
  if (found == jobs_.end()) {
    return std::nullopt;
  }
  // Reading a snapshot counts as an access, unlike isJobRunning. The caller gets a copy, which
  // later progress does not change.
  found->second.snapshot.lastAccessedAt = clock_.now();
  return found->second.snapshot;
}

bool DuplicateAnalysisCoordinator::isJobRunning(const std::string& rootPath) const {
  const auto found = jobs_.find(rootKey(rootPath));
  return found != jobs_.end() && found->second.snapshot.state == JobState::running;
}

// Gives job keys, so a running job over several roots appears once, with its paths joined by line
// breaks.
std::vector<std::string> DuplicateAnalysisCoordinator::runningRootKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, job] : jobs_) {
    if (job.snapshot.state == JobState::running) {
      keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace quorrel
