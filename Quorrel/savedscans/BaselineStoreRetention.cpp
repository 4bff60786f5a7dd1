// Retention and clean-up of BaselineStore: what is deleted, and in which order.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/savedscans/BaselineStore.h"

namespace quorrel {
namespace {

// Ages beyond what a Timestamp spans (about 292 years) limit nothing; so does a NaN.
constexpr double kLongestMeaningfulAge = 9.0e9;

// Oldest first; equal dates by path, so the order is the same in every run.
bool isOlder(const BaselineStorageEntry& left, const BaselineStorageEntry& right) {
  return left.createdAt != right.createdAt ? left.createdAt < right.createdAt : left.url < right.url;
}

void sortOldestFirst(std::vector<BaselineStorageEntry>& entries) { std::ranges::sort(entries, isOlder); }

std::expected<void, FileError> removeFile(const std::string& path) {
  // A file that is already gone is a failure too, since unlink then reports ENOENT.
  if (::unlink(path.c_str()) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "remove", path));
  }
  return {};
}

// The files the policy does not keep: beyond each location's newest, older than the age limit,
// then the oldest over all locations while there are too many files or bytes.
std::set<std::string> filesToRemove(std::vector<BaselineStorageEntry> entries,
                                    const BaselineStore::RetentionPolicy& policy, Timestamp now) {
  // A set, because one file can break several limits and must be deleted once. Its order is by
  // path, so prune sorts again before deleting.
  std::set<std::string> removal;
  std::map<std::string, std::vector<BaselineStorageEntry>> byLocation;
  for (const BaselineStorageEntry& entry : entries) {
    byLocation[entry.locationPath].push_back(entry);
  }
  for (auto& [location, group] : byLocation) {
    sortOldestFirst(group);
    // Signed on purpose of the subtraction: 3 files with 10 to keep give -7 and the loop does not
    // run, while 12 files give 2 and the two oldest, at indexes 0 and 1, go.
    const auto excess = static_cast<std::int64_t>(group.size()) - policy.keepingNewestPerLocation;
    for (std::int64_t index = 0; index < excess; ++index) {
      removal.insert(group[static_cast<std::size_t>(index)].url);
    }
  }
  // Tested before the conversion, because 9.0e9 seconds are 9 * 10^18 nanoseconds and still fit 64
  // bits, while much larger ages would not. A NaN compares false and skips the block.
  if (policy.maximumAge && *policy.maximumAge < kLongestMeaningfulAge) {
    const Timestamp cutoff =
        now - std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*policy.maximumAge));
    for (const BaselineStorageEntry& entry : entries) {
      // A file exactly as old as the limit is kept.
      if (entry.createdAt < cutoff) {
        removal.insert(entry.url);
      }
    }
  }
  // Files already chosen leave the list first, so they do not count against the limits over all
  // locations and push out files that would fit.
  std::erase_if(entries, [&](const BaselineStorageEntry& entry) { return removal.contains(entry.url); });
  sortOldestFirst(entries);
  std::int64_t total = BaselineStore::StorageUsage::of(entries).totalBytes;
  // A policy may ask for more than kMaximumFileCount, but gets no more. validate has refused
  // values below 1, so the cast cannot turn a negative limit into a huge one.
  const auto limit = static_cast<std::size_t>(std::min(policy.maximumFileCount, BaselineStore::kMaximumFileCount));
  std::size_t first = 0;
  // Needs first < entries.size(); both loops below make sure of it. Entries before `first` are the
  // ones given up.
  const auto removeOldest = [&] {
    removal.insert(entries[first].url);
    // The sum may have been pinned to the 64-bit maximum and so be less than the sizes added up;
    // the floor of 0 keeps it from going negative.
    total = std::max<std::int64_t>(0, total - entries[first].fileSize);
    ++first;
  };
  while (entries.size() - first > limit) {
    removeOldest();
  }
  // Stops as soon as the total fits: sizes 4, 3 and 2, oldest first, with a limit of 5 lose only
  // the 4, as 9 - 4 = 5 is allowed. If the newest file alone exceeds the limit, it goes too.
  while (total > policy.maximumTotalBytes && first < entries.size()) {
    removeOldest();
  }
  return removal;
}

}  // namespace

std::expected<void, BaselineStoreError> BaselineStore::RetentionPolicy::validate() const {
  if (keepingNewestPerLocation < 1) {
    return std::unexpected(BaselineStoreError{BaselineStoreError::InvalidRetentionLimit{keepingNewestPerLocation}});
  }
  if (maximumTotalBytes < 1) {
    return std::unexpected(BaselineStoreError{BaselineStoreError::InvalidStorageBudget{maximumTotalBytes}});
  }
  // A NaN is not below 0 and passes; filesToRemove then applies no age limit.
  if (maximumAge && *maximumAge < 0) {
    return std::unexpected(BaselineStoreError{BaselineStoreError::InvalidMaximumAge{*maximumAge}});
  }
  if (maximumFileCount < 1) {
    return std::unexpected(BaselineStoreError{BaselineStoreError::InvalidGlobalFileCount{maximumFileCount}});
  }
  return {};
}

BaselineStore::RetentionPolicy BaselineStore::currentRetentionPolicy(
    std::optional<std::int64_t> keepingNewestPerLocation, const UserDefaults* settings) {
  // Kept in a local so that the session's store stays alive while `defaults` refers to it.
  const std::shared_ptr<UserDefaults> session = settings ? nullptr : PreferenceSession::defaults();
  const UserDefaults& defaults = settings ? *settings : *session;
  const std::optional<std::chrono::seconds> age = SettingsStore::baselineMaximumAge(defaults);
  return RetentionPolicy{
      .keepingNewestPerLocation = keepingNewestPerLocation.value_or(SettingsStore::baselineRetentionCount(defaults)),
      .maximumTotalBytes = SettingsStore::baselineStorageBudgetBytes(defaults),
      .maximumAge = age ? std::optional(static_cast<double>(age->count())) : std::nullopt,
      .maximumFileCount = kMaximumFileCount,
  };
}

std::expected<BaselineStore::PruneResult, BaselineStoreError> BaselineStore::prune(const RetentionPolicy& policy,
                                                                                   Timestamp now) const {
  // Must come before filesToRemove, which relies on limits of at least 1 and on an age that is not
  // negative.
  if (auto valid = policy.validate(); !valid) {
    return std::unexpected(valid.error());
  }
  auto entries = storageEntries();
  if (!entries) {
    return std::unexpected(BaselineStoreError{entries.error()});
  }
  PruneResult result{.before = StorageUsage::of(*entries), .after = {}, .removedURLs = {}};
  const std::set<std::string> removal = filesToRemove(*entries, policy, now);
  std::vector<BaselineStorageEntry> removed;
  std::vector<BaselineStorageEntry> kept;
  // The removal set is asked about the url before push_back moves the entry away.
  for (BaselineStorageEntry& entry : *entries) {
    (removal.contains(entry.url) ? removed : kept).push_back(std::move(entry));
  }
  // The listing has no order of its own. Deleting oldest first means that a failure halfway leaves
  // the newer files in place.
  sortOldestFirst(removed);
  for (const BaselineStorageEntry& entry : removed) {
    if (auto gone = removeFile(entry.url); !gone) {
      return std::unexpected(BaselineStoreError{gone.error()});
    }
    result.removedURLs.push_back(entry.url);
  }
  if (auto folders = removeEmptyLocationDirectories(); !folders) {
    return std::unexpected(BaselineStoreError{folders.error()});
  }
  // Computed from the list taken at the start, not from a new listing, so a scan saved during the
  // pass is not counted.
  result.after = StorageUsage::of(kept);
  return result;
}

std::expected<std::vector<std::string>, FileError> BaselineStore::removeStaleTemporaryFiles(Timestamp cutoff) const {
  auto entries = temporaryEntries();
  if (!entries) {
    return std::unexpected(entries.error());
  }
  std::vector<std::string> stale;
  for (const BaselineTemporaryEntry& entry : *entries) {
    // Strictly before the cutoff: a temporary modified at that very moment stays.
    if (entry.modifiedAt < cutoff) {
      stale.push_back(entry.url);
    }
  }
  std::ranges::sort(stale);
  std::vector<std::string> removed;
  for (std::string& path : stale) {
    if (auto gone = removeFile(path); !gone) {
      return std::unexpected(gone.error());
    }
    removed.push_back(std::move(path));
  }
  // A write that was cut short may have left its temporary as the only item of a new location
  // folder, which is empty now.
  if (auto folders = removeEmptyLocationDirectories(); !folders) {
    return std::unexpected(folders.error());
  }
  return removed;
}

std::expected<std::vector<std::string>, FileError> BaselineStore::removeAllBaselines() const {
  // Temporaries are not in this listing, so a save in progress keeps its file, and its folder
  // survives the clean-up below because it is not empty.
  auto entries = storageEntries();
  if (!entries) {
    return std::unexpected(entries.error());
  }
  std::vector<std::string> removed;
  for (const BaselineStorageEntry& entry : *entries) {
    if (auto gone = removeFile(entry.url); !gone) {
      return std::unexpected(gone.error());
    }
    removed.push_back(entry.url);
  }
  if (auto folders = removeEmptyLocationDirectories(); !folders) {
    return std::unexpected(folders.error());
  }
  return removed;
}

}  // namespace quorrel
