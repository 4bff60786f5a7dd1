/*
 * Runs one check in a fixed order: the root's probe, the plan, then a probe per planned place,
 * ending early when the root is not accessible or the plan does not arrive. Each blocking call
 * goes through the broker with a shared flag that is set when the call really returns, which tells
 * a failed call from one still blocked. A blocked call's flag is kept, and the next run looks at
 * it before touching the file system. This state has no lock of its own and relies on the serial
 * queue.
 */
#include "Quorrel/access/ProtectedLocationAccessPreflight.h"

#include <chrono>

#include "Quorrel/access/ProtectedLocationDiscovery.h"
#include "Quorrel/access/ProtectedLocationProbe.h"
#include "platform/fs/FilePath.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// The caller must not scan on the strength of a call that ended without its answer while it was
// still blocked, nor when no worker could run it.
bool requiresRefusal(ScanIOOutcome outcome, bool unresolved) {
  // A timed-out or cancelled call whose flag is set has returned after all and holds no worker, so
  // it gives false; with the flag still clear it gives true.
  switch (outcome) {
    case ScanIOOutcome::value: return false;
    case ScanIOOutcome::timedOut:
    case ScanIOOutcome::cancelled: return unresolved;
    case ScanIOOutcome::workerBudgetExhausted: return true;
  }
  return true;
}

// The true tells the caller not to scan now. Observations made before the block are still
// reported.
ScanAccessPreflightReport retryRequired(std::vector<ScanAccessCheckObservation> observations = {}) {
  return ScanAccessPreflightReport{std::move(observations), true};
}

}  // namespace

std::shared_ptr<ProtectedLocationAccessPreflight> ProtectedLocationAccessPreflight::make() {
  return make(planProtectedLocationCandidates,
              [](const std::string& rootPath, const std::string& path, const ScanIOControl* control) {
                return probeProtectedLocation(rootPath, path, control);
              },
              Clock::system());
}

std::shared_ptr<ProtectedLocationAccessPreflight> ProtectedLocationAccessPreflight::make(PlanProvider planProvider,
                                                                                         Probe probe, Clock& clock) {
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<ProtectedLocationAccessPreflight>(
      new ProtectedLocationAccessPreflight(std::move(planProvider), std::move(probe), clock));
}

// The queue is the last member and so is destroyed first, before the broker and the quarantine
// that its runs use.
ProtectedLocationAccessPreflight::ProtectedLocationAccessPreflight(PlanProvider planProvider, Probe probe,
                                                                   Clock& clock)
    : planProvider_(std::move(planProvider)),
      probe_(std::move(probe)),
      broker_(ScanIOPolicy::protectedTimeout(probeTimeoutSeconds), clock),
      queue_("quorrel.access.protected-location-preflight") {}

void ProtectedLocationAccessPreflight::preflight(std::string rootPath, ExclusionRules exclusions,
                                                 std::stop_token stop, Reply reply) {
  // The task owns its arguments and a strong reference to the check, since its turn may come long
  // after the caller has returned.
  queue_.post([self = shared_from_this(), rootPath = std::move(rootPath), exclusions = std::move(exclusions),
               stop = std::move(stop), reply = std::move(reply)]() mutable {
    // The reply runs inside the queue's task, so a slow one holds up the checks waiting behind it.
    reply(self->run(rootPath, exclusions, stop));
  });
}

ScanAccessPreflight ProtectedLocationAccessPreflight::scanAccessPreflight() {
  return [self = shared_from_this()](const std::string& rootPath, const ExclusionRules& exclusions,
                                     std::stop_token stop, std::function<void(ScanAccessPreflightReport)> reply) {
    self->preflight(rootPath, exclusions, std::move(stop), std::move(reply));
  };
}

ScanAccessPreflightReport ProtectedLocationAccessPreflight::run(const std::string& rootPath,
                                                                const ExclusionRules& exclusions,
                                                                std::stop_token stop) {
  // Tested before the quarantine, so a run that was already stopped gets the empty report even
  // while a blocked call is outstanding.
  if (stop.stop_requested()) {
    return ScanAccessPreflightReport::empty();
  }
  if (!clearResolvedQuarantine()) {
    return retryRequired();
  }
  const std::string root = standardizePath(absolutePath(rootPath));
  Observation rootObservation = observe(root, root, ScanAccessCheckKind::scanRoot, stop);
  quarantine(rootObservation.unresolved);
  std::vector<ScanAccessCheckObservation> observations{rootObservation.observation};
  // A root that is simply denied ends the run with its one observation and no refusal: its call
  // returned a value, for which requiresRefusal() gives false.
  if (stop.stop_requested() || rootObservation.observation.outcome != ScanAccessCheckOutcome::accessible) {
    return ScanAccessPreflightReport{std::move(observations), rootObservation.requiresScanRefusal};
  }

  auto planReturned = std::make_shared<std::atomic<bool>>(false);
  // The provider, root and rules are captured by copy, because an abandoned call may still be
  // using them after run() has returned.
  auto plan = broker_.perform(
      stop, [planReturned] { planReturned->store(true); },
      [planProvider = planProvider_, root, exclusions](const ScanIOControl& control) {
        return control.active() ? planProvider(root, exclusions, control)
                                : std::vector<ProtectedLocationAccessCandidate>{};
      });
  if (!plan.hasValue()) {
    // Read once, so that the quarantine and the refusal rest on the same answer even if the call
    // returns between the two.
    const bool unresolved = !planReturned->load();
    if (unresolved) {
      quarantine(planReturned);
    }
    return ScanAccessPreflightReport{std::move(observations), requiresRefusal(plan.outcome(), unresolved)};
  }
  if (stop.stop_requested()) {
    return ScanAccessPreflightReport{std::move(observations), false};
  }
  return probeCandidates(plan.value(), root, std::move(observations), stop);
}

bool ProtectedLocationAccessPreflight::clearResolvedQuarantine() {
  // An abandoned call sets its flag whenever it finally returns. The first run to find it set
  // drops the quarantine and goes on as usual.
  if (quarantined_ && quarantined_->load()) {
    quarantined_.reset();
  }
  return !quarantined_;
}

void ProtectedLocationAccessPreflight::quarantine(PhysicalReturn unresolved) {
  // Null means the call returned. It leaves an existing quarantine in place instead of clearing
  // it.
  if (unresolved) {
    quarantined_ = std::move(unresolved);
  }
}

ProtectedLocationAccessPreflight::Observation ProtectedLocationAccessPreflight::observe(const std::string& rootPath,
                                                                                        const std::string& path,
                                                                                        ScanAccessCheckKind kind,
                                                                                        std::stop_token stop) {
  // Taken before the broker call, so the recorded span includes any wait inside the broker.
  const Timestamp startedAt = currentTimestamp();
  auto returned = std::make_shared<std::atomic<bool>>(false);
  // The operation owns copies of all it reads: an abandoned one may outlive this check.
  const auto result = broker_.perform(
      std::move(stop), [returned] { returned->store(true); },
      [probe = probe_, rootPath, path](const ScanIOControl& control) {
        return control.active() ? probe(rootPath, path, &control) : ScanAccessCheckOutcome::unavailable;
      });
  const bool unresolved = !returned->load();
  // A call that gave no answer is recorded as unavailable, the same outcome as an operation that
  // found its control already inactive.
  const ScanAccessCheckOutcome outcome = result.hasValue() ? result.value() : ScanAccessCheckOutcome::unavailable;
  return Observation{
      ScanAccessCheckObservation::make(Uuid::random(), path, kind, outcome, startedAt, currentTimestamp()),
      unresolved ? returned : nullptr,
      requiresRefusal(result.outcome(), unresolved),
  };
}

ScanAccessPreflightReport ProtectedLocationAccessPreflight::probeCandidates(
    const std::vector<ProtectedLocationAccessCandidate>& plan, const std::string& rootPath,
    std::vector<ScanAccessCheckObservation> observations, std::stop_token stop) {
  for (const ProtectedLocationAccessCandidate& candidate : plan) {
    // The plan names the root as a candidate too, and run() has already probed it.
    if (candidate.path == rootPath) {
      continue;
    }
    if (stop.stop_requested()) {
      break;
    }
    Observation observed = observe(rootPath, candidate.path, candidate.kind, stop);
    observations.push_back(observed.observation);
    // Must come before the return below; otherwise the next run would start new calls while this
    // one is still blocked. If the second of three places blocks, the report holds the root and
    // the first two places, and the third is not probed.
    quarantine(observed.unresolved);
    if (observed.requiresScanRefusal) {
      return retryRequired(std::move(observations));
    }
  }
  return ScanAccessPreflightReport{std::move(observations), false};
}

}  // namespace quorrel
