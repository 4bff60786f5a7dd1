#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/FileError.h"

namespace quorrel {

// One line of /proc/self/mountinfo: a file system mounted somewhere in this process's view.
struct MountInfo {
  std::uint64_t mountID = 0;
  std::uint64_t device = 0;    // st_dev of items on this mount (makedev of major:minor)
  std::string root;            // the directory of the file system that is mounted (not "/" for bind mounts)
  std::string mountPoint;      // where it is mounted
  std::string fileSystemType;  // "ext4", "tmpfs", "fuse.sshfs", ...
  std::string source;          // "/dev/sda1", "tmpfs", "server:/export", ...
  bool isReadOnly = false;     // "ro" in the mount's own options or in the file system's
  std::string upperDirectory = {};  // an overlay's upper layer ("upperdir=" of its options); else empty

  friend bool operator==(const MountInfo&, const MountInfo&) = default;
};

// The mounts described by the text of a mountinfo file, in its order (a later mount at the same
// point covers an earlier one). Octal escapes ("\040") are decoded; malformed lines are skipped.
std::vector<MountInfo> parseMountInfo(std::string_view text);

// A field of a mount table (mountinfo, fstab) with its octal escapes decoded: the kernel and
// fstab write space, tab, newline and backslash in names as "\ooo".
std::string unescapeMountTableField(std::string_view field);

// True when the comma-separated option list ("rw,relatime") holds exactly `option`.
bool hasMountOption(std::string_view options, std::string_view option);

// The mounts of this process's view now, from /proc/self/mountinfo.
std::expected<std::vector<MountInfo>, FileError> readMountInfo();

// The mount that holds the item at `path` (a final symbolic link is not followed, so a link
// belongs to the mount it lies on). Compare `mountPoint` with the real path of a directory to
// learn whether the directory is the root of its mount.
std::expected<MountInfo, FileError> mountContaining(const std::string& path);

}  // namespace quorrel
