#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/CLIVolumeActionRejection.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coordinator/ScanCrashLoopRuntimeAttempt.h"
#include "Quorrel/crashloop/ScanCrashLoopController.h"
#include "Quorrel/crashloop/ScanCrashLoopWarningPresenting.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// Scan crash-loop protection: every scan the user, a viewer or the command line starts is
// admitted first, and each running scan keeps an attempt in the controller's store, so that a
// scan that takes the app down leaves evidence against its location. Without a controller every
// scan is admitted and nothing is recorded. Main queue only.
class ScanCrashLoopAttempts {
 public:
  using Actor = std::shared_ptr<CoordinatedVolumeActor>;
  using ScanSource = AnalyticsEvent::ScanSource;
  using Done = std::move_only_function<void()>;

  struct Collaborators {
    std::shared_ptr<ScanCrashLoopController> controller;      // none: protection is off
    std::shared_ptr<ScanCrashLoopWarningPresenting> warning;  // none: a paused location stays paused
    NotificationCenter& notifications;
    Executor& mainQueue;
    std::function<bool()> isShuttingDown;
    // The actor's location as a handle or a viewer knows it, else the viewer target at `rootURL`.
    std::function<std::optional<VolumeInfo>(const Actor& actor, const std::optional<std::string>& rootURL)> locate;
  };

  explicit ScanCrashLoopAttempts(Collaborators collaborators);

  bool isScanCrashLoopProtectionEnabled() const { return collaborators_.controller != nullptr; }
  // None while protection is off; the Safety settings show and act on it.
  const std::shared_ptr<ScanCrashLoopController>& scanCrashLoopController() const { return collaborators_.controller; }
  // The location's name in the evidence; none for a root that is not absolute or is too long.
  static std::optional<ScanCrashLoopTarget> scanCrashLoopTarget(const VolumeInfo& volume);

  // Answers on the main queue, at once unless the evidence is still loading or the user is asked:
  // a paused location is refused, from the command line silently, elsewhere after the warning.
  void admitScanForCrashLoopProtection(const VolumeInfo& volume, ScanSource source,
                                       std::move_only_function<void(bool)> admitted);
  CLIVolumeActionRejection scanPausedMessage(const VolumeInfo& volume, std::string_view requestedRootPath) const;

  // The launch's session, and the intent to end it that clears the scans still open of blame.
  void startScanCrashLoopSession();
  void recordScanCrashLoopTerminationIntent();
  // Forgets every attempt, ends the session and runs `done` once that is on disk.
  void endScanCrashLoopSession(Done done);
  // Runs `next` on the main queue once every attempt begun so far is on disk, so a scan leaves
  // evidence before it reads its first item.
  void afterScanCrashLoopEvidence(Done next);

  void beginScanCrashLoopAttempt(const Actor& actor, const VolumeInfo& volume, ScanCrashLoopScanKind kind,
                                 const std::optional<std::string>& observedPath);
  void endScanCrashLoopAttempt(const Actor& actor, ScanCrashLoopAttemptOutcome outcome);
  std::optional<ScanCrashLoopRuntimeAttempt> scanCrashLoopAttempt(const Actor& actor) const;
  // Follows one status of a handle's actor into its attempt: begins, matches, records, ends.
  void observeScanCrashLoopStatus(const VolumeActorScanStatus& status, std::int64_t scanGeneration, bool isAvailable,
                                  const std::string& rootURL, const Actor& actor);

  // A viewer's targeted rescan: admitted, then begun with the first item in text order named.
  void scanCrashLoopWillBeginTargetedScan(const Actor& actor, const std::vector<std::string>& paths, ScanSource source,
                                          std::move_only_function<void(bool)> answer);
  void scanCrashLoopDidFinishTargetedScan(const Actor& actor, VolumeTargetedRescanOutcome outcome);
  // Ends or upgrades the attempt of a command-line rescan by what the actor answered.
  void handleCLIRescanOutcome(const Actor& actor, VolumeTargetedRescanOutcome outcome, bool isFileTarget);

 private:
  using ActorKey = std::weak_ptr<CoordinatedVolumeActor>;

  void decideCrashLoopAdmission(const ScanCrashLoopTarget& target, ScanSource source, ScanCrashLoopAdmission admission,
                                std::move_only_function<void(bool)> admitted);
  void recordScanCrashLoopProgress(const ScanCrashLoopRuntimeAttempt& attempt, const VolumeActorScanStatus& status,
                                   ScanCrashLoopScanPhase phase, const std::optional<std::string>& error);
  void endUnstartedTargetedAttempt(const Actor& actor, VolumeTargetedRescanOutcome outcome);

  Collaborators collaborators_;
  std::map<ActorKey, ScanCrashLoopRuntimeAttempt, std::owner_less<ActorKey>> attempts_;
  // Replies that come back later find the part through this, weakly.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel
