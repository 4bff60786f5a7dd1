#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Quorrel/cliservice/CLIViewerDiagnosticParameters.h"
#include "Quorrel/analytics/QuorrelCLIAnalyticsRouting.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/records/InvestigationQueryResult.h"
#include "core/index/tree/IndexNode.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The commands of the local CLI service as the app answers them, from the app coordinator, the
// analytics router and the preference session's settings: the reports on volumes and scans, the
// scan, Watch and viewer actions on one exact root, "rescan", the viewer diagnostics, the refresh
// rate and Read-Only Mode, analytics, the diagnostics export and update status, investigation
// queries and verified-duplicates jobs.
//
// Runs on the main queue and never waits there: each coordinator request replies through a
// posted task, and a query is evaluated on a worker. A reply to a client that went away is
// dropped. Made with make(); the coordinator's replies hold it weakly.
class QuorrelCLICommandHandlers final : public QuorrelCLICommandHandling,
                                        public std::enable_shared_from_this<QuorrelCLICommandHandlers> {
 public:
  static constexpr std::string_view unavailableCode = "command_unavailable";

  // Evaluates a query over a published tree; called off the main queue. `stop` is requested when
  // the client went away or the service stops. Anything it throws answers "query_failed".
  using QueryEvaluation = std::function<std::expected<InvestigationQueryResult, InvestigationQueryExecutionError>(
      const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp reference,
      std::stop_token stop)>;

  struct Dependencies {
    std::shared_ptr<AppCoordinator> coordinator;
    // Whether the coordinator has a viewer presenter, i.e. the app shows viewer windows. Without
    // them "viewer.open" and "viewer.diagnostics" answer "command_unavailable" (after the checks
    // of the request itself) and "scan.start" opens no window.
    bool viewerWindows = false;
    // Times "scan.abort"; monotonic.
    Clock* clock = &Clock::system();
    // The app's analytics; absent in a Recovery session, where the analytics commands are refused
    // and the diagnostics export carries no analytics.
    std::shared_ptr<QuorrelCLIAnalyticsRouting> analytics = nullptr;
    // Where the diagnostics export reads the app's version and build.
    const BundleInfo* bundle = &BundleInfo::main();
    QueryEvaluation evaluateQuery = &evaluateQueryStoppably;
    // Where evaluations run, and the main queue their replies are built on.
    Executor* queryWorkers = &ComputeExecutor::shared();
    Executor* mainQueue = &MainQueue::shared();
  };

  // The investigation evaluator, looking at `stop` every 256 nodes.
  static std::expected<InvestigationQueryResult, InvestigationQueryExecutionError> evaluateQueryStoppably(
      const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp reference,
      std::stop_token stop);

  static std::shared_ptr<QuorrelCLICommandHandlers> make(Dependencies dependencies);

  void handle(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::stop_token cancelled,
              QuorrelCLIReply reply) override;

  // The refusal of a root-based command: the rejection's five fields, the duration when given,
  // no volumes.
  static QuorrelCLIResponse rejectionResponse(std::string requestID, const CLIVolumeActionRejection& rejection,
                                              std::optional<double> durationMilliseconds);
  // The answer to a root-based action: its refusal, else "accepted" with the root's status as it
  // reads once the action is done.
  void volumeActionResponse(const QuorrelCLIRequest& request, AppCoordinator::Rejection rejection,
                            std::optional<double> durationMilliseconds, QuorrelCLIReply reply);

 private:
  static constexpr std::string_view diagnosticsRemediation =
      "Enable Settings > Advanced > Developer Diagnostics > Enable debug diagnostics, then retry.";

  explicit QuorrelCLICommandHandlers(Dependencies dependencies);

  // The developer diagnostics setting, which both diagnostic reports need.
  static bool diagnosticsEnabled();

  // Resolves the root as every root-taking command does: its refusal is the reply, else `then`
  // carries on with the root.
  using ResolvedRoot =
      std::move_only_function<void(QuorrelCLICommandHandlers& self, const VolumeInfo& volume, QuorrelCLIReply reply)>;
  void onResolvedRoot(const std::string& rootPath, std::string requestID, QuorrelCLIReply reply, ResolvedRoot then);

  // Reports.
  void status(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // The statuses of the request's root (every volume without one), with diagnostics if asked.
  void listStatuses(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void scansList(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void watchPerformance(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // Actions on one exact root.
  void scanStart(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void scanAbort(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  using RootAction = void (AppCoordinator::*)(const std::string& rootPath,
                                              AppCoordinator::Reply<AppCoordinator::Rejection>);
  void rootAction(RootAction action, const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void rescan(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // Viewer diagnostics, after the parameters were checked.
  void viewerDiagnostics(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void viewerDiagnosticsOnRoot(const VolumeInfo& volume, const CLIViewerDiagnosticParameters& parameters,
                               const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // Settings and Read-Only Mode.
  void refreshRateSet(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void safeModeSet(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void safeModeCheck(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // A settings reply: `code` with every known volume, the settings read once the list is in.
  void settingsReply(const QuorrelCLIRequest& request, std::string code, QuorrelCLIReply reply);

  // Analytics, the diagnostics export and update status.
  void analyticsCommand(QuorrelCLICommand command, const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // Replies `code` with the analytics state as it reads once the router answered.
  void analyticsSnapshotReply(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::string code,
                              QuorrelCLIReply reply);
  void diagnosticsExport(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void updatesStatus(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // Investigation queries.
  void queryExecute(const QuorrelCLIRequest& request, std::stop_token cancelled, QuorrelCLIReply reply);
  // Evaluates the query off the main queue and replies with what it found, beside `rootStatus`:
  // the root's status as the snapshot was taken, which tells whether that tree is complete.
  void evaluateQuery(const QuorrelCLIRequest& request, CLIInvestigationSnapshot snapshot,
                     std::vector<QuorrelCLIVolumeStatus> rootStatus, std::stop_token cancelled, QuorrelCLIReply reply);
  static QuorrelCLIResponse queryErrorResponse(const std::string& requestID, InvestigationQueryExecutionError error);
  // Verified-duplicates jobs.
  void duplicatesStart(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void duplicatesStatus(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void duplicatesResults(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  void duplicatesCancel(const QuorrelCLIRequest& request, QuorrelCLIReply reply);
  // The refusal of a duplicates request without a root or with an option its command does not
  // take, if any.
  static std::optional<QuorrelCLIResponse> duplicateRequestRefusal(const QuorrelCLIRequest& request,
                                                                   bool carriesForeignOption);
  // An ok reply with the report of the job, without groups.
  QuorrelCLIResponse duplicateJobResponse(const QuorrelCLIRequest& request, std::string code,
                                          const DuplicateAnalysisJobSnapshot& job) const;
  // The job of the root, as the duplicate-analysis coordinator keeps it (the lookup counts as a use).
  std::optional<DuplicateAnalysisJobSnapshot> duplicateJob(const std::string& rootPath) const;
  static QuorrelCLIResponse duplicateNotFound(const QuorrelCLIRequest& request);

  // The refusal of a viewer command where there are no windows.
  void unavailable(QuorrelCLICommand command, const QuorrelCLIRequest& request, QuorrelCLIReply reply) const;

  // Replies with the settings as they read now and no instance: the service stamps that.
  static QuorrelCLIResponse answer(const std::string& requestID, bool ok, std::string code);
  // An ok reply of the commands whose successes carry no refresh rate.
  static QuorrelCLIResponse success(const std::string& requestID, std::string code);
  static QuorrelCLIResponse refusal(const std::string& requestID, std::string code, std::string message,
                                    std::optional<std::string> remediation = std::nullopt);

  Dependencies dependencies_;
};

}  // namespace quorrel
