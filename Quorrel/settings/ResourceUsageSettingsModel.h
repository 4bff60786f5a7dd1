#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationSubscriptions.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The closed completed scans kept in memory, as the app coordinator reports and releases them.
struct RetainedScanSource {
  std::function<std::vector<RetainedScanMemoryItem>()> items = {};  // least recently used first
  std::function<bool(const std::string& rootURL)> canRelease = {};
  std::function<void(const std::string& rootURL)> discardDuplicateJob = {};
  std::function<void(const std::string& rootURL, const std::string& reason)> release = {};
  std::vector<ObservationSubscriptions<>> changes = {};  // told when the list may have changed

  // The coordinator's, for as long as it lives.
  static RetainedScanSource of(const std::shared_ptr<AppCoordinator>& coordinator);
};

// The Resource Usage tab: how many closed completed scans stay ready, whether memory pressure may
// forget them, the Watch warning, and the scans that can be forgotten now, each after a
// confirmation. Values are read once, when the tab is made; the list is always the current one.
class ResourceUsageSettingsModel {
 public:
  static constexpr std::int64_t maximumRetainedLow = 0;
  static constexpr std::int64_t maximumRetainedHigh = 10;

  // `installedMemoryBytes`: the machine's physical memory.
  ResourceUsageSettingsModel(std::shared_ptr<UserDefaults> defaults, RetainedScanSource source,
                             std::int64_t installedMemoryBytes);

  std::int64_t maximumRetainedClosedScans() const { return maximumRetainedClosedScans_; }
  bool automaticReleaseEnabled() const { return automaticReleaseEnabled_; }
  bool watchFatigueWarningEnabled() const { return watchFatigueWarningEnabled_; }
  std::string_view retainedCountCaption() const;
  std::string reliefCaption() const;
  // Where significant use starts: 1 GiB below 10 GiB installed, else a tenth, at most 5 GiB.
  static std::int64_t significantUseBytes(std::int64_t installedMemoryBytes);
  // Each writes and announces only when the value differs from the one shown.
  void setMaximumRetainedClosedScans(std::int64_t count);
  void setAutomaticReleaseEnabled(bool enabled);
  void setWatchFatigueWarningEnabled(bool enabled);

  std::vector<RetainedScanMemoryItem> retainedScans() const;
  const std::optional<RetainedScanMemoryItem>& pendingRelease() const { return pendingRelease_; }
  static std::string confirmationMessage(const RetainedScanMemoryItem& item);
  void requestRelease(RetainedScanMemoryItem item);
  void cancelRelease();
  // Forgets the pending scan when it may still be released (its duplicate check's job first),
  // else nothing; the confirmation ends either way.
  void confirmRelease();

  ObservationSignal<> changed;

 private:
  std::shared_ptr<UserDefaults> defaults_;
  RetainedScanSource source_;
  std::int64_t installedMemoryBytes_;
  std::int64_t maximumRetainedClosedScans_;
  bool automaticReleaseEnabled_;
  bool watchFatigueWarningEnabled_;
  std::optional<RetainedScanMemoryItem> pendingRelease_;
  std::vector<ObservationToken> sourceChanges_;
};

}  // namespace quorrel
