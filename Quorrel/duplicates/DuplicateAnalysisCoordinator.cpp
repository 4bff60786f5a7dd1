/*
 * Keeps three maps under the same root key: the job snapshots, the stop sources of their runs and
 * the dates of last access. A start either reuses the key's job or cancels it, records a new one
 * and launches its run through the executor. The run's outcome comes back as a task on the main
 * queue, where it is checked against the job's id and state, stored, announced and counted. The
 * maps have no lock, so calls to the keeper belong on that queue, and the run's closure works on
 * its own copies and a weak pointer.
 */
#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "Quorrel/duplicates/DuplicatePhysicalReclaimSummary.h"
#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateDigestWorkers.h"
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using AnalyticsState = AnalyticsEvent::DuplicateAnalysisState;

// Takes null entries, since a start may be given no lease. Clearing the list afterwards also
// destroys the lease objects, so a second call finds nothing to release.
void releaseDuplicateRunLeases(DuplicateAnalysisCoordinator::Leases& leases) {
  for (const auto& lease : leases) {
    if (lease) {
      lease->release();
    }
  }
  leases.clear();
}

// One run of the engine over this machine's files: a fresh descriptor cache for the run, the
// digests spread over every core.
DuplicateAnalysisCoordinator::Outcome runLocalDuplicateEngine(
    const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
    const DuplicateAnalysisCoordinator::ProgressHandler& progress, std::stop_token stop) {
  const LocalDuplicateFileMetadataReader metadata;
  const LocalDuplicateContentReader content;
  const LocalDuplicateExtentReader extents;
  const DuplicateAnalysisCalculator::Readers readers{metadata, content, extents};
  const DuplicateDigestWorkers workers = DuplicateDigestWorkers::perCore(BlockingWorkExecutor::shared());
  // The stop token goes in twice: wrapped as a plain yes-or-no test, and as the token itself. Both
  // see the same stop request.
  return DuplicateAnalysisCalculator::analyzeConfirmingLocalRoots(
      roots, configuration, readers, progress, [stop] { return stop.stop_requested(); }, stop, workers);
}

}  // namespace

DuplicateAnalysisCoordinator::Runner DuplicateAnalysisCoordinator::defaultRunner() {
  return [](const IndexNode& root, const std::string& rootPath, const DuplicateAnalysisConfiguration& configuration,
            const ProgressHandler& progress, std::stop_token stop) {
    // A single-root run is a multi-root run with one snapshot, so both kinds share one path
    // through the engine.
    return runLocalDuplicateEngine({{rootPath, root}}, configuration, progress, std::move(stop));
  };
}

DuplicateAnalysisCoordinator::MultiRootRunner DuplicateAnalysisCoordinator::defaultMultiRootRunner() {
  return runLocalDuplicateEngine;
}

DuplicateAnalysisCoordinator::RunExecutor DuplicateAnalysisCoordinator::workerThreadExecutor() {
  // The run itself only waits on its digest workers, which hold the permits of the blocking reads.
  return [](Task run) { BlockingWorkExecutor::shared().postWaitingWork(std::move(run)); };
}

std::shared_ptr<DuplicateAnalysisCoordinator> DuplicateAnalysisCoordinator::make(Executor& mainQueue, Clock& clock) {
  return make(mainQueue, clock, Runners{});
}

std::shared_ptr<DuplicateAnalysisCoordinator> DuplicateAnalysisCoordinator::make(Executor& mainQueue, Clock& clock,
                                                                                 Runners runners) {
  return std::shared_ptr<DuplicateAnalysisCoordinator>(
      new DuplicateAnalysisCoordinator(mainQueue, clock, std::move(runners)));
}

DuplicateAnalysisCoordinator::DuplicateAnalysisCoordinator(Executor& mainQueue, Clock& clock, Runners runners)
    : mainQueue_(mainQueue), clock_(clock), runners_(std::move(runners)) {
  // The default scheduler needs the queue, which the member defaults of `Runners` can't reach, so
  // it is filled in here. It captures the queue and not the coordinator, because a relay held by a
  // run can outlive the coordinator.
  if (!runners_.progressScheduler) {
    runners_.progressScheduler = [&mainQueue](Task drain) { mainQueue.post(std::move(drain)); };
  }
}

// Asking is enough: a run that finishes later finds its weak pointer expired and its outcome is
// dropped. The run still touches the main queue to post that outcome.
DuplicateAnalysisCoordinator::~DuplicateAnalysisCoordinator() {
  for (auto& [key, task] : tasks_) {
    task.request_stop();
  }
}

// --- Keys ------------------------------------------------------------------------------------

std::string DuplicateAnalysisCoordinator::normalizedRootPath(std::string_view rootPath) {
  std::string path = standardizePath(rootPath);
  // The length test keeps "/" from becoming an empty string, while "/data/" becomes "/data".
  if (path.size() > 1 && path.ends_with('/')) {
    path.pop_back();
  }
  return path;
}

// The order of the request doesn't matter: {"/b/", "/a"} and {"/a", "/b"} both give "/a", NUL,
// "/b". Repeats are kept, so {"/a", "/a"} has a different key from {"/a"}.
std::string DuplicateAnalysisCoordinator::rootKey(const std::vector<std::string>& rootPaths) {
  std::vector<std::string> paths;
  paths.reserve(rootPaths.size());
  for (const std::string& path : rootPaths) {
    paths.push_back(normalizedRootPath(path));
  }
  if (paths.size() <= 1) {
    return paths.empty() ? std::string() : paths.front();
  }
  std::ranges::sort(paths, DuplicateAnalysisCalculator::pathPrecedes);
  std::string key = paths.front();
  for (std::size_t index = 1; index < paths.size(); ++index) {
    // Appended as a character, since a string literal holding only NUL would add nothing. A POSIX
    // path can't contain NUL, so a joined key can't equal the key of a single path.
    key += '\0';
    key += paths[index];
  }
  return key;
}

// --- Starts ----------------------------------------------------------------------------------

DuplicateAnalysisCoordinator::StartDisposition DuplicateAnalysisCoordinator::startAnalysis(
    IndexNode root, const std::string& rootPath, std::uint64_t publishedVersion,
    const std::optional<ScanCoverageSnapshot>& coverage, const DuplicateAnalysisConfiguration& configuration,
    std::unique_ptr<SecurityScopeAccessLease> lease) {
  const std::string key = normalizedRootPath(rootPath);
  Leases leases;
  leases.push_back(std::move(lease));
  if (const auto existing = jobs_.find(key); existing != jobs_.end()) {
    const JobSnapshot& job = existing->second;
    // The tree version, the scan coverage and the configuration must all match, as a change in one
    // of them could change the result. A failed or cancelled job doesn't qualify even with equal
    // inputs, so asking again runs it anew.
    const bool sameInputs = job.publishedVersion == publishedVersion && job.sourceScanCoverage == coverage &&
                            job.configuration == configuration;
    if (sameInputs && (job.state == JobState::completed || job.state == JobState::running)) {
      jobLastAccessDates_[key] = clock_.now();
      // The new lease isn't needed: a running job holds the leases it was started with, and a
      // completed one reads no more files.
      releaseDuplicateRunLeases(leases);
      return job.state == JobState::completed ? StartDisposition::reusedCompleted : StartDisposition::reusedActive;
    }
  }
  // Must come before the new job is recorded. Recording overwrites the entry, and the old run
  // would then get no stop request and its end would not be announced. For a finished job this
  // changes nothing.
  cancelJob(key);
  const JobSnapshot job = recordJob(key, key, {key}, publishedVersion, coverage, configuration);
  launch(
      key, job.id,
      [runner = runners_.single, root = std::move(root), key, configuration](const ProgressHandler& progress,
                                                                             std::stop_token stop) {
        return runner(root, key, configuration, progress, std::move(stop));
      },
      [](DuplicateAnalysisResult result) { return result; }, std::move(leases));
  return StartDisposition::started;
}

DuplicateAnalysisCoordinator::StartDisposition DuplicateAnalysisCoordinator::startAnalysis(
    std::vector<DuplicateAnalysisRootSnapshot> roots, const std::optional<std::vector<std::string>>& requestedRootPaths,
    const DuplicateAnalysisConfiguration& configuration, Leases leases) {
  std::vector<std::string> paths;
  std::vector<std::string> availablePaths;
  for (const DuplicateAnalysisRootSnapshot& root : roots) {
    availablePaths.push_back(root.rootPath);
  }
  // A list that is present but empty still counts as the request and gives the key "". The roots'
  // own paths are used only when no list was passed.
  for (const std::string& path : requestedRootPaths.value_or(availablePaths)) {
    paths.push_back(normalizedRootPath(path));
  }
  const std::string key = rootKey(paths);
  // With one path this key equals the single-root key, so the call can join a running single-root
  // job or replace a finished one. These jobs are recorded with version 0 and no coverage, which
  // leaves a finished one no tree version to compare.
  if (const auto existing = jobs_.find(key); existing != jobs_.end() && existing->second.state == JobState::running) {
    jobLastAccessDates_[key] = clock_.now();
    releaseDuplicateRunLeases(leases);
    return StartDisposition::reusedActive;
  }
  cancelJob(key);
  // The first path as requested, not as sorted: for {"/b", "/a"} the job shows "/b" while its key
  // begins with "/a".
  std::string firstPath = paths.empty() ? std::string() : paths.front();
  const JobSnapshot job = recordJob(key, std::move(firstPath), paths, 0, std::nullopt, configuration);
  launch(
      key, job.id,
      [runner = runners_.multiRoot, roots = std::move(roots), configuration](const ProgressHandler& progress,
                                                                             std::stop_token stop) {
        return runner(roots, configuration, progress, std::move(stop));
      },
      [paths, availablePaths](DuplicateAnalysisResult result) {
        return reconcileMultiRootResult(std::move(result), paths, availablePaths);
      },
      std::move(leases));
  return StartDisposition::started;
}

DuplicateAnalysisCoordinator::JobSnapshot DuplicateAnalysisCoordinator::recordJob(
    const std::string& key, std::string rootPath, std::vector<std::string> rootPaths, std::uint64_t publishedVersion,
    std::optional<ScanCoverageSnapshot> coverage, const DuplicateAnalysisConfiguration& configuration) {
  JobSnapshot job;
  // A fresh id for each run is what lets the intake tell this run from an earlier one under the
  // same key.
  job.id = Uuid::random();
  job.rootPath = std::move(rootPath);
  job.rootPaths = std::move(rootPaths);
  job.publishedVersion = publishedVersion;
  job.sourceScanCoverage = std::move(coverage);
  job.configuration = configuration;
  job.startedAt = clock_.now();
  // Stored before the observer is called, so an observer that looks the job up finds it running.
  storeJob(key, job);
  jobLastAccessDates_[key] = clock_.now();
  // The new job is running and so can't be evicted here, whatever the number of finished ones.
  pruneTerminalJobs();
  if (activityObserver_) {
    activityObserver_(key, true);
  }
  reportAnalytics(job, AnalyticsState::started);
  return job;
}

std::shared_ptr<DuplicateAnalysisProgressRelay> DuplicateAnalysisCoordinator::makeRelay(const std::string& key,
                                                                                        const Uuid& jobID) {
  return DuplicateAnalysisProgressRelay::make(
      [weak = weak_from_this(), key, jobID](const DuplicateAnalysisProgress& progress) {
        if (const auto self = weak.lock()) {
          self->applyProgress(progress, key, jobID);
        }
      },
      runners_.progressScheduler);
}

void DuplicateAnalysisCoordinator::launch(const std::string& key, const Uuid& jobID,
                                          std::function<Outcome(const ProgressHandler&, std::stop_token)> run,
                                          std::function<DuplicateAnalysisResult(DuplicateAnalysisResult)> reconcile,
                                          Leases leases) {
  std::stop_source stop;
  // Registered before the executor is called, so a cancel can reach the run from the moment it is
  // handed over. The copy in the map shares its stop state with the token given to the run.
  tasks_.insert_or_assign(key, stop);
  // The queue is captured as a plain pointer because the coordinator may be gone when the run
  // ends. The leases can't be copied, so the closure can only be moved.
  runners_.executor([weak = weak_from_this(), mainQueue = &mainQueue_, relay = makeRelay(key, jobID), key, jobID,
                     stop = stop.get_token(), run = std::move(run), reconcile = std::move(reconcile),
                     leases = std::move(leases)]() mutable {
    // `run` blocks here until the engine returns, so the relay, captured by reference in the
    // progress handler, outlives its use.
    Outcome outcome = run([&relay](const DuplicateAnalysisProgress& progress) { relay->submit(progress); }, stop);
    // A result that arrives after a cancel is never stored.
    if (outcome && stop.stop_requested()) {
      outcome = std::unexpected(DuplicateAnalysisError::cancelled);
    }
    mainQueue->post([weak, key, jobID, outcome = std::move(outcome), reconcile = std::move(reconcile)]() mutable {
      // The pointer is locked on the main queue and not in the run, so the run doesn't keep the
      // coordinator alive and can't end up destroying it on a worker thread.
      const auto self = weak.lock();
      if (!self) {
        return;
      }
      if (outcome) {
        // Reconciling happens before the check of the job's id, so a stale result is reconciled
        // too and then dropped.
        self->completeJob(key, jobID, reconcile(std::move(*outcome)));
      } else {
        self->failJob(key, jobID, outcome.error());
      }
    });
    // Released on the run's own thread, after the reads are over. The outcome is already posted by
    // then, so the main queue may record the job as finished a little before the leases are gone.
    releaseDuplicateRunLeases(leases);
  });
}

// --- Result intake ---------------------------------------------------------------------------

DuplicateAnalysisCoordinator::JobSnapshot* DuplicateAnalysisCoordinator::runningJob(const std::string& key,
                                                                                    const Uuid& jobID) {
  const auto found = jobs_.find(key);
  // The id differs when the key was started again, and the state differs when the job was
  // cancelled but is still listed. Either way the message is from a run that no longer counts.
  if (found == jobs_.end() || found->second.id != jobID || found->second.state != JobState::running) {
    return nullptr;
  }
  return &found->second;
}

void DuplicateAnalysisCoordinator::applyProgress(const DuplicateAnalysisProgress& progress, const std::string& key,
                                                 const Uuid& jobID) {
  if (const JobSnapshot* job = runningJob(key, jobID)) {
    // The updated snapshot is built in full from the old one before the store overwrites the entry
    // that `job` points to.
    storeJob(key, job->applying(JobSnapshot::progressUpdate(progress)));
  }
}

void DuplicateAnalysisCoordinator::completeJob(const std::string& key, const Uuid& jobID,
                                               DuplicateAnalysisResult result) {
  if (runningJob(key, jobID)) {
    finishJob(key, JobSnapshot::completion(std::move(result), clock_.now()), AnalyticsState::completed);
  }
}

void DuplicateAnalysisCoordinator::failJob(const std::string& key, const Uuid& jobID, DuplicateAnalysisError error) {
  const JobSnapshot* job = runningJob(key, jobID);
  if (!job) {
    return;
  }
  // A cancel made through the coordinator has already marked the job, so it stops at the check
  // above. This case is for a run that reports a cancel by itself while its job is still listed as
  // running.
  if (error == DuplicateAnalysisError::cancelled) {
    finishJob(key, job->cancellation(clock_.now()), AnalyticsState::cancelled);
  } else {
    finishJob(key, job->failure(clock_.now()), AnalyticsState::failed);
  }
}

void DuplicateAnalysisCoordinator::finishJob(const std::string& key, DuplicateAnalysisJobUpdate update,
                                             AnalyticsEvent::DuplicateAnalysisState state) {
  // No stop request is needed, as the run has already returned. Callers must have checked that the
  // job exists, because the lookups below throw on an absent key.
  tasks_.erase(key);
  storeJob(key, jobs_.at(key).applying(std::move(update)));
  jobLastAccessDates_[key] = clock_.now();
  if (activityObserver_) {
    activityObserver_(key, false);
  }
  // Reported before the pruning, which may erase entries. The job's access date was stamped just
  // above, so it ranks among the newest and older jobs go first.
  reportAnalytics(jobs_.at(key), state);
  pruneTerminalJobs();
}

DuplicateAnalysisResult DuplicateAnalysisCoordinator::reconcileMultiRootResult(
    DuplicateAnalysisResult result, const std::vector<std::string>& requestedRootPaths,
    const std::vector<std::string>& availableRootPaths) {
  // Only the available paths are normalised here. The requested ones are compared as they stand,
  // so the caller must pass them normalised.
  std::set<std::string> available;
  for (const std::string& path : availableRootPaths) {
    available.insert(normalizedRootPath(path));
  }
  // An empty request has nothing missing and returns the engine's result as it is.
  const bool anyMissing =
      std::ranges::any_of(requestedRootPaths, [&](const std::string& path) { return !available.contains(path); });
  if (!anyMissing) {
    return result;
  }
  std::vector<DuplicateAnalysisRootOutcome> outcomes;
  // One outcome for each requested path, in the order of the request. If "/a" and "/b" were asked
  // for and only "/a/" had a snapshot, "/a" takes the engine's outcome, or included if it gave
  // none, and "/b" becomes unavailable.
  for (const std::string& path : requestedRootPaths) {
    const auto engine = std::ranges::find_if(result.rootOutcomes, [&](const DuplicateAnalysisRootOutcome& outcome) {
      return normalizedRootPath(outcome.rootPath) == path;
    });
    if (engine != result.rootOutcomes.end()) {
      outcomes.push_back(*engine);
    } else if (available.contains(path)) {
      outcomes.push_back({path, DuplicateAnalysisRootStatus::included, std::nullopt});
    } else {
      outcomes.push_back({path, DuplicateAnalysisRootStatus::unavailable,
                          std::string(DuplicateAnalysisRootOutcome::unavailableRootMessage)});
    }
  }
  DuplicateAnalysisCoverage coverage = std::move(result.coverage);
  // The groups found are still valid, but duplicates under the missing root were not looked for,
  // so the coverage can't be complete.
  coverage.isComplete = false;
  return DuplicateAnalysisResult::make(requestedRootPaths.empty() ? std::string() : requestedRootPaths.front(),
                                       std::move(result.groups), std::move(coverage),
                                       result.verifiedGroupCountBeforeLimit, requestedRootPaths, std::move(outcomes));
}

// --- Cancels and discards --------------------------------------------------------------------

void DuplicateAnalysisCoordinator::stopTask(const std::string& key) {
  // The request is cooperative: the run goes on until it next tests its token. Erasing the entry
  // doesn't disturb it, since the token keeps the shared stop state alive.
  if (const auto task = tasks_.find(key); task != tasks_.end()) {
    task->second.request_stop();
    tasks_.erase(task);
  }
}

void DuplicateAnalysisCoordinator::cancelJob(const std::string& rootKey) {
  stopTask(rootKey);
  const auto found = jobs_.find(rootKey);
  // Only a running job changes state, so a repeated cancel, or one for a finished job, sends no
  // second announcement or analytics event.
  if (found == jobs_.end() || found->second.state != JobState::running) {
    return;
  }
  // The job is marked at once, without waiting for the run to end. The outcome that arrives later
  // finds the job no longer running and is dropped.
  storeJob(rootKey, found->second.applying(found->second.cancellation(clock_.now())));
  jobLastAccessDates_[rootKey] = clock_.now();
  if (activityObserver_) {
    activityObserver_(rootKey, false);
  }
  reportAnalytics(jobs_.at(rootKey), AnalyticsState::cancelled);
  pruneTerminalJobs();
}

// Matches whole normalised paths, so "/a" doesn't find a job on "/a/b". It returns copies of the
// keys because the callers change or erase jobs while they loop over them.
std::vector<std::string> DuplicateAnalysisCoordinator::keysInvolving(const std::string& rootPath) const {
  const std::string path = normalizedRootPath(rootPath);
  std::vector<std::string> keys;
  for (const auto& [key, job] : jobs_) {
    if (std::ranges::find(job.rootPaths, path) != job.rootPaths.end()) {
      keys.push_back(key);
    }
  }
  return keys;
}

void DuplicateAnalysisCoordinator::cancelJobs(const std::string& involvingRootPath) {
  for (const std::string& key : keysInvolving(involvingRootPath)) {
    cancelJob(key);
  }
}

void DuplicateAnalysisCoordinator::discardJob(const std::string& rootPath) {
  const std::string key = normalizedRootPath(rootPath);
  // Cancelling first lets the observer and the analytics hear that a running job ended; erasing
  // alone would tell them nothing. A multi-root job that includes the path has another key and
  // stays, unless `discardJobs` is used.
  cancelJob(key);
  stopTask(key);
  eraseJob(key);
}

void DuplicateAnalysisCoordinator::discardJobs(const std::string& involvingRootPath) {
  for (const std::string& key : keysInvolving(involvingRootPath)) {
    cancelJob(key);
    eraseJob(key);
  }
}

void DuplicateAnalysisCoordinator::cancelRunningJobs() {
  // The keys are copied first because each cancel erases its entry from `tasks_`, which would
  // invalidate the iterator of a direct loop.
  std::vector<std::string> keys;
  for (const auto& [key, task] : tasks_) {
    keys.push_back(key);
  }
  for (const std::string& key : keys) {
    cancelJob(key);
  }
}

// --- Lookups ---------------------------------------------------------------------------------

std::optional<DuplicateAnalysisCoordinator::JobSnapshot> DuplicateAnalysisCoordinator::snapshot(
    const std::string& rootPath) {
  // The vector is spelled out to select the other overload. One path gives the same key as a
  // single-root start.
  return snapshot(std::vector<std::string>{rootPath});
}

std::optional<DuplicateAnalysisCoordinator::JobSnapshot> DuplicateAnalysisCoordinator::snapshot(
    const std::vector<std::string>& rootPaths) {
  const JobSnapshot* job = lookUp(rootPaths);
  return job ? std::optional(*job) : std::nullopt;
}

const DuplicateAnalysisCoordinator::JobSnapshot* DuplicateAnalysisCoordinator::lookUp(
    const std::vector<std::string>& rootPaths) {
  const std::string key = rootKey(rootPaths);
  const auto found = jobs_.find(key);
  if (found == jobs_.end()) {
    return nullptr;
  }
  // Stamped on a mere read, so a result still being shown moves to the back of the eviction order.
  // This is why the lookup isn't const.
  jobLastAccessDates_[key] = clock_.now();
  return &found->second;
}

bool DuplicateAnalysisCoordinator::isJobRunning(const std::string& rootPath) const {
  // Looks under the single-root key alone and doesn't stamp the access date, so polling it won't
  // keep a finished job from eviction.
  const auto found = jobs_.find(normalizedRootPath(rootPath));
  return found != jobs_.end() && found->second.state == JobState::running;
}

std::vector<std::string> DuplicateAnalysisCoordinator::runningRootKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, job] : jobs_) {
    if (job.state == JobState::running) {
      keys.push_back(key);
    }
  }
  return keys;
}

// --- Storage, retention and analytics --------------------------------------------------------

void DuplicateAnalysisCoordinator::storeJob(const std::string& key, JobSnapshot job) {
  // Emitted before the map changes, so a listener that reads the jobs inside the call still sees
  // the old state.
  objectWillChange.emit();
  jobs_.insert_or_assign(key, std::move(job));
}

void DuplicateAnalysisCoordinator::eraseJob(const std::string& key) {
  // Listeners hear of a removal only when there is a job to remove. The access date goes in either
  // case, so none is left behind for a forgotten key.
  if (jobs_.contains(key)) {
    objectWillChange.emit();
    jobs_.erase(key);
  }
  jobLastAccessDates_.erase(key);
}

Clock::TimePoint DuplicateAnalysisCoordinator::retentionDate(const std::string& key) const {
  if (const auto accessed = jobLastAccessDates_.find(key); accessed != jobLastAccessDates_.end()) {
    return accessed->second;
  }
  // A job with neither an access date nor a finish date gets the earliest possible time and so is
  // evicted first. The key must be in `jobs_`, or the lookup throws.
  return jobs_.at(key).finishedAt.value_or(Clock::TimePoint::min());
}

void DuplicateAnalysisCoordinator::pruneTerminalJobs() {
  std::vector<std::string> terminal;
  for (const auto& [key, job] : jobs_) {
    // Running jobs neither count towards the limit nor can be evicted, so the map may hold more
    // than eight entries.
    if (job.state != JobState::running) {
      terminal.push_back(key);
    }
  }
  if (terminal.size() <= maximumRetainedTerminalJobs) {
    return;
  }
  // Oldest first, with equal dates settled by path order so that the choice doesn't depend on
  // chance.
  std::ranges::sort(terminal, [this](const std::string& first, const std::string& second) {
    const Clock::TimePoint firstDate = retentionDate(first);
    const Clock::TimePoint secondDate = retentionDate(second);
    return firstDate != secondDate ? firstDate < secondDate : DuplicateAnalysisCalculator::pathPrecedes(first, second);
  });
  // Keeps the front of the list, which is now the jobs to evict: with ten finished jobs, 10 - 8
  // leaves the two least recently used.
  terminal.resize(terminal.size() - maximumRetainedTerminalJobs);
  for (const std::string& key : terminal) {
    stopTask(key);
    eraseJob(key);
  }
}

void DuplicateAnalysisCoordinator::reportAnalytics(const JobSnapshot& job, AnalyticsEvent::DuplicateAnalysisState state) {
  if (!analyticsSink_) {
    return;
  }
  // A job that has just started has no finish date, so the current time stands in and its duration
  // comes out near zero.
  const Clock::TimePoint end = job.finishedAt.value_or(clock_.now());
  const double seconds = std::chrono::duration<double>(end - job.startedAt).count();
  // Started, failed and cancelled jobs may have no result and then count as zero groups. The count
  // is the one taken before the result's limit on groups.
  const std::int64_t verifiedGroups = job.result ? job.result->verifiedGroupCountBeforeLimit : 0;
  // The duration, counts and size are passed as buckets instead of exact values, and the job's
  // root paths are not passed on.
  analyticsSink_(AnalyticsEvent{AnalyticsEvent::DuplicateAnalysis{
      .state = state,
      .duration = AnalyticsEvent::durationBucket(seconds),
      .candidateObjects = AnalyticsEvent::countBucket(job.progress.candidateObjectCount),
      .verifiedGroups = AnalyticsEvent::countBucket(verifiedGroups),
      .reclaimEstimate =
          AnalyticsEvent::sizeBucket(DuplicatePhysicalReclaimSummary::of(job.result).distinctDuplicateBytes)}});
}

}  // namespace quorrel
