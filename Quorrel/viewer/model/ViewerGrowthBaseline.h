#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/GrowthBaseline.h"
#include "Quorrel/savedscans/GrowthBaselineLoader.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerPartReplies.h"
#include "Quorrel/viewer/model/ViewerShownTree.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "Quorrel/viewer/window/ToastContent.h"
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Growth's starting scan of one viewer: saving the tree shown as this location's newest starting
// scan, reading the newest one's date, loading it for a comparison, and the failures of each step
// the Growth view offers to retry. Loads and reads land only under the loader generation or request
// they started with, so a replaced one changes nothing. Main queue only.
class ViewerGrowthBaseline {
 public:
  enum class BaselineFailure { save, storageLimit, headerLoad, comparisonLoad, retentionCleanup };
  static constexpr std::string_view startingScanSavedText =
      "Starting scan saved. Scan this location again to compare changes.";

  // What the part reads and tells of its owner; each is called on the main queue.
  struct Context {
    Executor& mainQueue;
    Clock& clock;
    NotificationCenter& notifications;  // where the starting scans' history is told
    std::shared_ptr<UserDefaults> settings;
    std::function<Timestamp()> currentDate;
    std::function<bool()> isReadOnlyModeOn;
    std::function<void(DiagnosticsEvent, const DiagnosticsError&)> recordDiagnostic;
    std::optional<BaselineStore> baselineStore;  // none: the user's standard store
    // The loader of one location's starting scans; none: the store's own reader and decoder.
    std::function<std::shared_ptr<GrowthBaselineLoader>(BaselineStore store, std::string volumeKey)>
        makeGrowthBaselineLoader;
    std::string appVersion;  // written into starting scans
    std::shared_ptr<ViewerFilesystemReader> reader;     // none reads no identity and files nothing
    std::shared_ptr<CoordinatedVolumeActor> volumeActor;  // none files the tree shown without metadata
    std::function<ViewerShownTree()> shownTree;
    std::function<bool()> isImportedSavedScan;
    std::function<void(ToastContent)> showToast;
    // Around a change of the starting scan: what was compared with the old one goes first, and
    // the views are asked again once the new loader is in place.
    std::function<void()> baselineWillChange;
    std::function<void()> baselineDidChange;
    // The Growth comparison of `zoomedPath` asked for again, after its load failed.
    std::function<void(const std::string& zoomedPath)> retryComparison;
  };

  // A comparison's load: the loaded starting scan (none when the location has none), or why not.
  enum class BaselineRootIdentityError { unavailable };
  using GrowthComparisonLoadError = std::variant<BaselineRootIdentityError, GrowthBaselineLoadError>;
  using GrowthComparisonLoad = std::expected<std::optional<LoadedGrowthBaseline>, GrowthComparisonLoadError>;
  // What a save's background half came to: the file written, over the budget (never written, or
  // pruned away at once), the clean-up after it done, the file still there.
  struct BaselineWriteOutcome {
    bool wroteFile = false;
    bool exceedsStorageLimit = false;
    bool retentionSucceeded = false;
    bool fileExists = false;
  };

  ViewerGrowthBaseline(ObjectWillChange& willChange, Context context);
  ~ViewerGrowthBaseline();
  ViewerGrowthBaseline(const ViewerGrowthBaseline&) = delete;
  ViewerGrowthBaseline& operator=(const ViewerGrowthBaseline&) = delete;

  bool canSaveStartingScan() const;
  // From the heavy flush of a completed scan: one save per published version, when the setting
  // is on and Read-Only Mode off.
  void makeAutomaticBaselineIfNeeded();
  // Writes the tree shown as this location's newest starting scan, off the main queue.
  void saveStartingScan();
  void refreshBaselineRootIdentity();
  void growthBaselineHistoryDidChange(std::optional<Uuid> origin);
  void refreshGrowthBaseline();
  // Rereads the creation date of the newest starting scan from its header.
  void refreshBaselineInfo();
  // Loads the newest starting scan through the current root's loader for a comparison; `done`
  // gets the result after the availability fields took it. A loader replaced meanwhile makes it a
  // cancellation; without the root's identity there is no loader (`unavailable`).
  void loadGrowthBaselineForComparison(std::function<void(const GrowthComparisonLoad&)> done = {});
  static bool isCancellation(const GrowthComparisonLoadError& error);
  static DiagnosticsError diagnosticsErrorOf(const GrowthComparisonLoadError& error);
  // What a save and a clean-up retry keep of older starting scans.
  BaselineStore::RetentionPolicy baselineRetentionPolicy() const;
  // Shows the banner of `operation`'s failure, not dismissed.
  void reportBaselineFailure(BaselineFailure operation);
  // Clears `baselineFailure` when it is `operation`.
  void clearBaselineFailure(BaselineFailure operation);
  // The Growth view's close button: the banner goes until the next failure.
  void dismissBaselineFailure() { baselineFailureDismissed.set(true); }
  // The growth view's retry of the failed step; `zoomedPath` is the folder it shows.
  void retryGrowthBaselineOperation(const std::string& zoomedPath);
  void retryBaselineRetentionCleanup();
  // The location key of the root, once its identity is known.
  std::optional<std::string> baselineVolumeKey() const;
  // Ends every read, load and save; the date and the banner shown stay.
  void stop();

  const std::optional<BaselineStore::RootIdentity>& baselineRootIdentity() const { return baselineRootIdentity_; }
  bool isReadingBaselineRootIdentity() const { return baselineRootIdentityTask_.has_value(); }
  const std::optional<Uuid>& baselineInfoRequestID() const { return baselineInfoRequestID_; }
  std::int64_t completedBaselineWriteCount() const { return completedBaselineWriteCount_; }
  const std::optional<std::uint64_t>& lastAutomaticallyBaselinedSnapshotVersion() const {
    return lastAutomaticallyBaselinedSnapshotVersion_;
  }
  const std::shared_ptr<GrowthBaselineLoader>& growthBaselineLoader() const { return growthBaselineLoader_; }
  int growthBaselineLoadsInFlight() const { return growthBaselineLoadsInFlight_; }
  const std::optional<GrowthBaselineAvailability>& growthBaselinePreflightAvailability() const {
    return growthBaselinePreflightAvailability_;
  }
  // The last whole answer, kept while a reload is under way.
  const GrowthBaselineAvailability& growthBaselineSettledAvailability() const {
    return growthBaselineSettledAvailability_;
  }
  const std::optional<std::string>& growthBaselineSettledRootIdentityValue() const {
    return growthBaselineSettledRootIdentityValue_;
  }

  // For tests of the views and the completeness chips, which no store reaches simply: the
  // starting scan as shown (and as last settled), each present member replacing the one held; the
  // storage budget a save keeps to; the root's identity forgotten, as after a read that timed out.
  struct ShownForTesting {
    std::optional<std::optional<Timestamp>> baselineDate = std::nullopt;
    std::optional<GrowthBaselineAvailability> availability = std::nullopt;
    std::optional<std::optional<std::string>> rootIdentityValue = std::nullopt;
    std::optional<GrowthBaselineAvailability> settledAvailability = std::nullopt;
    std::optional<std::optional<std::string>> settledRootIdentityValue = std::nullopt;
  };
  void showForTesting(ShownForTesting shown);
  void setBaselineStorageBudgetBytesForTesting(std::int64_t bytes) { baselineStorageBudgetBytesForTesting_ = bytes; }
  void forgetBaselineRootIdentityForTesting() { baselineRootIdentity_.reset(); }

  SetterPublished<std::optional<Timestamp>, ViewerGrowthBaseline> baselineDate;
  SetterPublished<GrowthBaselineAvailability, ViewerGrowthBaseline> growthBaselineAvailability;
  SetterPublished<std::optional<std::string>, ViewerGrowthBaseline> growthBaselineRootIdentityValue;
  SetterPublished<std::optional<BaselineFailure>, ViewerGrowthBaseline> baselineFailure;
  SetterPublished<bool, ViewerGrowthBaseline> baselineFailureDismissed;
  SetterPublished<bool, ViewerGrowthBaseline> baselineWriteInProgress;

 private:
  struct GrowthBaselineLoaderIdentity {
    std::string baseDirectory;
    std::string volumeKey;
    friend bool operator==(const GrowthBaselineLoaderIdentity&, const GrowthBaselineLoaderIdentity&) = default;
  };
  using BaselineHeaderRead = std::expected<std::optional<Timestamp>, DiagnosticsError>;

  std::optional<BaselineStore> startingScanStore() const;
  // For work off the main queue: records on the main queue, while this part lives.
  std::function<void(DiagnosticsEvent, const DiagnosticsError&)> mainQueueDiagnosticRecorder() const;
  // Calls `then` with the root's location key once its identity was read (none when it cannot be).
  void resolveBaselineVolumeKey(std::function<void(ViewerGrowthBaseline&, std::optional<std::string>)> then);
  void resetGrowthBaselineLoader();
  void installGrowthBaselineLoader(const BaselineStore& store, const std::string& volumeKey);
  void landGrowthBaselineLoad(std::uint64_t generation, const GrowthBaselineLoader::LoadResult& result);
  void finishBaselineInfo(const Uuid& request, const std::optional<BaselineHeaderRead>& read);
  void abandonBaselineWrite(const Uuid& request);
  // Encodes and files `root` for the save `request`, off the main queue, under the file deadline.
  void startBaselineWrite(const Uuid& request, const ViewerTask& write, IndexNode root,
                          FilesystemMetadataSnapshot metadata, const BaselineStore& store, const std::string& key,
                          const BaselineStore::RetentionPolicy& policy, Timestamp createdAt);
  void completeBaselineWrite(const BaselineWriteOutcome& outcome, const Uuid& request, Timestamp createdAt);

  const Context context_;
  GrowthBaselineAvailability growthBaselineSettledAvailability_;
  std::optional<std::string> growthBaselineSettledRootIdentityValue_;
  std::int64_t completedBaselineWriteCount_ = 0;
  std::optional<ViewerTask> baselineWriteTask_;
  std::optional<ViewerTask> baselineInfoTask_;
  std::optional<ViewerTask> baselineCleanupTask_;
  std::optional<Uuid> baselineWriteRequestID_;
  std::optional<Uuid> baselineInfoRequestID_;
  std::optional<std::uint64_t> lastAutomaticallyBaselinedSnapshotVersion_;  // never reset
  std::optional<BaselineStore::RootIdentity> baselineRootIdentity_;
  std::optional<ViewerTask> baselineRootIdentityTask_;
  std::uint64_t baselineRootIdentityGeneration_ = 0;
  std::vector<std::function<void(ViewerGrowthBaseline&, std::optional<std::string>)>> baselineVolumeKeyWaiters_;
  std::shared_ptr<GrowthBaselineLoader> growthBaselineLoader_;
  std::optional<GrowthBaselineLoaderIdentity> growthBaselineLoaderIdentity_;
  std::uint64_t growthBaselineLoaderGeneration_ = 0;
  std::stop_source growthBaselineLoadStop_;  // requested when the part goes: its loads answer nothing later
  int growthBaselineLoadsInFlight_ = 0;
  std::optional<GrowthBaselineAvailability> growthBaselinePreflightAvailability_;
  const Uuid growthBaselineNotificationOriginID_ = Uuid::random();
  std::optional<std::int64_t> baselineStorageBudgetBytesForTesting_;
  ViewerPartReplies<ViewerGrowthBaseline> replies_;
};

}  // namespace quorrel
