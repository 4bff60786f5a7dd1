/*
 * Admits scans against the evidence kept for their location and mirrors each actor's running scan
 * as an attempt in the controller's store. A scan's location is hashed to a key, the key is
 * admitted, an attempt is begun, and actor statuses then feed it until an outcome ends it.
 * attempts_ and the controller know an attempt by the same id, so a change to one has to reach the
 * other. Replies that arrive later hold alive_ weakly and test it before they touch any member.
 */
#include "Quorrel/coordinator/ScanCrashLoopAttempts.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/crypto/Sha256.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// A volume UUID names the volume wherever it is mounted; one that parses as a UUID is compared
// upper-case, any other (a FAT serial, say) as given.
std::optional<std::string> crashLoopVolumeUUID(const VolumeInfo& volume) {
  // An empty UUID counts as missing; kept, it would give every such volume the same identity,
  // "volume:".
  if (!volume.volumeUUID || volume.volumeUUID->empty()) {
    return std::nullopt;
  }
  std::string uuid = *volume.volumeUUID;
  if (Uuid::fromText(uuid)) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF.
    std::ranges::transform(uuid, uuid.begin(),
                           [](unsigned char byte) { return static_cast<char>(std::toupper(byte)); });
  }
  return uuid;
}

// A folder's identity holds its path as well as its volume, so two folders on one volume are
// judged apart, while a volume with a UUID keeps its identity at another mount path. With UUID U,
// folder /a gives "directory:volume:U:/a" and the whole volume "volume:U"; without a UUID, path /a
// gives "directory:unknown-volume:/a" or "volume-path:/a". Changing these texts changes every key,
// and evidence stored under the old keys no longer matches.
std::string crashLoopIdentityText(const VolumeInfo& volume, const std::string& path) {
  const std::optional<std::string> uuid = crashLoopVolumeUUID(volume);
  if (volume.rootKind == ScanRootKind::directory) {
    return "directory:" + (uuid ? "volume:" + *uuid : std::string("unknown-volume")) + ":" + path;
  }
  return uuid ? "volume:" + *uuid : "volume-path:" + path;
}

// An access check maps to the initial kind; in the evidence the phase, not the kind, tells the two
// apart.
ScanCrashLoopScanKind crashLoopKind(std::optional<VolumeScanActivity> scanActivity) {
  if (!scanActivity) {
    return ScanCrashLoopScanKind::unknown;
  }
  switch (*scanActivity) {
    case VolumeScanActivity::accessCheck:
    case VolumeScanActivity::initial:
      return ScanCrashLoopScanKind::initial;
    case VolumeScanActivity::fullRecovery:
      return ScanCrashLoopScanKind::fullRecovery;
    case VolumeScanActivity::targetedRecovery:
      return ScanCrashLoopScanKind::targetedRecovery;
  }
  return ScanCrashLoopScanKind::unknown;
}

// A coverage failure outranks the degradation reason, which is used only when there is no such
// failure.
std::optional<std::string> crashLoopError(const VolumeActorScanStatus& status) {
  if (status.coverage && status.coverage->failureReason()) {
    return status.coverage->failureReason();
  }
  return status.degradationReason;
}

std::optional<std::string> crashLoopCurrentPath(const VolumeActorScanStatus& status) {
  return status.progress ? std::optional(status.progress->currentPath) : std::nullopt;
}

// What an ended scan's status says of its attempt; none keeps the attempt open.
std::optional<ScanCrashLoopAttemptOutcome> crashLoopOutcome(const VolumeActorScanStatus& status, bool isAvailable,
                                                            const ScanCrashLoopRuntimeAttempt& attempt) {
  // Availability is tested first, so a location that went away ends as unavailable whatever scan
  // state its last status carries.
  if (!isAvailable) {
    return ScanCrashLoopAttemptOutcome::unavailable;
  }
  if (status.scanState == VolumeScanState::aborted) {
    return ScanCrashLoopAttemptOutcome::interrupted;
  }
  if (status.scanState == VolumeScanState::complete) {
    // A complete status never seen running is a first scan that ended between two looks, or a
    // rescan that never started.
    const bool completed = attempt.hasObservedActiveScan || attempt.kind == ScanCrashLoopScanKind::initial;
    return completed ? ScanCrashLoopAttemptOutcome::completed : ScanCrashLoopAttemptOutcome::interrupted;
  }
  return std::nullopt;
}

}  // namespace

ScanCrashLoopAttempts::ScanCrashLoopAttempts(Collaborators collaborators) : collaborators_(std::move(collaborators)) {}

std::optional<ScanCrashLoopTarget> ScanCrashLoopAttempts::scanCrashLoopTarget(const VolumeInfo& volume) {
  // The path is standardized before hashing, so spellings that reduce to one form share a key
  // where the path is part of the identity.
  const std::string path = standardizePath(volume.rootURL);
  const std::string identity = crashLoopIdentityText(volume, path);
  return ScanCrashLoopTarget::make("sha256:" + sha256Hex(identity), path, volume.name);
}

void ScanCrashLoopAttempts::admitScanForCrashLoopProtection(const VolumeInfo& volume, ScanSource source,
                                                            std::move_only_function<void(bool)> admitted) {
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (!isScanCrashLoopProtectionEnabled() || !target) {
    admitted(true);  // a location without a key is never paused
    return;
  }
  // The reply owns copies of the target and source, because it may run after this call has
  // returned. It is mutable so that admitted can be moved out of the capture.
  collaborators_.controller->admission(
      target->stableKey, [alive = std::weak_ptr(alive_), this, target = *target, source,
                          admitted = std::move(admitted)](ScanCrashLoopAdmission admission) mutable {
        if (alive.lock()) {
          decideCrashLoopAdmission(target, source, std::move(admission), std::move(admitted));
        }
      });
}

void ScanCrashLoopAttempts::decideCrashLoopAdmission(const ScanCrashLoopTarget& target, ScanSource source,
                                                     ScanCrashLoopAdmission admission,
                                                     std::move_only_function<void(bool)> admitted) {
  // The command line gets the paused reply instead of a warning nobody may be there to see.
  if (admission.isAllowed() || source == ScanSource::commandLine || !collaborators_.warning ||
      collaborators_.isShuttingDown()) {
    // A blocked scan gets false here without a warning; an allowed one gets true.
    admitted(admission.isAllowed());
    return;
  }
  // Only a refused admission gets here, and the dereference relies on a refusal carrying its
  // block.
  collaborators_.warning->presentRepeatedExitWarning(
      *admission.block, [alive = std::weak_ptr(alive_), this, key = target.stableKey,
                         admitted = std::move(admitted)](ScanCrashLoopWarningDecision decision) mutable {
        // The user may answer long after the warning went up, so shutdown is tested again. The
        // test of alive has to come first, since collaborators_ may be read only while this object
        // exists.
        if (!alive.lock() || collaborators_.isShuttingDown()) {
          admitted(false);
          return;
        }
        ScanCrashLoopController& controller = *collaborators_.controller;
        switch (decision) {
          case ScanCrashLoopWarningDecision::keepPaused:
            admitted(false);
            return;
          case ScanCrashLoopWarningDecision::tryOnce:
            // The permission is given before the admission is asked again, so the controller still
            // has the last word. A second refusal answers false without another warning.
            controller.allowNextAttempt(key);
            controller.admission(key, [admitted = std::move(admitted)](ScanCrashLoopAdmission again) mutable {
              admitted(again.isAllowed());
            });
            return;
          case ScanCrashLoopWarningDecision::reviewSafetySettings:
            // The scan does not wait for the user to finish in the settings: it is refused now and
            // has to be started anew.
            collaborators_.notifications.post(std::string(settings_notifications::openSettingsSectionRequested),
                                              {{"section", std::string("safety")}});
            admitted(false);
            return;
        }
      });
}

CLIVolumeActionRejection ScanCrashLoopAttempts::scanPausedMessage(const VolumeInfo& volume,
                                                                  std::string_view requestedRootPath) const {
  std::optional<std::string> lastObservedItem;
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (isScanCrashLoopProtectionEnabled() && target) {
    const ScanCrashLoopBlock* block = collaborators_.controller->snapshot().block(target->stableKey);
    // The newest entry is taken from the back of the incidents. With protection off, no key, no
    // block or no incidents, the rejection is still built, just without an item.
    if (block != nullptr && !block->incidents.empty()) {
      lastObservedItem = block->incidents.back().lastObservedPath;
    }
  }
  return CLIVolumeActionRejection::scanPausedAfterRepeatedExit(requestedRootPath, volume.rootURL, lastObservedItem);
}

void ScanCrashLoopAttempts::startScanCrashLoopSession() {
  if (isScanCrashLoopProtectionEnabled()) {
    collaborators_.controller->startSession();
  }
}

void ScanCrashLoopAttempts::recordScanCrashLoopTerminationIntent() {
  if (isScanCrashLoopProtectionEnabled()) {
    collaborators_.controller->recordTerminationIntent();
  }
}

void ScanCrashLoopAttempts::endScanCrashLoopSession(Done done) {
  // The attempts are dropped without outcomes of their own; the controller hears only that the
  // session ended. A later status that is not running then finds nothing to end.
  attempts_.clear();
  if (isScanCrashLoopProtectionEnabled()) {
    collaborators_.controller->endSession();
  }
  // The flush follows endSession so that done waits for the session's end to be written as well.
  afterScanCrashLoopEvidence(std::move(done));
}

void ScanCrashLoopAttempts::afterScanCrashLoopEvidence(Done next) {
  if (!isScanCrashLoopProtectionEnabled()) {
    next();
    return;
  }
  // The shared_ptr makes the lambda copyable, which capturing the move-only Done directly would
  // not.
  collaborators_.controller->flush([next = std::make_shared<Done>(std::move(next))] { (*next)(); });
}

// Keeps at most one attempt per actor. For the same target the open attempt goes on, so repeated
// calls are harmless; for another target the old one ends as interrupted and a new one starts
// under a fresh id.
void ScanCrashLoopAttempts::beginScanCrashLoopAttempt(const Actor& actor, const VolumeInfo& volume,
                                                      ScanCrashLoopScanKind kind,
                                                      const std::optional<std::string>& observedPath) {
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (!isScanCrashLoopProtectionEnabled() || !target) {
    return;
  }
  ScanCrashLoopController& controller = *collaborators_.controller;
  if (const auto found = attempts_.find(actor); found != attempts_.end()) {
    ScanCrashLoopRuntimeAttempt& attempt = found->second;
    if (attempt.target.stableKey == target->stableKey) {
      // A full scan that takes over a subtree's rescan keeps its attempt; nothing else changes one.
      const bool fullScan = kind == ScanCrashLoopScanKind::initial || kind == ScanCrashLoopScanKind::manualFull ||
                            kind == ScanCrashLoopScanKind::fullRecovery;
      if (attempt.kind == ScanCrashLoopScanKind::targetedRecovery && fullScan) {
        // Beginning again under the same id changes the kind of the existing attempt instead of
        // opening a second one.
        controller.beginAttempt(attempt.id, attempt.target, kind);
        attempt.kind = kind;
        // Both values describe the targeted scan. If the old generation stayed, the full scan's
        // first running status would not match it and would end this attempt as interrupted.
        attempt.generation.reset();
        attempt.hasObservedActiveScan = false;
      }
      if (observedPath) {
        controller.recordProgress(attempt.id, ScanCrashLoopScanPhase::enumerating, observedPath, std::nullopt);
      }
      return;
    }
    // This erases the map entry, so found and attempt must not be used after it.
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
  }
  // A new attempt has no generation and has not been seen running; the first running status fills
  // in both.
  const ScanCrashLoopRuntimeAttempt attempt{Uuid::random(), *target, kind, std::nullopt, false};
  controller.beginAttempt(attempt.id, attempt.target, kind);
  if (observedPath) {
    controller.recordProgress(attempt.id, ScanCrashLoopScanPhase::enumerating, observedPath, std::nullopt);
  }
  // Keys compare by ownership, so an actor that is gone cannot be mistaken for a new one at the
  // same address.
  attempts_.insert_or_assign(actor, attempt);
}

void ScanCrashLoopAttempts::endScanCrashLoopAttempt(const Actor& actor, ScanCrashLoopAttemptOutcome outcome) {
  if (!isScanCrashLoopProtectionEnabled()) {
    return;
  }
  const auto found = attempts_.find(actor);
  if (found == attempts_.end()) {
    return;
  }
  // The id is copied out first, because the erase destroys the attempt that holds it.
  const Uuid id = found->second.id;
  attempts_.erase(found);
  collaborators_.controller->finishAttempt(id, outcome);
}

// Hands out a copy, which stays valid when the entry is later upgraded or erased.
std::optional<ScanCrashLoopRuntimeAttempt> ScanCrashLoopAttempts::scanCrashLoopAttempt(const Actor& actor) const {
  const auto found = attempts_.find(actor);
  return found != attempts_.end() ? std::optional(found->second) : std::nullopt;
}

void ScanCrashLoopAttempts::observeScanCrashLoopStatus(const VolumeActorScanStatus& status, std::int64_t scanGeneration,
                                                       bool isAvailable, const std::string& rootURL,
                                                       const Actor& actor) {
  if (!isScanCrashLoopProtectionEnabled()) {
    return;
  }
  const std::optional<VolumeInfo> volume = collaborators_.locate(actor, rootURL);
  if (!volume) {
    return;
  }
  // An active status of an unavailable location does not count as running; it takes the lower path
  // and ends the attempt as unavailable.
  const bool running = isAvailable && status.isActive();
  if (running) {
    // Another generation means the actor has moved on to a new scan. An attempt bound to
    // generation 3 that meets a status of generation 4 ends as interrupted, and the call below
    // opens a fresh one. An attempt without a generation, begun before its scan was seen, is
    // adopted by this scan instead.
    if (const auto attempt = scanCrashLoopAttempt(actor);
        attempt && attempt->generation && *attempt->generation != scanGeneration) {
      endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
    }
    beginScanCrashLoopAttempt(actor, *volume, crashLoopKind(status.scanActivity), std::nullopt);
    // Looked up only now, because the call above may have added or replaced the entry, or added
    // none for a location without a key.
    const auto found = attempts_.find(actor);
    if (found == attempts_.end()) {
      return;
    }
    found->second.generation = scanGeneration;
    // From here on a complete status ends the attempt as completed, whatever its kind.
    found->second.hasObservedActiveScan = true;
    const ScanCrashLoopScanPhase phase = status.scanActivity == VolumeScanActivity::accessCheck
                                             ? ScanCrashLoopScanPhase::accessCheck
                                             : ScanCrashLoopScanPhase::enumerating;
    recordScanCrashLoopProgress(found->second, status, phase, crashLoopError(status));
    return;
  }
  const std::optional<ScanCrashLoopRuntimeAttempt> attempt = scanCrashLoopAttempt(actor);
  if (!attempt) {
    return;
  }
  // The error is recorded while the attempt is still open and does not end it by itself. An
  // aborted status with a failure reason first records that reason under finalizing, then ends the
  // attempt as interrupted.
  if (const std::optional<std::string> error = crashLoopError(status)) {
    recordScanCrashLoopProgress(*attempt, status, ScanCrashLoopScanPhase::finalizing, error);
  }
  if (const std::optional<ScanCrashLoopAttemptOutcome> outcome = crashLoopOutcome(status, isAvailable, *attempt)) {
    endScanCrashLoopAttempt(actor, *outcome);
  }
}

void ScanCrashLoopAttempts::recordScanCrashLoopProgress(const ScanCrashLoopRuntimeAttempt& attempt,
                                                        const VolumeActorScanStatus& status,
                                                        ScanCrashLoopScanPhase phase,
                                                        const std::optional<std::string>& error) {
  collaborators_.controller->recordProgress(attempt.id, phase, crashLoopCurrentPath(status), error);
}

void ScanCrashLoopAttempts::scanCrashLoopWillBeginTargetedScan(const Actor& actor,
                                                               const std::vector<std::string>& paths, ScanSource source,
                                                               std::move_only_function<void(bool)> answer) {
  const std::optional<VolumeInfo> known = collaborators_.locate(actor, std::nullopt);
  // The actor's own location wins, then the first path given, then "/"; the second lookup can so
  // match by root where the actor alone was not enough. For paths "/b" and "/a" the fallback is
  // "/b", while the item named below is "/a".
  const std::string fallback = known ? known->rootURL : paths.empty() ? std::string("/") : paths.front();
  const std::optional<VolumeInfo> volume = collaborators_.locate(actor, standardizePath(fallback));
  if (!volume) {
    // Without a location there is no key to hold evidence against, so the rescan goes ahead
    // unrecorded.
    answer(true);
    return;
  }
  // The first item in text order is the one named as being read.
  const std::optional<std::string> first =
      paths.empty() ? std::nullopt : std::optional(*std::ranges::min_element(paths));
  admitScanForCrashLoopProtection(
      *volume, source,
      [alive = std::weak_ptr(alive_), this, weakActor = std::weak_ptr(actor), volume = *volume, first,
       answer = std::move(answer)](bool admitted) mutable {
        // The actor is held weakly, so a warning left open does not keep it alive. If it is gone,
        // the admission is passed on and no attempt is begun.
        const auto current = weakActor.lock();
        if (!alive.lock() || !current || !admitted) {
          answer(admitted);
          return;
        }
        // The attempt has to be begun before the flush, which covers only what was recorded up to
        // then.
        beginScanCrashLoopAttempt(current, volume, ScanCrashLoopScanKind::targetedRecovery, first);
        afterScanCrashLoopEvidence([answer = std::move(answer)]() mutable { answer(true); });
      });
}

void ScanCrashLoopAttempts::scanCrashLoopDidFinishTargetedScan(const Actor& actor,
                                                               VolumeTargetedRescanOutcome outcome) {
  if (outcome != VolumeTargetedRescanOutcome::started) {
    endUnstartedTargetedAttempt(actor, outcome);
    return;
  }
  // A rescan that already finished would otherwise wait for a status that may never come.
  actor->scanStatus(collaborators_.mainQueue, [alive = std::weak_ptr(alive_), this,
                                               weakActor = std::weak_ptr(actor)](VolumeActorScanStatus status) {
    const auto current = weakActor.lock();
    // A rescan that is still active is left alone; observeScanCrashLoopStatus ends its attempt
    // later.
    if (alive.lock() && current && !status.isActive()) {
      endScanCrashLoopAttempt(current, ScanCrashLoopAttemptOutcome::completed);
    }
  });
}

void ScanCrashLoopAttempts::handleCLIRescanOutcome(const Actor& actor, VolumeTargetedRescanOutcome outcome,
                                                   bool isFileTarget) {
  if (outcome != VolumeTargetedRescanOutcome::started) {
    endUnstartedTargetedAttempt(actor, outcome);
  } else if (isFileTarget) {
    // One file is read at once; a folder's rescan is followed through the actor's status.
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::completed);
  }
}

void ScanCrashLoopAttempts::endUnstartedTargetedAttempt(const Actor& actor, VolumeTargetedRescanOutcome outcome) {
  if (outcome == VolumeTargetedRescanOutcome::escalatedToFullRescan) {
    if (const std::optional<VolumeInfo> volume = collaborators_.locate(actor, std::nullopt)) {
      // A full scan takes over: an open targeted attempt for this location is upgraded under its
      // id, and an actor without an attempt gets a new one.
      beginScanCrashLoopAttempt(actor, *volume, ScanCrashLoopScanKind::fullRecovery, std::nullopt);
    }
    return;
  }
  // Nothing started: an attempt that never saw its scan run ends here; one that did is left to
  // the actor's status.
  if (const auto attempt = scanCrashLoopAttempt(actor); attempt && !attempt->hasObservedActiveScan) {
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
  }
}

}  // namespace quorrel
