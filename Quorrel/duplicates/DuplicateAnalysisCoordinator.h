#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/access/SecurityScopeAccessLease.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/duplicates/DuplicateAnalysisProgressRelay.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/DuplicateAnalysisError.h"
#include "core/analysis/duplicates/DuplicateAnalysisRootSnapshot.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The app's one keeper of duplicate-analysis jobs, one per root key: a single root's normalised
// path, or the sorted paths of a multi-root search. A start reuses a job that still answers the
// request, otherwise it replaces the key's job with a fresh run. At most eight finished jobs are
// kept, the least recently used going first.
//
// Lives on the main queue. A run reads file contents, so it goes off that queue (by default to a
// worker thread of its own) and reaches the keeper only through tasks posted back: progress
// through a relay that coalesces it, the outcome through the result intake, which ignores a run
// whose job was cancelled or replaced meanwhile. Runs hold the keeper weakly; destroying it asks
// every run to stop and waits for none. A run releases its access leases as its last step.
class DuplicateAnalysisCoordinator : public std::enable_shared_from_this<DuplicateAnalysisCoordinator> {
 public:
  using JobState = DuplicateAnalysisJobState;
  using JobSnapshot = DuplicateAnalysisJobSnapshot;
  enum class StartDisposition { started, reusedActive, reusedCompleted };

  using Leases = std::vector<std::unique_ptr<SecurityScopeAccessLease>>;
  using ProgressHandler = std::function<void(const DuplicateAnalysisProgress&)>;
  using Outcome = std::expected<DuplicateAnalysisResult, DuplicateAnalysisError>;
  // The blocking runs, called off the main queue; the stop token is the cancellation test.
  using Runner = std::function<Outcome(const IndexNode& root, const std::string& rootPath,
                                       const DuplicateAnalysisConfiguration& configuration,
                                       const ProgressHandler& progress, std::stop_token stop)>;
  using MultiRootRunner = std::function<Outcome(const std::vector<DuplicateAnalysisRootSnapshot>& roots,
                                                const DuplicateAnalysisConfiguration& configuration,
                                                const ProgressHandler& progress, std::stop_token stop)>;
  // Where a run is started; it must not run the task inside the call.
  using RunExecutor = std::function<void(Task)>;
  // Told, with the job's root key, when a job starts or stops running.
  using ActivityObserver = std::function<void(const std::string& rootKey, bool isRunning)>;
  using AnalyticsSink = std::function<void(const AnalyticsEvent&)>;

  static constexpr std::size_t maximumRetainedTerminalJobs = 8;

  struct Runners {
    Runner single = defaultRunner();
    MultiRootRunner multiRoot = defaultMultiRootRunner();
    RunExecutor executor = workerThreadExecutor();
    // Where the progress relays schedule their drains; empty: posted to the main queue.
    DuplicateAnalysisProgressRelay::Scheduler progressScheduler;
  };

  // The engine over this machine's files, its reads spread over every core.
  static Runner defaultRunner();
  static MultiRootRunner defaultMultiRootRunner();
  static RunExecutor workerThreadExecutor();

  // `mainQueue` and `clock` must outlive the coordinator and its runs.
  static std::shared_ptr<DuplicateAnalysisCoordinator> make(Executor& mainQueue, Clock& clock);
  static std::shared_ptr<DuplicateAnalysisCoordinator> make(Executor& mainQueue, Clock& clock, Runners runners);
  ~DuplicateAnalysisCoordinator();
  DuplicateAnalysisCoordinator(const DuplicateAnalysisCoordinator&) = delete;
  DuplicateAnalysisCoordinator& operator=(const DuplicateAnalysisCoordinator&) = delete;

  void setActivityObserver(ActivityObserver observer) { activityObserver_ = std::move(observer); }
  void setAnalyticsSink(AnalyticsSink sink) { analyticsSink_ = std::move(sink); }

  // Announces before every change of the jobs.
  ObjectWillChange objectWillChange;
  const std::map<std::string, JobSnapshot>& jobs() const { return jobs_; }

  // A single root's search on its published tree.
  StartDisposition startAnalysis(IndexNode root, const std::string& rootPath, std::uint64_t publishedVersion,
                                 const std::optional<ScanCoverageSnapshot>& coverage,
                                 const DuplicateAnalysisConfiguration& configuration,
                                 std::unique_ptr<SecurityScopeAccessLease> lease);
  // One search over several roots, keyed by the requested paths (else the roots' own). A running
  // job under the key is reused whatever its configuration; any other is replaced.
  StartDisposition startAnalysis(std::vector<DuplicateAnalysisRootSnapshot> roots,
                                 const std::optional<std::vector<std::string>>& requestedRootPaths,
                                 const DuplicateAnalysisConfiguration& configuration, Leases leases);

  // Stops the run of the key, taken as it is; a running job stays listed as cancelled.
  void cancelJob(const std::string& rootKey);
  // The same for every job whose roots include the path.
  void cancelJobs(const std::string& involvingRootPath);
  // Stops the root's run and forgets its job.
  void discardJob(const std::string& rootPath);
  void discardJobs(const std::string& involvingRootPath);
  // At shutdown: every run still listed.
  void cancelRunningJobs();

  // The job, its last access stamped now, which keeps it from eviction.
  std::optional<JobSnapshot> snapshot(const std::string& rootPath);
  std::optional<JobSnapshot> snapshot(const std::vector<std::string>& rootPaths);
  // The same without a copy, for a reader that redraws a large result often: valid until the
  // jobs next change.
  const JobSnapshot* lookUp(const std::vector<std::string>& rootPaths);
  bool isJobRunning(const std::string& rootPath) const;
  std::vector<std::string> runningRootKeys() const;

  // Standardised, with one trailing "/" dropped ("/" stays).
  static std::string normalizedRootPath(std::string_view rootPath);
  // "" for none; one path alone is its own key; several are sorted and joined by NUL.
  static std::string rootKey(const std::vector<std::string>& rootPaths);

  // A multi-root result as the request asked: when a requested root had no snapshot, one outcome
  // per requested root (the engine's, else included, else unavailable) and coverage not complete.
  static DuplicateAnalysisResult reconcileMultiRootResult(DuplicateAnalysisResult result,
                                                          const std::vector<std::string>& requestedRootPaths,
                                                          const std::vector<std::string>& availableRootPaths);

 private:
  DuplicateAnalysisCoordinator(Executor& mainQueue, Clock& clock, Runners runners);

  JobSnapshot recordJob(const std::string& key, std::string rootPath, std::vector<std::string> rootPaths,
                        std::uint64_t publishedVersion, std::optional<ScanCoverageSnapshot> coverage,
                        const DuplicateAnalysisConfiguration& configuration);
  std::shared_ptr<DuplicateAnalysisProgressRelay> makeRelay(const std::string& key, const Uuid& jobID);
  // Starts `run` off the main queue with the job's stop token, then posts its outcome to `intake`
  // and releases the leases.
  void launch(const std::string& key, const Uuid& jobID,
              std::function<Outcome(const ProgressHandler&, std::stop_token)> run,
              std::function<DuplicateAnalysisResult(DuplicateAnalysisResult)> reconcile, Leases leases);

  // The result intake: each does nothing unless the key's job is this run's and still running.
  void applyProgress(const DuplicateAnalysisProgress& progress, const std::string& key, const Uuid& jobID);
  void completeJob(const std::string& key, const Uuid& jobID, DuplicateAnalysisResult result);
  void failJob(const std::string& key, const Uuid& jobID, DuplicateAnalysisError error);
  JobSnapshot* runningJob(const std::string& key, const Uuid& jobID);
  void finishJob(const std::string& key, DuplicateAnalysisJobUpdate update, AnalyticsEvent::DuplicateAnalysisState state);

  void storeJob(const std::string& key, JobSnapshot job);
  void eraseJob(const std::string& key);
  void stopTask(const std::string& key);
  void pruneTerminalJobs();
  Clock::TimePoint retentionDate(const std::string& key) const;
  std::vector<std::string> keysInvolving(const std::string& rootPath) const;
  void reportAnalytics(const JobSnapshot& job, AnalyticsEvent::DuplicateAnalysisState state);

  Executor& mainQueue_;
  Clock& clock_;
  Runners runners_;
  ActivityObserver activityObserver_;
  AnalyticsSink analyticsSink_;
  std::map<std::string, JobSnapshot> jobs_;
  std::map<std::string, std::stop_source> tasks_;
  std::map<std::string, Clock::TimePoint> jobLastAccessDates_;
};

}  // namespace quorrel
