/*
 * Condenses bundle metadata, the update phase, the chosen channel and the gate's blocking work
 * into one published snapshot. State changes are stored first and then followed by
 * refreshSnapshot, which rebuilds the whole status instead of patching it. User requests are
 * checked against the current state before they go to the handlers an update service may have
 * installed. The command line reply is copied from the same snapshot, so it agrees with what the
 * app shows.
 */
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

namespace {

std::string_view channelWord(SoftwareUpdateChannel channel) {
  switch (channel) {
    case SoftwareUpdateChannel::production: return "stable";
    case SoftwareUpdateChannel::beta: return "beta";
    case SoftwareUpdateChannel::staging: return "staging";
  }
  // Reached only by a value outside the enumerators, which then reads like production.
  return "stable";
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
  std::string text;
  for (const std::string& name : names) {
    // The separator is added only once there is text before it, so "A" and "B" give "A, B" and a
    // single name stands alone.
    text += (text.empty() ? "" : std::string(separator)) + name;
  }
  return text;
}

template <class To, class From>
To convertedByRawValue(From value) {
  // The result is dereferenced unchecked, so each raw value of From must also exist in To. A case
  // added to a surface enumeration needs its twin in the command line one.
  return *fromRawValue<To>(rawValue(value));
}

}  // namespace

std::shared_ptr<SoftwareUpdateSurface> SoftwareUpdateSurface::make(DistributionMode mode, const BundleInfo& bundle,
                                                                   std::shared_ptr<UserDefaults> defaults,
                                                                   UpdateInstallSafetyGate& safetyGate,
                                                                   bool recoveryMode) {
  auto surface = std::make_shared<SoftwareUpdateSurface>(mode, bundle, std::move(defaults), safetyGate, recoveryMode);
  // Installed here and not in the constructor, because the weak pointer needs an owning
  // shared_ptr. The gate thus doesn't keep the surface alive. It has a single callback slot, so a
  // second surface made on the same gate replaces the first.
  safetyGate.relaunchReadinessDidChange = [weak = std::weak_ptr(surface)] {
    if (const auto current = weak.lock()) {
      current->refreshSnapshot();
    }
  };
  return surface;
}

SoftwareUpdateSurface::SoftwareUpdateSurface(DistributionMode mode, const BundleInfo& bundle,
                                             std::shared_ptr<UserDefaults> defaults,
                                             UpdateInstallSafetyGate& safetyGate, bool recoveryMode)
    : distributionMode_(mode),
      configuration_(SoftwareUpdateBundleConfiguration::read(mode, bundle)),
      defaults_(std::move(defaults)),
      safetyGate_(safetyGate),
      recoveryMode_(recoveryMode) {
  // A development build is pinned to staging and ignores the stored preference. Channel and phase
  // must both be set before the refresh below, which reads them.
  selectedChannel = mode == DistributionMode::development ? SoftwareUpdateChannel::staging : storedChannel();
  phase_ = isConfigured() && !recoveryMode_ ? SoftwareUpdatePhase::idle : SoftwareUpdatePhase::unavailable;
  refreshSnapshot();
}

SoftwareUpdateChannel SoftwareUpdateSurface::storedChannel() const {
  return defaults_ ? SettingsStore::updateChannel(*defaults_) : SoftwareUpdateChannel::production;
}

void SoftwareUpdateSurface::setPhase(SoftwareUpdatePhase phase) {
  phase_ = phase;
  refreshSnapshot();
}

SoftwareUpdateRelaunchReadiness SoftwareUpdateSurface::relaunchReadiness(SoftwareUpdatePhase phase,
                                                                         const UpdateInstallSafetyGate& safetyGate) {
  using Kind = SoftwareUpdateRelaunchReadiness::Kind;
  // The gate is consulted only for a staged update; in other phases running work has no bearing on
  // the status.
  if (phase != SoftwareUpdatePhase::staged) {
    return {Kind::notApplicable, {}};
  }
  std::vector<std::string> names = safetyGate.blockingActivityNames();
  if (names.empty()) {
    return {Kind::safeToRelaunch, {}};
  }
  return {Kind::waitingForProtectedWork, std::move(names)};
}

SoftwareUpdateStatusSnapshot SoftwareUpdateSurface::makeStatus() const {
  using Kind = SoftwareUpdateRelaunchReadiness::Kind;
  const bool configured = isConfigured();
  SoftwareUpdateStatusSnapshot status;
  // The stored phase is masked, so a surface that is unconfigured or in recovery mode shows
  // unavailable whatever setPhase was given. The lines below use this masked phase, not phase_, to
  // keep readiness and texts consistent with it.
  status.phase = configured && !recoveryMode_ ? phase_ : SoftwareUpdatePhase::unavailable;
  status.relaunchReadiness = relaunchReadiness(status.phase, safetyGate_);
  if (configured) {
    status.channel = *selectedChannel;
  }
  // A check in progress doesn't clear this; a staged update does, since it waits for its relaunch.
  status.canCheckNow = configured && !recoveryMode_ && status.phase != SoftwareUpdatePhase::staged;
  status.currentVersion = configuration_.currentVersion;
  status.currentBuild = configuration_.currentBuild;
  if (configuration_.feedURL) {
    status.feedHostname = configuration_.feedURL->host;
  }
  switch (status.phase) {
    case SoftwareUpdatePhase::checking: status.summary = "Checking for updates."; break;
    case SoftwareUpdatePhase::staged:
      // A staged phase has only two possible readiness kinds, so the other text always means that
      // protected work is running.
      status.summary = status.relaunchReadiness.kind == Kind::safeToRelaunch
                           ? "Ready to relaunch and finish installing the verified update."
                           : "A verified update will be installed after current work finishes.";
      break;
    case SoftwareUpdatePhase::idle:
      status.summary = "Ready to check for " + std::string(channelWord(*selectedChannel)) + " updates.";
      break;
    case SoftwareUpdatePhase::unavailable:
      // Recovery mode is tested first, so its text wins even when the metadata is missing as well.
      if (recoveryMode_) {
        status.summary = "Software updates are unavailable in Recovery Mode.";
      } else if (configuration_.distributionMode == DistributionMode::direct) {
        status.summary = std::string(unconfiguredDirectSummary);
      } else {
        status.summary = "Software updates are unavailable until an explicit staging feed and key are configured.";
      }
      break;
  }
  switch (status.relaunchReadiness.kind) {
    case Kind::safeToRelaunch:
      status.detail = "No scan, duplicate analysis, or filesystem action is blocking relaunch.";
      break;
    case Kind::waitingForProtectedWork:
      status.detail = "Waiting for: " + joined(status.relaunchReadiness.blockingActivities, ", ") + ".";
      break;
    case Kind::notApplicable:
      // This also applies while updates are unavailable, as long as the feed has a host. Without
      // one the detail stays empty.
      if (status.feedHostname) {
        status.detail = "Update checks contact " + *status.feedHostname +
                        " and do not send scan paths, file names, or volume data.";
      }
      break;
  }
  return status;
}

void SoftwareUpdateSurface::refreshSnapshot() {
  // Leaving the status out makes checkForUpdates and commandLineStatus return early too, so
  // neither needs its own test for the store build.
  if (configuration_.distributionMode == DistributionMode::appStore) {
    snapshot = SoftwareUpdateSnapshot{SoftwareUpdateVisibility::omitted, std::nullopt};
    return;
  }
  snapshot = SoftwareUpdateSnapshot{SoftwareUpdateVisibility::visible, makeStatus()};
}

void SoftwareUpdateSurface::checkForUpdates() {
  // The decision rests on the published snapshot, so it matches what the user sees. This relies on
  // a refresh after each state change.
  if (!snapshot->status || !snapshot->status->canCheckNow) {
    return;
  }
  // The phase changes before the handler runs, so a handler that ends the cycle at once isn't
  // overwritten with checking.
  setPhase(SoftwareUpdatePhase::checking);
  if (checkHandler) {
    checkHandler();
  }
}

void SoftwareUpdateSurface::setAutomaticallyChecksForUpdates(bool enabled) {
  if (!automaticChecksHandler) {
    return;
  }
  // Without a handler the published value stays as it was, so the switch never shows a setting
  // that no updater received.
  automaticChecksHandler(enabled);
  automaticallyChecksForUpdates = enabled;
}

bool SoftwareUpdateSurface::canChangeChannel() const {
  // Requiring idle keeps the channel fixed during a check and while an update is staged.
  return distributionMode_ == DistributionMode::direct && !recoveryMode_ && isConfigured() &&
         channelChangeHandler && phase_ == SoftwareUpdatePhase::idle;
}

void SoftwareUpdateSurface::selectChannel(SoftwareUpdateChannel channel) {
  // Staging can't be chosen by hand, and picking the current channel again doesn't restart the
  // update cycle.
  if (!canChangeChannel() || channel == SoftwareUpdateChannel::staging || channel == *selectedChannel) {
    return;
  }
  if (defaults_) {
    SettingsStore::setUpdateChannel(channel, *defaults_);
  }
  selectedChannel = channel;
  refreshSnapshot();
  // This comes last because the restarted cycle asks the service for its allowed channels, which
  // it derives from selectedChannel. The handler is known to be set, as canChangeChannel tested
  // it.
  channelChangeHandler();
}

void SoftwareUpdateSurface::reloadChannelFromDefaults() {
  // Other builds don't follow the stored preference; for a development build this preserves the
  // staging channel set at construction.
  if (distributionMode_ != DistributionMode::direct) {
    return;
  }
  const SoftwareUpdateChannel stored = storedChannel();
  if (stored == *selectedChannel) {
    return;
  }
  // Unlike selectChannel, this tests neither phase nor recovery mode: the preference has already
  // changed, and the surface follows it at once.
  selectedChannel = stored;
  refreshSnapshot();
  if (channelChangeHandler) {
    channelChangeHandler();
  }
}

std::optional<QuorrelCLIUpdateStatus> SoftwareUpdateSurface::commandLineStatus() const {
  using Kind = SoftwareUpdateRelaunchReadiness::Kind;
  if (!snapshot->status) {
    return std::nullopt;
  }
  const SoftwareUpdateStatusSnapshot& status = *snapshot->status;
  QuorrelCLIUpdateStatus reply;
  reply.visibility = convertedByRawValue<QuorrelCLIUpdateVisibility>(snapshot->visibility);
  reply.phase = convertedByRawValue<QuorrelCLIUpdatePhase>(status.phase);
  // The channel is present only for a configured surface, so an unconfigured one reports none.
  if (status.channel) {
    reply.channel = convertedByRawValue<QuorrelCLIUpdateChannel>(*status.channel);
  }
  reply.canCheckNow = status.canCheckNow;
  reply.summary = status.summary;
  reply.detail = status.detail;
  reply.currentVersion = status.currentVersion;
  reply.currentBuild = status.currentBuild;
  reply.feedHostname = status.feedHostname;
  // When readiness is notApplicable neither branch runs, and the reply keeps its default readiness
  // and activities.
  if (status.relaunchReadiness.kind == Kind::safeToRelaunch) {
    reply.relaunchReadiness = QuorrelCLIUpdateRelaunchReadiness::safeToRelaunch;
  } else if (status.relaunchReadiness.kind == Kind::waitingForProtectedWork) {
    reply.relaunchReadiness = QuorrelCLIUpdateRelaunchReadiness::waitingForProtectedWork;
    reply.blockingActivities = status.relaunchReadiness.blockingActivities;
  }
  return reply;
}

}  // namespace quorrel
