#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <chrono>
#include <expected>
#include <limits>
#include <optional>
#include <string>

#include "platform/fs/FileError.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

enum class FollowLinks { no, yes };

// What the file system says about one item (statx). Times beyond what a Timestamp can hold
// (before 1677 or after 2262) are clamped to its limits.
struct FileStat {
  std::uint64_t size = 0;            // logical bytes
  std::uint64_t allocatedBytes = 0;  // blocks on disk × 512, saturated (bytesInBlocks)
  Timestamp modificationTime{};
  Timestamp accessTime{};
  std::optional<Timestamp> birthTime;  // only where the file system records it
  std::uint64_t device = 0;            // st_dev of the file system holding the item
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // type and permission bits
  std::uint64_t linkCount = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;

  bool isDirectory() const noexcept { return S_ISDIR(mode); }
  bool isRegularFile() const noexcept { return S_ISREG(mode); }
  bool isSymbolicLink() const noexcept { return S_ISLNK(mode); }

  // From a record that lstat or fstatat handed out; such records carry no birth time.
  static FileStat fromStat(const struct stat& statBuffer) noexcept;

  // A time as a stat record gives it, clamped to what a Timestamp can hold.
  static Timestamp timestampFrom(std::int64_t wholeSeconds, std::int64_t subsecondNanoseconds) noexcept {
    constexpr std::int64_t kLimitSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
    if (wholeSeconds > kLimitSeconds) {
      return Timestamp::max();
    }
    if (wholeSeconds < -kLimitSeconds) {
      return Timestamp::min();
    }
    return Timestamp(std::chrono::nanoseconds(wholeSeconds * 1'000'000'000 + subsecondNanoseconds));
  }

  friend bool operator==(const FileStat&, const FileStat&) = default;
};

// `blocks` 512-byte blocks in bytes, or UINT64_MAX when that does not fit: a file system (a FUSE or
// network server) may report any count. A count read from a signed st_blocks is the kernel's
// unsigned one: cast it back, so a "negative" count is a huge one.
constexpr std::uint64_t bytesInBlocks(std::uint64_t blocks) noexcept {
  std::uint64_t bytes = 0;
  return __builtin_mul_overflow(blocks, std::uint64_t{512}, &bytes) ? UINT64_MAX : bytes;
}

// Describes the item at `path`; with FollowLinks::no a symbolic link describes itself.
std::expected<FileStat, FileError> statPath(const std::string& path, FollowLinks follow = FollowLinks::no);

// Describes the entry `name` of the open directory `directoryFd` without following a symbolic
// link and without resolving any path above that directory again. Errors carry `name` as path.
std::expected<FileStat, FileError> statAt(int directoryFd, const char* name);

}  // namespace quorrel
