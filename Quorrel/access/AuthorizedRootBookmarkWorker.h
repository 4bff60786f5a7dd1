#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/access/AuthorizedRootPreparation.h"
#include "Quorrel/access/AuthorizedRootRecord.h"
#include "Quorrel/access/AuthorizedRootResolutionPlan.h"
#include "Quorrel/access/SecurityScopedResourceAPI.h"
#include "core/scanner/ScanIOControl.h"
#include "core/scanner/ScanIOResult.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Keeps the bookmark calls of the authorised-root store off its queue and under a deadline:
// preparing a newly chosen location as a grant, and resolving every stored grant. Each call runs
// its blocking body through a fresh scan I/O broker with a 4-second deadline (renewed per record
// while resolving), so the process-wide limit on blocked workers applies here too. A body that
// outlives its deadline keeps running until its platform call returns; its result is discarded.
// Immutable, so any thread may use it.
class AuthorizedRootBookmarkWorker {
 public:
  static constexpr double protectedTimeout = 4.0;

  using PreparationReply = std::move_only_function<void(ScanIOResult<AuthorizedRootPreparationResult>)>;
  using ResolutionReply = std::move_only_function<void(ScanIOResult<AuthorizedRootResolutionPlan>)>;

  // `clock` times the deadlines and must outlive the worker and its answers.
  explicit AuthorizedRootBookmarkWorker(SecurityScopedResourceAPI api, Clock& clock = Clock::system());

  // Return at once; the reply runs on `replyQueue` with the body's value, or with timedOut,
  // cancelled (`stop`) or workerBudgetExhausted.
  void prepareAuthorization(std::string url, std::stop_token stop, Executor& replyQueue, PreparationReply reply) const;
  void resolve(std::vector<AuthorizedRootRecord> records, std::stop_token stop, Executor& replyQueue,
               ResolutionReply reply) const;

  // The blocking bodies, for a broker's worker. Preparing sends no heartbeat: the whole of it
  // must fit one deadline. Resolving gives each record a fresh deadline and turns each record's
  // failure into its state; once `control` turns inactive it stops, and what it gives is moot.
  static AuthorizedRootPreparationResult prepare(const std::string& url, const SecurityScopedResourceAPI& api,
                                                 const ScanIOControl& control);
  static AuthorizedRootResolutionPlan resolveRecords(std::vector<AuthorizedRootRecord> records,
                                                     const SecurityScopedResourceAPI& api,
                                                     const ScanIOControl& control);

 private:
  SecurityScopedResourceAPI api_;
  Clock& clock_;
};

}  // namespace quorrel
