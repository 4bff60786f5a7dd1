#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/settings/SafetyCrashProtection.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// One paused scan location as the Safety tab shows it.
struct SafetyPausedLocationRow {
  std::string stableKey;
  std::string label;
  std::string exitCountText;  // "2 unexpected exits in the past 7 days"
  std::string scanLocation;
  std::string lastObservedItem;
  std::string latestError;
  std::optional<std::string> concurrentScansText;
  bool isNextAttemptAllowed = false;
  bool canExclude = false;
  std::string_view allowTitle;
  std::string_view excludeHelp;
};

// A confirmation the Safety tab asks before it changes anything: title, message, the button that
// goes ahead (the other is "Cancel").
struct SafetyConfirmation {
  std::string title;
  std::string message;
  std::string confirmTitle;
};

// The Safety tab: the Read-Only Mode switch and the review of the scan locations that crash
// protection paused, with their confirmations. Creating it writes and posts nothing; coming into
// view refreshes the protection's snapshot, which it then follows. Main queue only.
class SafetyTabModel {
 public:
  SafetyTabModel(std::shared_ptr<UserDefaults> defaults, bool isRecoverySession,
                 std::shared_ptr<SafetyCrashProtection> protection);

  bool safeModeEnabled() const { return safeModeEnabled_; }
  // Writes and posts only a change; Recovery Mode keeps the switch as it is.
  void setSafeModeEnabled(bool enabled);
  bool canChangeSafeMode() const { return !isRecoverySession_; }
  bool showsRecoveryNote() const { return isRecoverySession_; }
  std::string_view safeModeStatusText() const;

  void appeared();
  std::optional<std::string_view> availabilityIssueText() const;
  std::vector<SafetyPausedLocationRow> rows() const;

  void allowNextAttempt(const std::string& stableKey);
  // Each opens its confirmation; an exclusion whose candidate is gone by now opens none.
  void requestExclusion(const std::string& stableKey);
  void requestHistoryClear(const std::string& stableKey);
  void requestClearAllHistory();

  std::optional<SafetyConfirmation> confirmation() const;
  // The destructive button; then the confirmation closes.
  void confirm();
  // Cancel or any other dismissal: nothing changes.
  void dismissConfirmation();

  ObservationSignal<> changed;

 private:
  struct HistoryClearRequest {
    std::string targetKey;
    std::string targetLabel;
  };

  std::shared_ptr<UserDefaults> defaults_;
  bool isRecoverySession_;
  std::shared_ptr<SafetyCrashProtection> protection_;
  bool safeModeEnabled_;
  std::optional<ScanCrashLoopExclusionCandidate> pendingExclusion_;
  std::optional<HistoryClearRequest> pendingTargetClear_;
  bool confirmsClearAllHistory_ = false;
  ObservationToken published_;
};

// "A", "A and B", "A, B, and C": the English list a sentence names.
std::string joinedAsList(const std::vector<std::string>& items);

}  // namespace quorrel
