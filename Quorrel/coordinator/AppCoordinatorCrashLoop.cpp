#include <algorithm>
#include <cctype>
#include <span>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/crypto/Sha256.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {


// A volume UUID names the volume wherever it is mounted; one that parses as a UUID is compared
// upper-case, any other (a FAT serial, say) as given.
std::optional<std::string> crashLoopVolumeUUID(const VolumeInfo& volume) {
  if (!volume.volumeUUID || volume.volumeUUID->empty()) {
    return std::nullopt;
  }
  std::string uuid = *volume.volumeUUID;
  if (Uuid::fromText(uuid)) {
    std::ranges::transform(uuid, uuid.begin(),
                           [](unsigned char byte) { return static_cast<char>(std::toupper(byte)); });
  }
  return uuid;
}

std::string crashLoopIdentityText(const VolumeInfo& volume, const std::string& path) {
  const std::optional<std::string> uuid = crashLoopVolumeUUID(volume);
  if (volume.rootKind == ScanRootKind::directory) {
    return "directory:" + (uuid ? "volume:" + *uuid : std::string("unknown-volume")) + ":" + path;
  }
  return uuid ? "volume:" + *uuid : "volume-path:" + path;
}

ScanCrashLoopScanKind crashLoopKind(std::optional<VolumeScanActivity> scanActivity) {
  if (!scanActivity) {
    return ScanCrashLoopScanKind::unknown;
  }
  switch (*scanActivity) {
    case VolumeScanActivity::accessCheck:
    case VolumeScanActivity::initial: return ScanCrashLoopScanKind::initial;
    case VolumeScanActivity::fullRecovery: return ScanCrashLoopScanKind::fullRecovery;
    case VolumeScanActivity::targetedRecovery: return ScanCrashLoopScanKind::targetedRecovery;
  }
  return ScanCrashLoopScanKind::unknown;
}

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

std::optional<ScanCrashLoopTarget> AppCoordinator::scanCrashLoopTarget(const VolumeInfo& volume) {
  const std::string path = standardizePath(volume.rootURL);
  const std::string identity = crashLoopIdentityText(volume, path);
  return ScanCrashLoopTarget::make("sha256:" + sha256Hex(identity), path, volume.name);
}

std::optional<VolumeInfo> AppCoordinator::scanCrashLoopVolumeInfo(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                                  const std::optional<std::string>& rootURL) const {
  if (std::optional<VolumeInfo> known = volumeInfo(actor)) {
    return known;
  }
  if (rootURL) {
    if (const auto viewer = viewerTargetInfos_.find(*rootURL); viewer != viewerTargetInfos_.end()) {
      return viewer->second;
    }
  }
  return std::nullopt;
}

std::optional<VolumeInfo> AppCoordinator::volumeInfoForScanCrashLoopTargetKey(std::string_view stableKey) const {
  const auto matches = [stableKey](const VolumeInfo& volume) {
    const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
    return target && target->stableKey == stableKey;
  };
  for (const auto& [rootURL, handle] : handles_) {
    if (matches(handle.info)) {
      return handle.info;
    }
  }
  for (const auto& [rootURL, volume] : viewerTargetInfos_) {
    if (matches(volume)) {
      return volume;
    }
  }
  const auto available = std::ranges::find_if(availableVolumes_, matches);
  return available != availableVolumes_.end() ? std::optional(*available) : std::nullopt;
}

void AppCoordinator::admitScanForCrashLoopProtection(const VolumeInfo& volume, ScanSource source,
                                                     Reply<bool> admitted) {
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (!isScanCrashLoopProtectionEnabled() || !target) {
    admitted(true);  // a location without a key is never paused
    return;
  }
  services_.crashLoop.controller->admission(
      target->stableKey, [weak = weak_from_this(), target = *target, source,
                          admitted = std::move(admitted)](ScanCrashLoopAdmission admission) mutable {
        if (const auto self = weak.lock()) {
          self->decideCrashLoopAdmission(target, source, std::move(admission), std::move(admitted));
        }
      });
}

void AppCoordinator::decideCrashLoopAdmission(const ScanCrashLoopTarget& target, ScanSource source,
                                              ScanCrashLoopAdmission admission, Reply<bool> admitted) {
  // The command line gets the paused reply instead of a warning nobody may be there to see.
  if (admission.isAllowed() || source == ScanSource::commandLine || !services_.crashLoop.warning ||
      isShuttingDown_) {
    admitted(admission.isAllowed());
    return;
  }
  services_.crashLoop.warning->presentRepeatedExitWarning(
      *admission.block, [weak = weak_from_this(), key = target.stableKey,
                         admitted = std::move(admitted)](ScanCrashLoopWarningDecision decision) mutable {
        const auto self = weak.lock();
        if (!self || self->isShuttingDown_) {
          admitted(false);
          return;
        }
        ScanCrashLoopController& controller = *self->services_.crashLoop.controller;
        switch (decision) {
          case ScanCrashLoopWarningDecision::keepPaused:
            admitted(false);
            return;
          case ScanCrashLoopWarningDecision::tryOnce:
            controller.allowNextAttempt(key);
            controller.admission(key, [admitted = std::move(admitted)](ScanCrashLoopAdmission again) mutable {
              admitted(again.isAllowed());
            });
            return;
          case ScanCrashLoopWarningDecision::reviewSafetySettings:
            self->services_.notifications->post(std::string(settings_notifications::openSettingsSectionRequested),
                                                {{"section", std::string("safety")}});
            admitted(false);
            return;
        }
      });
}

CLIVolumeActionRejection AppCoordinator::scanPausedMessage(const VolumeInfo& volume,
                                                           std::string_view requestedRootPath) const {
  std::optional<std::string> lastObservedItem;
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (isScanCrashLoopProtectionEnabled() && target) {
    const ScanCrashLoopBlock* block = services_.crashLoop.controller->snapshot().block(target->stableKey);
    if (block != nullptr && !block->incidents.empty()) {
      lastObservedItem = block->incidents.back().lastObservedPath;
    }
  }
  return CLIVolumeActionRejection::scanPausedAfterRepeatedExit(requestedRootPath, volume.rootURL, lastObservedItem);
}

void AppCoordinator::startScanCrashLoopSession() {
  if (isScanCrashLoopProtectionEnabled()) {
    services_.crashLoop.controller->startSession();
  }
}

void AppCoordinator::recordScanCrashLoopTerminationIntent() {
  if (isScanCrashLoopProtectionEnabled()) {
    services_.crashLoop.controller->recordTerminationIntent();
  }
}

void AppCoordinator::afterScanCrashLoopEvidence(Done next) {
  if (!isScanCrashLoopProtectionEnabled()) {
    next();
    return;
  }
  services_.crashLoop.controller->flush([next = std::make_shared<Done>(std::move(next))] { (*next)(); });
}

void AppCoordinator::beginScanCrashLoopAttempt(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                               const VolumeInfo& volume, ScanCrashLoopScanKind kind,
                                               const std::optional<std::string>& observedPath) {
  const std::optional<ScanCrashLoopTarget> target = scanCrashLoopTarget(volume);
  if (!isScanCrashLoopProtectionEnabled() || !target) {
    return;
  }
  ScanCrashLoopController& controller = *services_.crashLoop.controller;
  if (const auto found = scanCrashLoopAttempts_.find(actor); found != scanCrashLoopAttempts_.end()) {
    ScanCrashLoopRuntimeAttempt& attempt = found->second;
    if (attempt.target.stableKey == target->stableKey) {
      // A full scan that takes over a subtree's rescan keeps its attempt; nothing else changes one.
      const bool fullScan = kind == ScanCrashLoopScanKind::initial || kind == ScanCrashLoopScanKind::manualFull ||
                            kind == ScanCrashLoopScanKind::fullRecovery;
      if (attempt.kind == ScanCrashLoopScanKind::targetedRecovery && fullScan) {
        controller.beginAttempt(attempt.id, attempt.target, kind);
        attempt.kind = kind;
        attempt.generation.reset();
        attempt.hasObservedActiveScan = false;
      }
      if (observedPath) {
        controller.recordProgress(attempt.id, ScanCrashLoopScanPhase::enumerating, observedPath, std::nullopt);
      }
      return;
    }
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
  }
  const ScanCrashLoopRuntimeAttempt attempt{Uuid::random(), *target, kind, std::nullopt, false};
  controller.beginAttempt(attempt.id, attempt.target, kind);
  if (observedPath) {
    controller.recordProgress(attempt.id, ScanCrashLoopScanPhase::enumerating, observedPath, std::nullopt);
  }
  scanCrashLoopAttempts_.insert_or_assign(actor, attempt);
}

void AppCoordinator::endScanCrashLoopAttempt(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                             ScanCrashLoopAttemptOutcome outcome) {
  if (!isScanCrashLoopProtectionEnabled()) {
    return;
  }
  const auto found = scanCrashLoopAttempts_.find(actor);
  if (found == scanCrashLoopAttempts_.end()) {
    return;
  }
  const Uuid id = found->second.id;
  scanCrashLoopAttempts_.erase(found);
  services_.crashLoop.controller->finishAttempt(id, outcome);
}

std::optional<ScanCrashLoopRuntimeAttempt> AppCoordinator::scanCrashLoopAttempt(
    const std::shared_ptr<CoordinatedVolumeActor>& actor) const {
  const auto found = scanCrashLoopAttempts_.find(actor);
  return found != scanCrashLoopAttempts_.end() ? std::optional(found->second) : std::nullopt;
}

void AppCoordinator::observeScanCrashLoopStatus(const VolumeActorScanStatus& status, std::int64_t scanGeneration,
                                                bool isAvailable, const std::string& rootURL,
                                                const std::shared_ptr<CoordinatedVolumeActor>& actor) {
  if (!isScanCrashLoopProtectionEnabled()) {
    return;
  }
  const std::optional<VolumeInfo> volume = scanCrashLoopVolumeInfo(actor, rootURL);
  if (!volume) {
    return;
  }
  const bool running = isAvailable && status.isActive();
  if (running) {
    if (const auto attempt = scanCrashLoopAttempt(actor); attempt && attempt->generation &&
                                                          *attempt->generation != scanGeneration) {
      endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
    }
    beginScanCrashLoopAttempt(actor, *volume, crashLoopKind(status.scanActivity), std::nullopt);
    const auto found = scanCrashLoopAttempts_.find(actor);
    if (found == scanCrashLoopAttempts_.end()) {
      return;
    }
    found->second.generation = scanGeneration;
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
  if (const std::optional<std::string> error = crashLoopError(status)) {
    recordScanCrashLoopProgress(*attempt, status, ScanCrashLoopScanPhase::finalizing, error);
  }
  if (const std::optional<ScanCrashLoopAttemptOutcome> outcome = crashLoopOutcome(status, isAvailable, *attempt)) {
    endScanCrashLoopAttempt(actor, *outcome);
  }
}

void AppCoordinator::recordScanCrashLoopProgress(const ScanCrashLoopRuntimeAttempt& attempt,
                                                 const VolumeActorScanStatus& status, ScanCrashLoopScanPhase phase,
                                                 const std::optional<std::string>& error) {
  services_.crashLoop.controller->recordProgress(attempt.id, phase, crashLoopCurrentPath(status), error);
}

std::optional<ScanCrashLoopExclusionCandidate> AppCoordinator::scanCrashLoopExclusionCandidate(
    const ScanCrashLoopBlock& block) const {
  const std::optional<VolumeInfo> volume = volumeInfoForScanCrashLoopTargetKey(block.target.stableKey);
  if (!volume || block.incidents.empty() || !block.incidents.back().lastObservedPath) {
    return std::nullopt;
  }
  std::optional<std::string> path = rebasedExclusionPath(*block.incidents.back().lastObservedPath,
                                                         block.target.rootPath, standardizePath(volume->rootURL));
  if (!path) {
    return std::nullopt;
  }
  return ScanCrashLoopExclusionCandidate{block.target.stableKey, volume->name, std::move(*path)};
}

void AppCoordinator::closeScansForSafetyExclusion(const ScanCrashLoopExclusionCandidate& candidate,
                                                  UserDefaults& defaults) {
  const std::optional<VolumeInfo> volume = volumeInfoForScanCrashLoopTargetKey(candidate.targetKey);
  if (!volume) {
    return;
  }
  std::vector<std::string> patterns = SettingsStore::customExclusionPatterns(defaults);
  if (std::ranges::find(patterns, candidate.path) == patterns.end()) {
    patterns.push_back(candidate.path);
    SettingsStore::setCustomExclusionPatterns(patterns, defaults);
  }
  if (handles_.contains(volume->rootURL) || viewerWindows_.viewers().contains(volume->rootURL)) {
    releaseScan(volume->rootURL, std::string(safetyExclusionClosedReason), false, false);
  }
  if (isScanCrashLoopProtectionEnabled()) {
    services_.crashLoop.controller->clearHistory(candidate.targetKey);
  }
}

}  // namespace quorrel
