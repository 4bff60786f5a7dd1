/*
 * Backs the Growth settings tab with cached preferences, the last known disk use of the starting
 * scans, and a busy flag for storage work. The setters write to SettingsStore and emit changed,
 * while slow calls go through callStorage and finish in a reply that updates the model and emits
 * again. Clean-up and deletion share the busy flag, so one excludes the other; listings of the
 * usage ignore it. Announcements of Read-Only Mode and of storage changes come in through the
 * observers registered by observe.
 */
#include "Quorrel/settings/GrowthSettingsModel.h"

#include <sstream>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/savedscans/BaselineMaintenance.h"
#include "Quorrel/settings/SettingsTabFileCall.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {
namespace {

constexpr std::string_view growthWaitHelp = "Wait for the current Growth history update to finish.";

}  // namespace

// Each lambda holds its own shared pointer, so the keeper lives as long as a copy of any call
// does. A null keeper leaves the struct's default calls, which report failure.
GrowthHistoryStorage GrowthHistoryStorage::of(std::shared_ptr<BaselineMaintenance> maintenance) {
  if (!maintenance) {
    return {};
  }
  return {.usage = [maintenance]() -> std::optional<BaselineStore::StorageUsage> {
            // An empty listing still counts as success and gives a usage; only a failed one gives
            // none.
            const auto entries = maintenance->store().storageEntries();
            return entries ? std::optional(BaselineStore::StorageUsage::of(*entries)) : std::nullopt;
          },
          .cleanUp = [maintenance]() -> std::optional<BaselineStore::StorageUsage> {
            const auto result = maintenance->runMaintenance();
            return result ? std::optional(result->retention.after) : std::nullopt;
          },
          .deleteAll = [maintenance]() -> std::optional<std::size_t> {
            // Zero removed files is a success and stays distinct from none, which deleteAllHistory
            // relies on.
            const auto removed = maintenance->store().removeAllBaselines();
            return removed ? std::optional(removed->size()) : std::nullopt;
          }};
}

// Construction takes two steps because weak_from_this, which callStorage uses, is empty until a
// shared pointer owns the object. The first listing therefore cannot start in the constructor.
std::shared_ptr<GrowthSettingsModel> GrowthSettingsModel::make(Services services) {
  std::shared_ptr<GrowthSettingsModel> model(new GrowthSettingsModel(std::move(services)));
  model->observe();
  model->refreshStorageUsage();
  return model;
}

// Every later initialiser reads services_, directly or through isBlocked, so it must stay declared
// ahead of them, and defaults must not be null. The byte budget is divided down to whole GiB:
// 5,905,580,032 bytes (5.5 GiB) shows as 5.
GrowthSettingsModel::GrowthSettingsModel(Services services)
    : services_(std::move(services)),
      shownBlocked_(isBlocked()),
      automaticBaseline_(SettingsStore::automaticBaselineOnScanComplete(*services_.defaults)),
      retentionCount_(SettingsStore::baselineRetentionCount(*services_.defaults)),
      storageBudgetGiB_(SettingsStore::baselineStorageBudgetBytes(*services_.defaults) / bytesPerGiB),
      maximumAgeDays_(SettingsStore::baselineMaximumAgeDays(*services_.defaults)) {}

// Every writer of Read-Only Mode, Restore Defaults included, announces it.
void GrowthSettingsModel::observe() {
  auto& center = NotificationCenter::defaultCenter();
  observers_.push_back(
      center.addObserver(std::string(settings::safeModeEnabled.notification), [this](const Notification&) {
        // Compares the live state with the one last shown, so a repeated announcement of the same
        // mode emits nothing. In a Recovery session the state stays blocked and this never fires.
        if (isBlocked() != shownBlocked_) {
          shownBlocked_ = !shownBlocked_;
          changed.emit();
        }
      }));
  observers_.push_back(center.addObserver(std::string(BaselineStore::kStorageChangedNotification),
                                          [this](const Notification&) { refreshStorageUsage(); }));
}

bool GrowthSettingsModel::isBlocked() const {
  return services_.isRecoverySession || SettingsStore::safeModeEnabled(*services_.defaults);
}

// Meant to be asked only while blocked: outside a Recovery session it returns the Read-Only text
// without checking the mode.
std::string_view GrowthSettingsModel::blockedText() const {
  return services_.isRecoverySession
             ? "Recovery Mode prevents changes to Growth history. Quit and reopen Quorrel without holding Ctrl to use "
               "your normal settings."
             : "Read-Only Mode prevents changes to Growth history. Review Settings \u2192 Safety to allow saving or "
               "deleting starting scans.";
}

std::string_view GrowthSettingsModel::automaticBaselineCaption() const {
  return automaticBaseline_
             ? "Quorrel saves once per completed scan. The per-location count, age limit, and whole-library storage "
               "limit all apply; the oldest history is removed first."
             : "Starting scans are saved only when you choose Use This Scan in the Growth view. The count, age, and "
               "whole-library storage limits still apply.";
}

// Only exact values get a name: 365 reads "1 year", while 364 falls to the default and is counted
// in days. Zero stands for no age limit.
std::string GrowthSettingsModel::maximumAgeLabel(std::int64_t days) {
  switch (days) {
    case 30: return "30 days";
    case 90: return "90 days";
    case 180: return "6 months";
    case 365: return "1 year";
    case 730: return "2 years";
    case 1825: return "5 years";
    case 0: return "Never";
    default: return countedNoun(days, "day", "days");
  }
}

void GrowthSettingsModel::setAutomaticBaseline(bool enabled) {
  if (isBlocked() || enabled == automaticBaseline_) {
    return;
  }
  automaticBaseline_ = enabled;
  SettingsStore::setAutomaticBaselineOnScanComplete(enabled, *services_.defaults);
  changed.emit();
}

void GrowthSettingsModel::setRetentionCount(std::int64_t count) {
  if (isBlocked() || count == retentionCount_) {
    return;
  }
  // The value is read back after writing, so the tab shows what the store actually holds. If the
  // store adjusts the count, changed still goes out and the control moves to the adjusted number.
  SettingsStore::setBaselineRetentionCount(count, *services_.defaults);
  retentionCount_ = SettingsStore::baselineRetentionCount(*services_.defaults);
  changed.emit();
}

void GrowthSettingsModel::setStorageBudgetGiB(std::int64_t gibibytes) {
  if (isBlocked() || gibibytes == storageBudgetGiB_) {
    return;
  }
  // The store keeps bytes and the tab whole GiB: 3 is written as 3,221,225,472 and divided back to
  // 3.
  SettingsStore::setBaselineStorageBudgetBytes(gibibytes * bytesPerGiB, *services_.defaults);
  storageBudgetGiB_ = SettingsStore::baselineStorageBudgetBytes(*services_.defaults) / bytesPerGiB;
  changed.emit();
}

void GrowthSettingsModel::setMaximumAgeDays(std::int64_t days) {
  if (isBlocked() || days == maximumAgeDays_) {
    return;
  }
  SettingsStore::setBaselineMaximumAgeDays(days, *services_.defaults);
  maximumAgeDays_ = SettingsStore::baselineMaximumAgeDays(*services_.defaults);
  changed.emit();
}

std::string GrowthSettingsModel::storageUsageText() const {
  if (!storageUsage_) {
    return "Calculating storage use\u2026";
  }
  const std::int64_t count = storageUsage_->baselineCount;
  std::ostringstream text;
  // The locale groups the digits of the count, so 1200 may read "1,200". The byte text arrives as
  // a finished string and is not affected.
  text.imbue(services_.locale);
  text << formatFileByteCount(storageUsage_->totalBytes) << " in " << count << ' '
       << (count == 1 ? "starting scan" : "starting scans");
  return text.str();
}

std::string_view GrowthSettingsModel::cleanUpHelp() const {
  if (isBlocked()) {
    return blockedText();
  }
  return storageOperationInProgress_
             ? growthWaitHelp
             : "Remove older starting scans using your history limits. Your files are unchanged.";
}

// While the usage is still unknown, deleting stays possible.
bool GrowthSettingsModel::canDeleteAll() const {
  // Only a known count of zero rules deletion out. deleteAllHistory does not repeat that test, so
  // calling it with nothing stored still runs.
  return !storageOperationInProgress_ && !isBlocked() && !(storageUsage_ && storageUsage_->baselineCount == 0);
}

// The reasons are tested in order of precedence: blocked, then busy, then empty. A blocked tab
// without any scans names the block.
std::string_view GrowthSettingsModel::deleteAllHelp() const {
  if (isBlocked()) {
    return blockedText();
  }
  if (storageOperationInProgress_) {
    return growthWaitHelp;
  }
  if (storageUsage_ && storageUsage_->baselineCount == 0) {
    return "No starting scans are saved yet. Choose Use This Scan in Growth to save one.";
  }
  return "Delete saved starting scans for every location. Your files are unchanged.";
}

// The call is taken by value, so pending work owns its function, and only a weak pointer to the
// model goes along. Replies receive two optional layers: the inner one is the storage call's own
// answer, the outer one is added around it.
template <class Call, class Reply>
void GrowthSettingsModel::callStorage(Call call, Reply reply) {
  callFileSystemForSettingsTab(weak_from_this(), services_.clock, storageCallDeadlineSeconds, services_.mainQueue,
                               std::move(call), std::move(reply));
}

void GrowthSettingsModel::refreshStorageUsage() {
  callStorage(services_.storage.usage,
              [](GrowthSettingsModel& model, std::optional<std::optional<BaselineStore::StorageUsage>> usage) {
                // Both layers must hold a value. On failure the earlier usage is kept and only the
                // message changes.
                if (usage && *usage) {
                  model.storageUsage_ = **usage;
                  model.storageErrorMessage_.reset();
                } else {
                  model.storageErrorMessage_ = "Quorrel couldn\u2019t calculate Growth history storage right now.";
                }
                model.changed.emit();
              });
}

void GrowthSettingsModel::cleanUpNow() {
  if (isBlocked() || storageOperationInProgress_) {
    return;
  }
  // The flag is set before changed is emitted, so listeners already see the controls as busy and a
  // nested call returns at the guard.
  storageOperationInProgress_ = true;
  storageErrorMessage_.reset();
  changed.emit();
  callStorage(services_.storage.cleanUp, [](GrowthSettingsModel& model,
                                            std::optional<std::optional<BaselineStore::StorageUsage>> after) {
    if (after && *after) {
      // The clean-up reports what is left, so no second listing is needed.
      model.storageUsage_ = **after;
      model.finishOperation(std::nullopt);
    } else {
      model.finishOperation("Quorrel couldn\u2019t finish cleaning up Growth history. Your files are unchanged.");
    }
  });
}

void GrowthSettingsModel::deleteAllHistory() {
  if (isBlocked() || storageOperationInProgress_) {
    return;
  }
  storageOperationInProgress_ = true;
  storageErrorMessage_.reset();
  changed.emit();
  callStorage(services_.storage.deleteAll,
              [](GrowthSettingsModel& model, std::optional<std::optional<std::size_t>> removed) {
                if (!removed || !*removed) {
                  // A failed deletion may have removed some files already, so the usage is listed
                  // again rather than assumed unchanged.
                  model.refreshStorageUsage();
                  model.finishOperation("Quorrel couldn\u2019t delete all Growth history. Your files are unchanged.");
                  return;
                }
                // Shows the empty state at once, ahead of the new listing that the storage
                // announcement below sets off through this model's own observer.
                model.storageUsage_ = BaselineStore::StorageUsage{};
                auto& center = NotificationCenter::defaultCenter();
                center.post(std::string(BaselineStore::kStorageChangedNotification));
                // Removing 0 files announces only the storage change; removing 3 announces the
                // history change as well.
                if (**removed > 0) {
                  center.post(std::string(BaselineStore::kHistoryChangedNotification));
                }
                // The busy flag stays set until here, so an observer reacting to the posts cannot
                // start another operation.
                model.finishOperation(std::nullopt);
              });
}

// Passing none leaves the message alone; both operations cleared it when they started. The flag
// drops before the signal so that listeners find the controls enabled again.
void GrowthSettingsModel::finishOperation(std::optional<std::string> message) {
  if (message) {
    storageErrorMessage_ = std::move(message);
  }
  storageOperationInProgress_ = false;
  changed.emit();
}

}  // namespace quorrel
