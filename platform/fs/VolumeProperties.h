#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// Properties of the volume (mounted file system) that holds the item at a path. A final symbolic
// link is not followed: a link belongs to the volume it lies on, as its lstat device says.

// False for network and user-space (FUSE) file systems, whose calls may hang or be slow; true for
// every other type.
std::expected<bool, FileError> isVolumeLocal(const std::string& path);

// True only when the file system holding `path` (followed like statfs follows it) is of a type
// known to keep its data on this machine: ext2/3/4, XFS, Btrfs, F2FS, ZFS, bcachefs, FAT, exFAT,
// NTFS, tmpfs, or an overlay whose upper layer is one of these. Network, FUSE and unknown types
// are not, nor is a path whose file system cannot be read. Stricter than isVolumeLocal: for reads
// of content that must not hang or come from elsewhere.
bool isPositivelyLocalVolume(const std::string& path);

// The UUID of the block device behind the volume, as /dev/disk/by-uuid names it ("3f1c…" for
// ext4, "ABCD-1234" for FAT). Absent for volumes without one (tmpfs, overlay, proc, network) or
// when it cannot be learned.
std::optional<std::string> volumeUUID(const std::string& path);

// The fundamental block size of the file system holding the open file `descriptor` (fstatfs
// f_frsize; Linux's f_bsize is the preferred I/O size, which may differ). Errors carry `shownPath`.
std::expected<std::uint64_t, FileError> fundamentalBlockSize(int descriptor, const std::string& shownPath);

}  // namespace quorrel
