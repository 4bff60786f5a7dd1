#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/access/ProtectedLocationAccessCandidate.h"
#include "core/coverage/ScanAccessPreflightReport.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// The access check every recursive scan passes first: it probes the scan root and, when the root
// can be read, each protected place the plan finds below it, and answers one observation per
// probed place plus whether the scan must not start now. The app owns one and hands its check
// to every volume actor.
//
// Runs never overlap: each waits for the one before, in call order, on the check's own thread.
// Every probe and the plan are one scan I/O broker call each, with a 10-second deadline. A call
// abandoned at its deadline (or by its caller's stop) while still blocked is quarantined: until
// it really returns, every run answers at once with no observations and the retry flag, touching
// nothing, so at most one blocked worker is ever left behind. A denied or unreadable place is an
// observation, never a reason to refuse the scan; only a blocked call or a missing worker is.
class ProtectedLocationAccessPreflight : public std::enable_shared_from_this<ProtectedLocationAccessPreflight> {
 public:
  using PlanProvider = std::function<std::vector<ProtectedLocationAccessCandidate>(
      const std::string& rootPath, const ExclusionRules& exclusions, const ScanIOControl& control)>;
  using Probe =
      std::function<ScanAccessCheckOutcome(const std::string& rootPath, const std::string& path, const ScanIOControl*)>;
  using Reply = std::move_only_function<void(ScanAccessPreflightReport)>;

  static constexpr double probeTimeoutSeconds = 10.0;

  // With the Linux plan and the real probe, on the system clock.
  static std::shared_ptr<ProtectedLocationAccessPreflight> make();
  // `clock` times the deadlines and must outlive the check and the calls it abandons.
  static std::shared_ptr<ProtectedLocationAccessPreflight> make(PlanProvider planProvider, Probe probe, Clock& clock);

  ProtectedLocationAccessPreflight(const ProtectedLocationAccessPreflight&) = delete;
  ProtectedLocationAccessPreflight& operator=(const ProtectedLocationAccessPreflight&) = delete;

  // Checks `rootPath` after every earlier run ended and calls `reply` once, on the check's own
  // thread. A run whose `stop` was requested by its turn answers the empty report; a stop during
  // the run ends it with what was observed so far.
  void preflight(std::string rootPath, ExclusionRules exclusions, std::stop_token stop, Reply reply);

  // This check in the form a volume actor is configured with; it keeps the check alive.
  ScanAccessPreflight scanAccessPreflight();

 private:
  // Set once a broker call really returned, however long after its caller was answered.
  using PhysicalReturn = std::shared_ptr<std::atomic<bool>>;

  struct Observation {
    ScanAccessCheckObservation observation;
    PhysicalReturn unresolved;  // the call's flag while it has not returned; empty otherwise
    bool requiresScanRefusal = false;
  };

  ProtectedLocationAccessPreflight(PlanProvider planProvider, Probe probe, Clock& clock);

  // The rest run on queue_ only.
  ScanAccessPreflightReport run(const std::string& rootPath, const ExclusionRules& exclusions, std::stop_token stop);
  bool clearResolvedQuarantine();
  Observation observe(const std::string& rootPath, const std::string& path, ScanAccessCheckKind kind,
                      std::stop_token stop);
  ScanAccessPreflightReport probeCandidates(const std::vector<ProtectedLocationAccessCandidate>& plan,
                                            const std::string& rootPath,
                                            std::vector<ScanAccessCheckObservation> observations,
                                            std::stop_token stop);
  void quarantine(PhysicalReturn unresolved);

  const PlanProvider planProvider_;
  const Probe probe_;
  ScanIOBroker broker_;
  PhysicalReturn quarantined_;  // the latest abandoned call that had not returned
  SerialQueue queue_;
};

}  // namespace quorrel
