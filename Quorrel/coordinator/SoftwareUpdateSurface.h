#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/coordinator/SoftwareUpdateBundleConfiguration.h"
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"
#include "Quorrel/preferences/SoftwareUpdateChannel.h"
#include "core/cliprotocol/QuorrelCLIUpdateStatus.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/format/RawValueEnum.h"
#include "platform/observation/Published.h"

namespace quorrel {

enum class SoftwareUpdatePhase { unavailable, idle, checking, staged };
enum class SoftwareUpdateVisibility { visible, omitted };

template <>
struct RawValueNames<SoftwareUpdatePhase> {
  static constexpr std::array<std::string_view, 4> names{"unavailable", "idle", "checking", "staged"};
};
template <>
struct RawValueNames<SoftwareUpdateVisibility> {
  static constexpr std::array<std::string_view, 2> names{"visible", "omitted"};
};

// Whether a staged update's relaunch may happen now, and what it waits for.
struct SoftwareUpdateRelaunchReadiness {
  enum class Kind { waitingForProtectedWork, notApplicable, safeToRelaunch };
  Kind kind = Kind::notApplicable;
  std::vector<std::string> blockingActivities;  // with waitingForProtectedWork
  friend bool operator==(const SoftwareUpdateRelaunchReadiness&, const SoftwareUpdateRelaunchReadiness&) = default;
};

struct SoftwareUpdateStatusSnapshot {
  SoftwareUpdatePhase phase = SoftwareUpdatePhase::unavailable;
  std::optional<SoftwareUpdateChannel> channel;
  bool canCheckNow = false;
  std::string summary;
  std::optional<std::string> detail;
  std::string currentVersion;
  std::string currentBuild;
  std::optional<std::string> feedHostname;
  SoftwareUpdateRelaunchReadiness relaunchReadiness;
  friend bool operator==(const SoftwareUpdateStatusSnapshot&, const SoftwareUpdateStatusSnapshot&) = default;
};

// What the menus, the settings and the command line show about software updates; `status` is
// none exactly when the updates are omitted (the store build).
struct SoftwareUpdateSnapshot {
  SoftwareUpdateVisibility visibility = SoftwareUpdateVisibility::visible;
  std::optional<SoftwareUpdateStatusSnapshot> status;
  friend bool operator==(const SoftwareUpdateSnapshot&, const SoftwareUpdateSnapshot&) = default;
};

// The app's one model of software updates: whether they can be offered, the channel, the phase
// of the update cycle and what a staged relaunch waits for, condensed into a snapshot with its
// texts. It never talks to an updater: an update service installs the three handlers and drives
// the phase; without one (this build ships no updater) the handlers stay empty and the controls
// that need them do nothing. Main queue only.
class SoftwareUpdateSurface : public std::enable_shared_from_this<SoftwareUpdateSurface> {
 public:
  static constexpr std::string_view unconfiguredDirectSummary =
      "Software update metadata is not configured for this Direct build.";

  // Also makes the gate refresh this surface whenever its work or held relaunches change.
  // `defaults` may be null (a headless tool): the channel is then production and never stored.
  static std::shared_ptr<SoftwareUpdateSurface> make(DistributionMode mode, const BundleInfo& bundle,
                                                     std::shared_ptr<UserDefaults> defaults,
                                                     UpdateInstallSafetyGate& safetyGate, bool recoveryMode);

  ObjectWillChange objectWillChange;
  Published<SoftwareUpdateSnapshot> snapshot{objectWillChange, {}};
  Published<bool> automaticallyChecksForUpdates{objectWillChange, true};
  Published<SoftwareUpdateChannel> selectedChannel{objectWillChange, SoftwareUpdateChannel::production};

  // Installed by an update service.
  std::function<void()> checkHandler;
  std::function<void(bool)> automaticChecksHandler;
  std::function<void()> channelChangeHandler;

  const SoftwareUpdateBundleConfiguration& configuration() const { return configuration_; }
  bool isRecoveryMode() const { return recoveryMode_; }
  SoftwareUpdatePhase phase() const { return phase_; }
  // Stores the phase and refreshes the snapshot.
  void setPhase(SoftwareUpdatePhase phase);
  bool isConfigured() const { return configuration_.isConfigured(); }

  void refreshSnapshot();
  void checkForUpdates();
  void setAutomaticallyChecksForUpdates(bool enabled);
  bool canChangeChannel() const;
  void selectChannel(SoftwareUpdateChannel channel);
  void reloadChannelFromDefaults();
  // The "updates status" payload; none when updates are omitted.
  std::optional<QuorrelCLIUpdateStatus> commandLineStatus() const;

  static SoftwareUpdateRelaunchReadiness relaunchReadiness(SoftwareUpdatePhase phase,
                                                           const UpdateInstallSafetyGate& safetyGate);

  SoftwareUpdateSurface(DistributionMode mode, const BundleInfo& bundle, std::shared_ptr<UserDefaults> defaults,
                        UpdateInstallSafetyGate& safetyGate, bool recoveryMode);

 private:
  SoftwareUpdateStatusSnapshot makeStatus() const;
  SoftwareUpdateChannel storedChannel() const;  // production without a preference store

  DistributionMode distributionMode_;
  SoftwareUpdateBundleConfiguration configuration_;
  std::shared_ptr<UserDefaults> defaults_;
  UpdateInstallSafetyGate& safetyGate_;
  bool recoveryMode_;
  SoftwareUpdatePhase phase_ = SoftwareUpdatePhase::unavailable;
};

}  // namespace quorrel
