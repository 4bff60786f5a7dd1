#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

class BaselineMaintenance;

// What the Growth tab does to the stored starting scans. Each call blocks on the file system.
// Without a store (the default) every call fails.
struct GrowthHistoryStorage {
  using UsageCall = std::function<std::optional<BaselineStore::StorageUsage>()>;

  UsageCall usage = [] { return std::optional<BaselineStore::StorageUsage>(); };  // none: the listing failed
  // A clean-up under the current limits: the usage left, none when it failed.
  UsageCall cleanUp = [] { return std::optional<BaselineStore::StorageUsage>(); };
  // Deletes every starting scan: how many files went, none when one could not be deleted (those
  // before it stay deleted).
  std::function<std::optional<std::size_t>()> deleteAll = [] { return std::optional<std::size_t>(); };

  // The app's store through its one maintenance keeper; none (no home folder): every call fails.
  static GrowthHistoryStorage of(std::shared_ptr<BaselineMaintenance> maintenance);
};

// The Growth tab: when starting scans are saved, the three limits of their history, its disk use,
// and Clean Up Now and Delete All. Read-Only Mode (always on in a Recovery session) blocks every
// control and action and swaps every help text for one that names the cause; it is re-read
// whenever Read-Only Mode is announced. The limits are read once, when the tab is made. Store work
// runs off the main queue under a deadline; its results reach the tab only while it lives.
class GrowthSettingsModel : public std::enable_shared_from_this<GrowthSettingsModel> {
 public:
  // Room for deleting a history of two thousand files from a slow disk.
  static constexpr double storageCallDeadlineSeconds = 60;
  static constexpr std::int64_t bytesPerGiB = 1'073'741'824;

  struct Services {
    std::shared_ptr<UserDefaults> defaults;
    bool isRecoverySession = false;
    GrowthHistoryStorage storage;
    Executor& mainQueue;
    Clock& clock = Clock::system();
    std::locale locale = std::locale();
  };

  // Starts the first listing of the usage.
  static std::shared_ptr<GrowthSettingsModel> make(Services services);
  GrowthSettingsModel(const GrowthSettingsModel&) = delete;
  GrowthSettingsModel& operator=(const GrowthSettingsModel&) = delete;

  // Read live: an action clicked after Read-Only Mode came on does nothing.
  bool isBlocked() const;
  std::string_view blockedText() const;
  // `help` while not blocked, else the blocked text.
  std::string_view help(std::string_view help) const { return isBlocked() ? blockedText() : help; }

  bool automaticBaseline() const { return automaticBaseline_; }
  std::int64_t retentionCount() const { return retentionCount_; }
  std::int64_t storageBudgetGiB() const { return storageBudgetGiB_; }
  std::int64_t maximumAgeDays() const { return maximumAgeDays_; }
  std::string_view automaticBaselineCaption() const;
  static std::string maximumAgeLabel(std::int64_t days);
  // Each writes when the value differs from the one shown and the tab is not blocked.
  void setAutomaticBaseline(bool enabled);
  void setRetentionCount(std::int64_t count);
  void setStorageBudgetGiB(std::int64_t gibibytes);
  void setMaximumAgeDays(std::int64_t days);

  const std::optional<BaselineStore::StorageUsage>& storageUsage() const { return storageUsage_; }
  bool storageOperationInProgress() const { return storageOperationInProgress_; }
  const std::optional<std::string>& storageErrorMessage() const { return storageErrorMessage_; }
  std::string storageUsageText() const;
  bool canCleanUp() const { return !storageOperationInProgress_ && !isBlocked(); }
  std::string_view cleanUpHelp() const;
  bool canDeleteAll() const;
  std::string_view deleteAllHelp() const;

  // Lists the usage again; the last listing to finish wins.
  void refreshStorageUsage();
  void cleanUpNow();
  // Announces the storage change, and the history change when files went, only on success.
  void deleteAllHistory();

  ObservationSignal<> changed;

 private:
  explicit GrowthSettingsModel(Services services);
  void observe();
  template <class Call, class Reply>
  void callStorage(Call call, Reply reply);
  void finishOperation(std::optional<std::string> message);

  Services services_;
  bool shownBlocked_;
  bool automaticBaseline_;
  std::int64_t retentionCount_;
  std::int64_t storageBudgetGiB_;
  std::int64_t maximumAgeDays_;
  std::optional<BaselineStore::StorageUsage> storageUsage_;
  bool storageOperationInProgress_ = false;
  std::optional<std::string> storageErrorMessage_;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
