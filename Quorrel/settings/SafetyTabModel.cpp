/*
 * Turns the crash protection's current snapshot into display rows and confirmations, and sends the
 * user's decisions back to it. Rows are rebuilt from the snapshot on each call, so no state of a
 * paused location is cached here except a pending request. Clearing history or adding an exclusion
 * takes two steps: a request method stores what is to be done and confirmation() words it, then
 * confirm() carries it out or dismissConfirmation() drops it. Read-Only Mode runs apart from this,
 * on a copy read from the defaults at construction and written back by its setter.
 */
#include "Quorrel/settings/SafetyTabModel.h"

#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

constexpr std::string_view kExcludeHelp =
    "Add the exact last-observed path to Custom Exclusions and clear this warning.";
constexpr std::string_view kNoCandidateHelp = "No exact item below this scan location was recorded.";

// A count of 1 gives "1 unexpected exit in the past 7 days"; 0 and 2 both take "exits". The period
// is only wording here: the count is shown as the block supplies it.
std::string exitCountText(std::int64_t count) {
  return std::to_string(count) + " unexpected " + (count == 1 ? "exit" : "exits") + " in the past 7 days";
}

// None, rather than an empty string, tells the row that there is no sentence to show.
std::optional<std::string> concurrentScansText(const ScanCrashLoopBlock& block) {
  if (block.concurrentTargets.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> labels;
  for (const ScanCrashLoopTarget& target : block.concurrentTargets) {
    labels.push_back(displayedName(target.displayLabel));
  }
  return "Other scans were active during the latest exit: " + joinedAsList(labels) +
         ". Quorrel cannot tell which scan, if any, was related to the exit.";
}

}  // namespace

std::string joinedAsList(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) {
      // The separator goes before each item but the first. With three items, index 1 gets ", " and
      // index 2 gets ", and "; with two, index 1 gets a plain " and ". An empty list gives an
      // empty string.
      joined += items.size() == 2 ? " and " : (index + 1 == items.size() ? ", and " : ", ");
    }
    joined += items[index];
  }
  return joined;
}

// Members are initialised in the order the class declares them, so defaults_ already holds the
// pointer when safeModeEnabled_ is read through it. Both pointers are dereferenced here and must
// not be null.
SafetyTabModel::SafetyTabModel(std::shared_ptr<UserDefaults> defaults, bool isRecoverySession,
                               std::shared_ptr<SafetyCrashProtection> protection)
    : defaults_(std::move(defaults)),
      isRecoverySession_(isRecoverySession),
      protection_(std::move(protection)),
      safeModeEnabled_(SettingsStore::safeModeEnabled(*defaults_)) {
  // The signal carries no data; listeners call rows() again to see the new snapshot. The callback
  // holds a bare this, and its token lives in the last declared member, which is destroyed first.
  published_ = protection_->snapshotPublished.subscribe([this] { changed.emit(); });
}

void SafetyTabModel::setSafeModeEnabled(bool enabled) {
  if (!canChangeSafeMode() || enabled == safeModeEnabled_) {
    return;
  }
  // The field changes before the write and the signal, so a listener that reads safeModeEnabled()
  // gets the new value.
  safeModeEnabled_ = enabled;
  SettingsStore::setSafeModeEnabled(enabled, *defaults_);
  changed.emit();
}

std::string_view SafetyTabModel::safeModeStatusText() const {
  return safeModeEnabled_ ? "Read-Only Mode is on" : "Filesystem actions are available";
}

// Emits nothing itself; the redraw follows when the protection publishes its snapshot.
void SafetyTabModel::appeared() { protection_->refresh(); }

std::optional<std::string_view> SafetyTabModel::availabilityIssueText() const {
  const auto& issue = protection_->snapshot().availabilityIssue;
  return issue ? std::optional(safetySettingsText(*issue)) : std::nullopt;
}

std::vector<SafetyPausedLocationRow> SafetyTabModel::rows() const {
  const ScanCrashLoopSnapshot& snapshot = protection_->snapshot();
  std::vector<SafetyPausedLocationRow> rows;
  for (const ScanCrashLoopBlock& block : snapshot.blocks) {
    // The last incident is taken as the latest. A block without incidents leaves this null, and
    // the row then shows the same fallback texts as an incident that lacks the path or the error.
    const ScanCrashLoopIncident* latest = block.incidents.empty() ? nullptr : &block.incidents.back();
    const bool allowed = snapshot.oneShotOverrideTargetKeys.contains(block.target.stableKey);
    // Only the candidate's presence matters for the row; requestExclusion() fetches the one that
    // will be applied.
    const bool canExclude = protection_->exclusionCandidate(block).has_value();
    rows.push_back({
        .stableKey = block.target.stableKey,
        .label = displayedName(block.target.displayLabel),
        .exitCountText = exitCountText(block.abnormalSessionCount),
        .scanLocation = displayedName(block.target.rootPath),
        .lastObservedItem =
            latest && latest->lastObservedPath ? displayedName(*latest->lastObservedPath) : "Not available",
        .latestError = latest && latest->lastObservedErrorMessage
                           ? escapedForDisplay(*latest->lastObservedErrorMessage)
                           : "No crash error was available.",
        .concurrentScansText = concurrentScansText(block),
        .isNextAttemptAllowed = allowed,
        .canExclude = canExclude,
        .allowTitle = allowed ? "Next Scan Allowed" : "Allow Next Scan",
        .excludeHelp = canExclude ? kExcludeHelp : kNoCandidateHelp,
    });
  }
  return rows;
}

void SafetyTabModel::allowNextAttempt(const std::string& stableKey) { protection_->allowNextAttempt(stableKey); }

void SafetyTabModel::requestExclusion(const std::string& stableKey) {
  // A key whose block has left the snapshot opens no confirmation.
  const ScanCrashLoopBlock* block = protection_->snapshot().block(stableKey);
  if (block == nullptr) {
    return;
  }
  // Asked again: the scan source may have gone since the row was drawn.
  pendingExclusion_ = protection_->exclusionCandidate(*block);
  if (pendingExclusion_) {
    changed.emit();
  }
}

void SafetyTabModel::requestHistoryClear(const std::string& stableKey) {
  if (const ScanCrashLoopBlock* block = protection_->snapshot().block(stableKey)) {
    // Key and label are copied, so the open confirmation doesn't depend on the block staying in
    // the snapshot.
    pendingTargetClear_ = HistoryClearRequest{block->target.stableKey, block->target.displayLabel};
    changed.emit();
  }
}

void SafetyTabModel::requestClearAllHistory() {
  confirmsClearAllHistory_ = true;
  changed.emit();
}

// When several requests are pending, the exclusion comes first, then the single clear, then the
// clear of everything. confirm() must test them in the same order, or the button would do
// something other than what the text announced.
std::optional<SafetyConfirmation> SafetyTabModel::confirmation() const {
  if (pendingExclusion_) {
    return SafetyConfirmation{
        "Exclude the last-observed item?",
        "Quorrel will add this exact path to Custom Exclusions and clear the warning for " +
            displayedName(pendingExclusion_->targetLabel) +
            ". Any retained scan for that location will close so the exclusion applies to its next scan:\n\n" +
            displayedName(pendingExclusion_->path),
        "Exclude Item and Clear Warning"};
  }
  if (pendingTargetClear_) {
    return SafetyConfirmation{"Clear this scan-safety history?",
                              "This lets " + displayedName(pendingTargetClear_->targetLabel) +
                                  " scan normally again. It does not change files or add an exclusion.",
                              "Clear Warning History"};
  }
  if (confirmsClearAllHistory_) {
    return SafetyConfirmation{
        "Clear all scan-safety history?",
        "Every paused scan location will be allowed again. This does not change files or remove exclusions.",
        "Clear All Safety History"};
  }
  return std::nullopt;
}

void SafetyTabModel::confirm() {
  // All three requests are taken out before the protection is called, so a snapshot published
  // during that call finds confirmation() already empty. One confirmation also uses up the others:
  // with an exclusion and a full clear both pending, the exclusion is applied and the clear is
  // dropped.
  const auto exclusion = std::exchange(pendingExclusion_, std::nullopt);
  const auto targetClear = std::exchange(pendingTargetClear_, std::nullopt);
  const bool clearAll = std::exchange(confirmsClearAllHistory_, false);
  if (exclusion) {
    protection_->applyExclusion(*exclusion, *defaults_);
  } else if (targetClear) {
    protection_->clearHistory(targetClear->targetKey);
  } else if (clearAll) {
    protection_->clearAllHistory();
  }
  changed.emit();
}

void SafetyTabModel::dismissConfirmation() {
  pendingExclusion_.reset();
  pendingTargetClear_.reset();
  confirmsClearAllHistory_ = false;
  changed.emit();
}

}  // namespace quorrel
