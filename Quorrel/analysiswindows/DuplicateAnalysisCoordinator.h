#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/access/SecurityScopeAccessLease.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/DuplicateAnalysisError.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/analysis/duplicates/DuplicateAnalysisRootSnapshot.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The app's duplicate-analysis jobs, one per root key: a single root's path, or the paths of a
// multi-root search. A start reuses a job that runs, or one that completed on the same published
// tree with the same configuration; otherwise it replaces the key's job with a fresh run.
//
// Lives on the main queue. A run reads file contents, so it goes off that queue (by default to the
// shared blocking-work executor) and posts its progress and result back; a run that was cancelled
// or replaced meanwhile is ignored. A job owns the access leases it was started with and lets them
// go once its run has stopped reading.
class DuplicateAnalysisCoordinator : public std::enable_shared_from_this<DuplicateAnalysisCoordinator> {
 public:
  enum class JobState { running, completed, cancelled, failed };
  enum class StartDisposition { started, reusedActive, reusedCompleted };

  using Leases = std::vector<std::unique_ptr<SecurityScopeAccessLease>>;
  using ProgressHandler = std::function<void(const DuplicateAnalysisProgress&)>;
  // The blocking run; called off the main queue.
  using Runner = std::function<std::expected<DuplicateAnalysisResult, DuplicateAnalysisError>(
      const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
      const ProgressHandler& progress, std::stop_token stop)>;
  // Where a run is started; it must not run the task inside the call.
  using RunExecutor = std::function<void(Task)>;
  // Told, with the job's root key, when a job starts or stops running.
  using ActivityObserver = std::function<void(const std::string& rootKey, bool isActive)>;

  struct JobSnapshot {
    std::string rootKey;
    std::vector<std::string> rootPaths;
    JobState state = JobState::running;
    DuplicateAnalysisProgress progress;
    std::optional<DuplicateAnalysisResult> result;
    std::optional<DuplicateAnalysisError> error;
    std::uint64_t publishedVersion = 0;  // of the single root's tree; 0 for a multi-root job
    std::optional<ScanCoverageSnapshot> sourceCoverage;  // of the single root's scan
    Clock::TimePoint startedAt{};
    std::optional<Clock::TimePoint> finishedAt;
    std::optional<Clock::TimePoint> lastAccessedAt;
  };

  // The run on the verified-duplicates engine, with the file readers of this machine.
  static Runner engineRunner();
  static RunExecutor blockingWorkExecutor();

  // `mainQueue` and `clock` must outlive the coordinator and its runs.
  static std::shared_ptr<DuplicateAnalysisCoordinator> make(Executor& mainQueue, Clock& clock,
                                                            Runner runner = engineRunner(),
                                                            RunExecutor runExecutor = blockingWorkExecutor());

  void setActivityObserver(ActivityObserver observer) { activityObserver_ = std::move(observer); }

  // A single root's search on its published tree.
  StartDisposition startAnalysis(IndexNode root, const std::string& rootPath, std::uint64_t publishedVersion,
                                 const std::optional<ScanCoverageSnapshot>& coverage,
                                 const DuplicateAnalysisConfiguration& configuration,
                                 std::unique_ptr<SecurityScopeAccessLease> lease);
  // One search over several roots, keyed by the requested paths.
  StartDisposition startAnalysis(std::vector<DuplicateAnalysisRootSnapshot> roots,
                                 const std::vector<std::string>& requestedRootPaths,
                                 const DuplicateAnalysisConfiguration& configuration, Leases leases);

  // Stops the key's run; the job stays listed as cancelled with its progress. Nothing without one.
  void cancelJob(const std::string& rootPath);
  // The same for every job whose roots include the path.
  void cancelJobs(const std::string& involvingRootPath);
  // Stops the key's run and forgets the job.
  void discardJob(const std::string& rootPath);
  void discardJobs(const std::string& involvingRootPath);
  // At shutdown.
  void cancelRunningJobs();

  // The key's job, its last access stamped now.
  std::optional<JobSnapshot> snapshot(const std::string& rootPath);
  bool isJobRunning(const std::string& rootPath) const;
  std::vector<std::string> runningRootKeys() const;

  // The key of a root path: standardised, without a trailing "/".
  static std::string rootKey(std::string_view rootPath);

 private:
  struct Job {
    JobSnapshot snapshot;
    DuplicateAnalysisConfiguration configuration;
    std::shared_ptr<std::stop_source> stop;
    std::uint64_t runID = 0;
  };

  DuplicateAnalysisCoordinator(Executor& mainQueue, Clock& clock, Runner runner, RunExecutor runExecutor);

  StartDisposition start(std::string key, std::vector<std::string> rootPaths,
                         std::vector<DuplicateAnalysisRootSnapshot> roots, std::uint64_t publishedVersion,
                         std::optional<ScanCoverageSnapshot> coverage,
                         const DuplicateAnalysisConfiguration& configuration, Leases leases);
  void finishRun(const std::string& key, std::uint64_t runID,
                 std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> outcome);
  void stopJob(Job& job);
  bool involves(const Job& job, const std::string& key) const;

  Executor& mainQueue_;
  Clock& clock_;
  Runner runner_;
  RunExecutor runExecutor_;
  ActivityObserver activityObserver_;
  std::map<std::string, Job> jobs_;
  std::uint64_t nextRunID_ = 0;
};

}  // namespace quorrel
