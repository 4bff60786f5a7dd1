#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/fs/FileStat.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The fields of an lstat record that a scan reads, as a walk's page keeps them; the record handed
// out has the others zero. A scan's producer reads an entry's straight from the page.
struct KeptStat {
  std::uint64_t device;
  std::uint64_t inode;
  std::uint64_t linkCount;
  std::int64_t size;
  std::int64_t blocks;
  std::int64_t accessSeconds;
  std::int64_t modificationSeconds;
  std::uint32_t accessNanoseconds;
  std::uint32_t modificationNanoseconds;
  std::uint32_t mode;
  std::uint32_t userID;
  std::uint32_t groupID;

  // Inline: a walker keeps one for every entry.
  static KeptStat of(const struct stat& statBuffer) noexcept {
    return {.device = statBuffer.st_dev,
            .inode = statBuffer.st_ino,
            .linkCount = statBuffer.st_nlink,
            .size = statBuffer.st_size,
            .blocks = statBuffer.st_blocks,
            .accessSeconds = statBuffer.st_atim.tv_sec,
            .modificationSeconds = statBuffer.st_mtim.tv_sec,
            .accessNanoseconds = static_cast<std::uint32_t>(statBuffer.st_atim.tv_nsec),
            .modificationNanoseconds = static_cast<std::uint32_t>(statBuffer.st_mtim.tv_nsec),
            .mode = statBuffer.st_mode,
            .userID = statBuffer.st_uid,
            .groupID = statBuffer.st_gid};
  }
  struct stat toStat() const noexcept;
  // Writes FileStat::fromStat(toStat()) over `fileStat`, without the record between.
  void writeTo(FileStat& fileStat) const noexcept;

  // As FileStat::fromStat(toStat()) has them.
  Timestamp modificationTime() const noexcept {
    return FileStat::timestampFrom(modificationSeconds, modificationNanoseconds);
  }
  std::uint64_t allocatedBytes() const noexcept { return bytesInBlocks(static_cast<std::uint64_t>(blocks)); }
};

}  // namespace quorrel
