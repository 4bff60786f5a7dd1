/*
 * Expands the kept fields into a whole stat record or straight into a FileStat; the two routes
 * have to agree, so a change to one conversion needs a look at the other.
 */
#include "core/scanner/KeptStat.h"

#include <cstring>

namespace quorrel {

struct stat KeptStat::toStat() const noexcept {
  // Zero-filled first, padding included: entries' records are compared byte for byte.
  struct stat statBuffer;
  std::memset(&statBuffer, 0, sizeof statBuffer);
  statBuffer.st_dev = device;
  statBuffer.st_ino = inode;
  statBuffer.st_nlink = linkCount;
  statBuffer.st_size = size;
  statBuffer.st_blocks = blocks;
  statBuffer.st_atim.tv_sec = accessSeconds;
  statBuffer.st_atim.tv_nsec = accessNanoseconds;
  statBuffer.st_mtim.tv_sec = modificationSeconds;
  statBuffer.st_mtim.tv_nsec = modificationNanoseconds;
  statBuffer.st_mode = mode;
  statBuffer.st_uid = userID;
  statBuffer.st_gid = groupID;
  return statBuffer;
}

void KeptStat::writeTo(FileStat& fileStat) const noexcept {
  fileStat.size = static_cast<std::uint64_t>(size);
  // Blocks become bytes here, so this can differ from `size`, as it does for a sparse file.
  fileStat.allocatedBytes = bytesInBlocks(static_cast<std::uint64_t>(blocks));
  fileStat.modificationTime = FileStat::timestampFrom(modificationSeconds, modificationNanoseconds);
  fileStat.accessTime = FileStat::timestampFrom(accessSeconds, accessNanoseconds);
  // No birth time is kept, so one left in `fileStat` from earlier use is cleared.
  fileStat.birthTime.reset();
  fileStat.device = device;
  fileStat.inode = inode;
  fileStat.mode = mode;
  fileStat.linkCount = linkCount;
  fileStat.uid = userID;
  fileStat.gid = groupID;
}

}  // namespace quorrel
