// Naming, writing and listing of BaselineStore.
#include "Quorrel/savedscans/BaselineStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <limits>
#include <utility>

#include "platform/crypto/Sha256.h"
#include "platform/format/DecimalInteger.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/DirectoryListing.h"
#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/WholeFileRead.h"
#include "platform/paths/ProductDirectory.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A 64-bit count has at most 19 digits, so zero padding to 21 gives all stamps one length, and
// comparing names as text compares the times.
constexpr std::size_t kStampLength = 21;
// Matches the three-digit padding in uniqueBaselineURL; it is a minimum only, because collision
// 1000 is written with four digits.
constexpr std::size_t kMinimumCollisionDigits = 3;
// Ends in ".tmp", so isBaselineFileName refuses a temporary and an unfinished write is not listed
// as a starting scan.
constexpr std::string_view kTemporarySuffix = ".qrbase.tmp";
// Writers racing for one name: each loss (another writer's move) tries the next free name.
constexpr int kMoveAttempts = 64;
// The store holds the names of everything the user scanned: keep it to the user.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Made absolute first, so a relative and an absolute spelling of one folder lead to the same
// location key.
std::string standardizedRoot(std::string_view path) { return standardizePath(absolutePath(path)); }

// The pieces of `text` between the separators, empty ones kept ("a__b" gives "a", "", "b").
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == text.npos ? text.npos : end - start));
    // The last piece is stored before this test, so text without a separator gives one piece and
    // empty text gives one empty piece. isBaselineFileName relies on that for names without a
    // collision number.
    if (end == text.npos) {
      return pieces;
    }
    start = end + 1;
  }
}

// Characters, not bytes: the writer writes ASCII digits, but any script's numbers are read.
std::size_t characterCount(std::string_view utf8) {
  // In UTF-8 the bytes after a character's first have the form 10xxxxxx; counting the others
  // counts characters. The Arabic digit three, D9 A3, counts once: D9 masks to C0, A3 to 80.
  return static_cast<std::size_t>(
      std::ranges::count_if(utf8, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

bool isNumberOfLength(std::string_view piece, std::size_t minimum, std::size_t maximum) {
  if (!consistsOfNumbers(piece)) {
    return false;
  }
  // An empty piece has length 0 and fails here, since the callers ask for at least 3 characters.
  const std::size_t length = characterCount(piece);
  return length >= minimum && length <= maximum;
}

bool isStamp(std::string_view piece) { return isNumberOfLength(piece, kStampLength, kStampLength); }

// The stamp of a baseline file name, as a signed microsecond count; nothing for a name that is
// not a baseline's, or whose stamp does not fit (non-ASCII digits, beyond 64 bits).
std::optional<std::int64_t> stampMicroseconds(std::string_view name) {
  if (!BaselineStore::isBaselineFileName(name)) {
    return std::nullopt;
  }
  // Cuts bytes, not characters, which fits the stamp only when its digits are ASCII. A collision
  // number is left out, so "<stamp>_001.qrbase" has the same time as "<stamp>.qrbase".
  return parseSignedDecimal(name.substr(0, kStampLength));
}

// File names can carry counts that a nanosecond Timestamp cannot hold: 10^16 microseconds would be
// 10^19 nanoseconds, above the 64-bit maximum of about 9.22 * 10^18. Such a stamp is clamped to
// the nearest end, so it still sorts as very old or very new.
Timestamp timestampOfMicroseconds(std::int64_t microseconds) {
  std::int64_t nanoseconds = 0;
  if (__builtin_mul_overflow(microseconds, std::int64_t{1000}, &nanoseconds)) {
    nanoseconds = microseconds < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return Timestamp(std::chrono::nanoseconds(nanoseconds));
}

// Must accept exactly the shape that write gives its temporary, ".<stamp>.<UUID>.qrbase.tmp"; if
// the two drift apart, leftovers of a crash are no longer found by temporaryEntries.
bool isTemporaryFileName(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  name.remove_prefix(1);
  // The suffix starts with a dot itself, so the bare name ".qrbase.tmp" passes both tests above.
  // Without its first dot it has 10 characters against the suffix's 11, and remove_suffix would
  // run past the start.
  if (name.size() < kTemporarySuffix.size()) {
    return false;
  }
  name.remove_suffix(kTemporarySuffix.size());
  // What remains is "<stamp>.<UUID>". The text form of a UUID has no dots, so a proper name splits
  // into exactly two pieces.
  const auto pieces = splitKeepingEmpty(name, '.');
  return pieces.size() == 2 && isStamp(pieces[0]) && Uuid::fromText(pieces[1]).has_value();
}

// A missing folder lists as empty; every other failure is the caller's.
std::expected<std::vector<DirectoryListingEntry>, FileError> listIfPresent(const std::string& folder) {
  auto entries = listDirectory(folder);
  if (!entries && entries.error().kind() == FileErrorCode::notFound) {
    return std::vector<DirectoryListingEntry>{};
  }
  return entries;
}

// The stat data may be absent for an item that could not be inspected; such an item is skipped
// here. Callers that read item.stat afterwards depend on this test having passed.
bool isRegularFile(const DirectoryListingEntry& entry) { return entry.stat && entry.stat->isRegularFile(); }

// Creates, fills and syncs a file that must not exist yet. On failure a partly written file can
// stay behind; removing it is the caller's part.
std::expected<void, FileError> writeNewFile(const std::string& path, std::string_view bytes) {
  // O_EXCL makes the call fail if anything, even a link, already has the name, so no existing file
  // is opened or cut short.
  const FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (!file.isOpen()) {
    return std::unexpected(FileError::fromErrno(errno, "create", path));
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return std::unexpected(FileError::fromErrno(errno, "write", path));
    }
    // write may take fewer bytes than offered; the view moves on by the count taken, and the loop
    // goes on with the rest. Empty input skips the loop and makes an empty file.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // Synced before the caller moves the file to its final name, so that name does not appear for
  // data the system has not yet been asked to put on disk.
  if (::fsync(file.get()) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "write", path));
  }
  return {};
}

}  // namespace

BaselineStore::BaselineStore(std::string baseDirectory) : baseDirectory_(std::move(baseDirectory)) {}

std::optional<BaselineStore> BaselineStore::standard() {
  auto support = productDirectory(ProductDirectory::support);
  if (!support) {
    return std::nullopt;
  }
  return BaselineStore(appendPathComponent(*support, "baselines"));
}

BaselineStore::StorageUsage BaselineStore::StorageUsage::of(std::span<const BaselineStorageEntry> entries) {
  StorageUsage usage{static_cast<std::int64_t>(entries.size()), 0};
  for (const BaselineStorageEntry& entry : entries) {
    // On overflow the sum is pinned to the maximum. Any later file with a size above zero
    // overflows again and is pinned again, so the total cannot wrap to a negative number.
    if (__builtin_add_overflow(usage.totalBytes, entry.fileSize, &usage.totalBytes)) {
      usage.totalBytes = std::numeric_limits<std::int64_t>::max();
    }
  }
  return usage;
}

std::string BaselineStore::locationKey(std::string_view rootPath, std::optional<std::string_view> volumeUUID,
                                       std::optional<std::string_view> volumeRootPath) {
  const std::string root = standardizedRoot(rootPath);
  // An empty UUID is treated like a missing one; otherwise all volumes without a usable UUID would
  // share the key prefix "uuid:".
  if (!volumeUUID || volumeUUID->empty()) {
    return "path:" + root;
  }
  // Both sides are standardized before comparing, so another spelling of the mount point still
  // counts as the whole volume. Without a volume root path the key takes the hashed form below.
  if (volumeRootPath && standardizedRoot(*volumeRootPath) == root) {
    return fmt::format("uuid:{}", *volumeUUID);
  }
  // The hash has a fixed 64 hex digits, so this key, unlike a "path:" key, does not grow with the
  // depth of the folder.
  return fmt::format("uuid:{}|root-sha256:{}", *volumeUUID, sha256Hex(root));
}

std::string BaselineStore::locationDirectoryName(std::string_view locationKey) {
  // "path:/Data/a b" becomes "path__Data_a_b", and so does "path:/Data/a_b": the name cannot be
  // turned back into a key.
  std::string name = replacingNonAlphanumerics(locationKey, "-_", '_');
  return name.empty() ? "_" : name;
}

std::string BaselineStore::fileStamp(Timestamp createdAt) {
  const std::int64_t nanoseconds = createdAt.time_since_epoch().count();
  // Also keeps a minus sign out of the name, which isStamp would refuse.
  if (nanoseconds <= 0) {
    return std::string(kStampLength, '0');
  }
  // Rounds to the nearest microsecond: 1,499 ns gives 1 and 1,500 ns gives 2. Adding 1 after the
  // division, rather than 500 before it, cannot overflow for times near the maximum.
  const std::int64_t microseconds = nanoseconds / 1000 + (nanoseconds % 1000 >= 500 ? 1 : 0);
  return fmt::format("{:021d}", microseconds);
}

std::string BaselineStore::uniqueBaselineURL(std::string_view locationDirectory, std::string_view stamp) {
  // A folder or a link (even a dangling one) of the name takes it too. A name that cannot be
  // looked at counts as free: the move will then fail on it, where counting it taken could loop.
  const auto isTaken = [](const std::string& path) { return statPath(path, FollowLinks::no).has_value(); };
  std::string candidate = appendPathComponent(locationDirectory, fmt::format("{}{}", stamp, kFileExtension));
  // The search reserves nothing: the name is free only at the moment of the look, which is why
  // write moves with renameWithoutReplacing and asks again when it loses the name.
  for (int collision = 1; isTaken(candidate); ++collision) {
    candidate = appendPathComponent(locationDirectory, fmt::format("{}_{:03d}{}", stamp, collision, kFileExtension));
  }
  return candidate;
}

bool BaselineStore::isBaselineFileName(std::string_view name) {
  if (!name.ends_with(kFileExtension)) {
    return false;
  }
  name.remove_suffix(kFileExtension.size());
  // For "<stamp>_001" this gives the stamp and "001". A stray underscore, as in "<stamp>__001",
  // gives three pieces and the name is refused, as is a collision number under three digits.
  const auto pieces = splitKeepingEmpty(name, '_');
  if (pieces.size() == 1) {
    return isStamp(pieces[0]);
  }
  return pieces.size() == 2 && isStamp(pieces[0]) &&
         isNumberOfLength(pieces[1], kMinimumCollisionDigits, std::numeric_limits<std::size_t>::max());
}

void BaselineStore::postHistoryChanged(const Uuid& origin, NotificationCenter& center) {
  center.post(Notification{std::string(kStorageChangedNotification), {}, origin.text()});
  center.post(Notification{std::string(kHistoryChangedNotification), {}, origin.text()});
}

std::string BaselineStore::locationDirectory(std::string_view locationKey) const {
  return appendPathComponent(baseDirectory_, locationDirectoryName(locationKey));
}

std::expected<std::string, FileError> BaselineStore::write(std::string_view bytes, std::string_view locationKey,
                                                           Timestamp createdAt) const {
  const std::string folder = locationDirectory(locationKey);
  if (auto created = createDirectories(folder, kFolderMode); !created) {
    return std::unexpected(created.error());
  }
  const std::string stamp = fileStamp(createdAt);
  // The temporary lies in the destination folder, so the move stays within one folder. The random
  // UUID keeps two writers with the same stamp from sharing a temporary.
  const std::string temporary =
      appendPathComponent(folder, fmt::format(".{}.{}{}", stamp, Uuid::random().text(), kTemporarySuffix));
  // Holds the outcome of the write and later that of the move, so one exit below handles both
  // failures.
  auto written = writeNewFile(temporary, bytes);
  // The free name is chosen as late as possible; a writer that takes it meanwhile (a superseded
  // save still finishing, of the same microsecond) makes the move fail rather than be replaced,
  // and this one takes the next free name.
  std::string finalURL;
  // A failed write skips the loop altogether. Inside it the condition stays true, because
  // `written` changes only just before the break.
  for (int attempt = 1; written; ++attempt) {
    finalURL = uniqueBaselineURL(folder, stamp);
    auto moved = renameWithoutReplacing(temporary, finalURL);
    // Only a name taken meanwhile is worth another try; other errors end the loop at once, and on
    // attempt 64 even a taken name is passed on as the error.
    if (moved || moved.error().kind() != FileErrorCode::exists || attempt == kMoveAttempts) {
      written = std::move(moved);
      break;
    }
  }
  // The result of the unlink is ignored, so the caller sees the first error; if the temporary was
  // never created there is simply nothing to remove.
  if (!written) {
    ::unlink(temporary.c_str());
    return std::unexpected(written.error());
  }
  return finalURL;
}

std::expected<std::vector<std::string>, FileError> BaselineStore::baselineFileURLs(std::string_view locationKey) const {
  const std::string folder = locationDirectory(locationKey);
  auto entries = listIfPresent(folder);
  if (!entries) {
    return std::unexpected(entries.error());
  }
  std::vector<std::string> names;
  for (const DirectoryListingEntry& entry : *entries) {
    if (isBaselineFileName(entry.name) && isRegularFile(entry)) {
      names.push_back(entry.name);
    }
  }
  // With stamps of equal length, text order is time order. For one stamp the plain name comes
  // before "_001", because "." sorts before "_".
  std::ranges::sort(names);
  std::vector<std::string> urls;
  urls.reserve(names.size());
  for (const std::string& name : names) {
    urls.push_back(appendPathComponent(folder, name));
  }
  return urls;
}

std::expected<std::vector<std::string>, FileError> BaselineStore::locationDirectories() const {
  auto entries = listIfPresent(baseDirectory_);
  if (!entries) {
    return std::unexpected(entries.error());
  }
  std::vector<std::string> folders;
  for (const DirectoryListingEntry& entry : *entries) {
    // Stray files beside the location folders are passed over, as are entries without stat data.
    if (entry.stat && entry.stat->isDirectory()) {
      folders.push_back(appendPathComponent(baseDirectory_, entry.name));
    }
  }
  return folders;
}

std::expected<void, FileError> BaselineStore::forEachLocationItem(
    const std::function<void(const std::string& folder, const DirectoryListingEntry& item)>& visit) const {
  auto folders = locationDirectories();
  if (!folders) {
    return std::unexpected(folders.error());
  }
  for (const std::string& folder : *folders) {
    auto items = listDirectory(folder);
    if (!items) {
      // Items of earlier folders have been visited by now; storageEntries and temporaryEntries
      // drop what they gathered and return only the error.
      return std::unexpected(items.error());
    }
    for (const DirectoryListingEntry& item : *items) {
      visit(folder, item);
    }
  }
  return {};
}

std::expected<std::vector<BaselineStorageEntry>, FileError> BaselineStore::storageEntries() const {
  std::vector<BaselineStorageEntry> stored;
  auto listed = forEachLocationItem([&](const std::string& folder, const DirectoryListingEntry& item) {
    const auto microseconds = stampMicroseconds(item.name);
    if (microseconds && isRegularFile(item)) {
      // The size is unsigned and could exceed the signed range; clamping keeps fileSize from
      // turning negative, which the sums in StorageUsage and in pruning count on.
      const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(item.stat->size, INT64_MAX));
      stored.push_back({appendPathComponent(folder, item.name), standardizePath(folder),
                        timestampOfMicroseconds(*microseconds), size});
    }
  });
  if (!listed) {
    return std::unexpected(listed.error());
  }
  return stored;
}

std::expected<std::vector<BaselineTemporaryEntry>, FileError> BaselineStore::temporaryEntries() const {
  std::vector<BaselineTemporaryEntry> temporaries;
  auto listed = forEachLocationItem([&](const std::string& folder, const DirectoryListingEntry& item) {
    if (isTemporaryFileName(item.name) && isRegularFile(item)) {
      temporaries.push_back({appendPathComponent(folder, item.name), item.stat->modificationTime});
    }
  });
  if (!listed) {
    return std::unexpected(listed.error());
  }
  return temporaries;
}

std::expected<std::vector<std::string>, FileError> BaselineStore::removeEmptyLocationDirectories() const {
  auto folders = locationDirectories();
  if (!folders) {
    return std::unexpected(folders.error());
  }
  std::vector<std::string> removed;
  for (std::string& folder : *folders) {
    // rmdir refuses a folder that holds anything, a hidden temporary included, so there is no gap
    // between checking and removing in which a new file could be lost. Folders it refuses are left
    // out of the result, not reported as errors.
    if (::rmdir(folder.c_str()) == 0) {
      removed.push_back(std::move(folder));
    }
  }
  return removed;
}

std::expected<std::string, FileError> BaselineStore::readData(const std::string& url) const {
  return readWholeFile(url);
}

}  // namespace quorrel
