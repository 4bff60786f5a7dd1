#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/savedscans/BaselineStoreError.h"
#include "platform/fs/DirectoryListing.h"
#include "platform/fs/FileError.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class UserDefaults;

// One stored starting scan.
struct BaselineStorageEntry {
  std::string url;           // the file's path
  std::string locationPath;  // standardized path of its location folder: the group pruning keeps per location
  Timestamp createdAt{};     // from the file name, not from the file's contents
  std::int64_t fileSize = 0;
};

// The hidden temporary file of a write in progress, or of one a crash interrupted.
struct BaselineTemporaryEntry {
  std::string url;  // the file's path
  Timestamp modifiedAt{};
};

// Where the Growth starting scans (baseline files, whose bytes BaselineCodec makes) live on disk:
// one folder per scan location under `baseDirectory`, one file per starting scan, named after its
// creation time so that name order is creation order:
//
//   <baseDirectory>/<location folder>/<21-digit microsecond stamp>.qrbase
//   <baseDirectory>/<location folder>/<stamp>_001.qrbase     (the plain name was taken)
//   <baseDirectory>/<location folder>/.<stamp>.<UUID>.qrbase.tmp   (a write in progress)
//
// A value with no cache: every operation reads the file system afresh, so copies may be used on
// any thread at once. Operations block on the file system and pass its failures on unchanged;
// items that cannot be inspected (odd names, links, folders, unreadable entries) are skipped, so
// one odd file never fails a listing. The data folder may lie on a network volume, so a caller
// whose queue others wait on runs them through a scan I/O broker (as GrowthBaselineLoader does);
// the maintenance passes run them on their own queue.
class BaselineStore {
 public:
  // How much the stored starting scans take: a count and a byte sum that saturates instead of
  // overflowing.
  struct StorageUsage {
    std::int64_t baselineCount = 0;
    std::int64_t totalBytes = 0;

    static StorageUsage of(std::span<const BaselineStorageEntry> entries);
    friend bool operator==(const StorageUsage&, const StorageUsage&) = default;
  };

  // A scan root as the store sees it: its location key (locationKey) is made of these.
  struct RootIdentity {
    std::string canonicalRootPath;
    std::optional<std::string> volumeUUID;
    std::optional<std::string> canonicalVolumeRootPath;

    // The identity of the root at `path`: its path with links resolved, and the UUID and mount
    // point of the volume holding it (both absent when the volume cannot be learned). Nothing
    // when `shouldContinue` (asked between the steps) says to stop. Reads the scan root's volume,
    // which may hang: run it under a deadline.
    static std::optional<RootIdentity> make(std::string_view path, const std::function<bool()>& shouldContinue = {});

    std::string locationKey() const;
    friend bool operator==(const RootIdentity&, const RootIdentity&) = default;
  };

  // How many starting scans to keep: the newest `keepingNewestPerLocation` of each location, none
  // older than `maximumAge` seconds (absent: no age limit), at most `maximumFileCount` files (and
  // never more than kMaximumFileCount) and `maximumTotalBytes` bytes over all locations.
  struct RetentionPolicy {
    std::int64_t keepingNewestPerLocation = 10;
    std::int64_t maximumTotalBytes = 5'368'709'120;
    std::optional<double> maximumAge;
    std::int64_t maximumFileCount = 2048;

    // The first limit that makes no sense, in field order (age: only a negative one).
    std::expected<void, BaselineStoreError> validate() const;
    friend bool operator==(const RetentionPolicy&, const RetentionPolicy&) = default;
  };

  struct PruneResult {
    StorageUsage before;
    StorageUsage after;
    std::vector<std::string> removedURLs;  // in deletion order
    friend bool operator==(const PruneResult&, const PruneResult&) = default;
  };

  struct MaintenanceResult {
    PruneResult retention;
    std::vector<std::string> removedTemporaryURLs;  // in deletion order
    friend bool operator==(const MaintenanceResult&, const MaintenanceResult&) = default;
  };

  static constexpr std::string_view kFileExtension = ".qrbase";
  static constexpr std::int64_t kMaximumFileCount = 2048;
  // How old a temporary file is before it counts as left by a crash, not a write in progress.
  static constexpr std::chrono::seconds kStaleTemporaryAge{86'400};
  // Announced (with the origin's identifier as object, or none) when the bytes or count of stored
  // starting scans may have changed, and when starting scans were added or removed.
  static constexpr std::string_view kStorageChangedNotification = "ca.norrick.Quorrel.growthBaselineStorageChanged";
  static constexpr std::string_view kHistoryChangedNotification = "ca.norrick.Quorrel.growthBaselineHistoryChanged";

  explicit BaselineStore(std::string baseDirectory);

  // The store of this user: "baselines" in the product's support folder; nothing when that folder
  // cannot be determined (no home folder). Creates no folder.
  static std::optional<BaselineStore> standard();

  const std::string& baseDirectory() const { return baseDirectory_; }

  // Naming, without a store.
  // "uuid:<U>" for a whole volume, "uuid:<U>|root-sha256:<hex>" for a folder on it, and
  // "path:<standardized root>" when the volume has no UUID.
  static std::string locationKey(std::string_view rootPath, std::optional<std::string_view> volumeUUID,
                                 std::optional<std::string_view> volumeRootPath);
  // The key with everything but letters, marks, numbers, "-" and "_" made "_" ("_" when empty).
  // Different keys can share a folder: the loader checks the key inside the file.
  static std::string locationDirectoryName(std::string_view locationKey);
  // Whole microseconds since 1970 (before 1970: 0) in exactly 21 digits.
  static std::string fileStamp(Timestamp createdAt);
  // <stamp>.qrbase in `locationDirectory` when nothing has that name, else the first free
  // <stamp>_001.qrbase, <stamp>_002.qrbase, ...
  static std::string uniqueBaselineURL(std::string_view locationDirectory, std::string_view stamp);
  static bool isBaselineFileName(std::string_view name);
  // The limits of the Growth settings of `settings` (none: the preference session's store);
  // `keepingNewestPerLocation`, when given, replaces the retention count as it is.
  static RetentionPolicy currentRetentionPolicy(std::optional<std::int64_t> keepingNewestPerLocation = std::nullopt,
                                                const UserDefaults* settings = nullptr);
  // Announces a saved starting scan: storage changed, then history changed, both with `origin`
  // as object, on the calling thread.
  static void postHistoryChanged(const Uuid& origin, NotificationCenter& center = NotificationCenter::defaultCenter());

  // Files. Writes `bytes` as a new starting scan of the location: to a hidden temporary in the
  // location folder (created as needed), then moved to a free name without ever replacing a file;
  // the path of the new file. On failure no temporary and no partial file remain.
  std::expected<std::string, FileError> write(std::string_view bytes, std::string_view locationKey,
                                              Timestamp createdAt) const;
  // The regular starting-scan files of the location, oldest first (by name); empty when the
  // location has no folder.
  std::expected<std::vector<std::string>, FileError> baselineFileURLs(std::string_view locationKey) const;
  // Every stored starting scan of every location, unsorted.
  std::expected<std::vector<BaselineStorageEntry>, FileError> storageEntries() const;
  // Every temporary file of every location, unsorted.
  std::expected<std::vector<BaselineTemporaryEntry>, FileError> temporaryEntries() const;
  // The location folders (not links); empty when there is no base folder.
  std::expected<std::vector<std::string>, FileError> locationDirectories() const;
  // Removes the location folders that are empty; those removed.
  std::expected<std::vector<std::string>, FileError> removeEmptyLocationDirectories() const;
  // The whole file, for the loader.
  std::expected<std::string, FileError> readData(const std::string& url) const;

  // Retention and clean-up. Deletes, oldest first, what `policy` does not keep at `now`. An
  // invalid policy touches nothing; a failed deletion stops there (earlier ones stay done).
  std::expected<PruneResult, BaselineStoreError> prune(const RetentionPolicy& policy, Timestamp now) const;
  // Deletes the temporary files last modified before `cutoff`; those deleted, by path.
  std::expected<std::vector<std::string>, FileError> removeStaleTemporaryFiles(Timestamp cutoff) const;
  // Deletes every starting scan (temporary files stay); those deleted.
  std::expected<std::vector<std::string>, FileError> removeAllBaselines() const;

 private:
  std::string locationDirectory(std::string_view locationKey) const;
  // Calls `visit` with every item of every location folder; a folder that cannot be listed ends
  // the walk with its error.
  std::expected<void, FileError> forEachLocationItem(
      const std::function<void(const std::string& folder, const DirectoryListingEntry& item)>& visit) const;

  std::string baseDirectory_;
};

}  // namespace quorrel
