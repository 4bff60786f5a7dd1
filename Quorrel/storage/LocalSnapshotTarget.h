#pragma once

#include <optional>
#include <string>

#include "core/coverage/snapshots/SnapshotVolumeRole.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The volume whose local snapshots belong to a scan path, and how far its identity is known.
struct LocalSnapshotTarget {
  std::string mountPoint;        // normalised, without a trailing slash (except "/")
  std::optional<Uuid> volumeID;  // the file system's UUID, when it has one in the standard form
  SnapshotVolumeRole volumeRole = SnapshotVolumeRole::unknown;  // as far as the mount point tells
  bool sourceVolumeIdentityVerified = false;

  // The target of `path`, read from the mount table and /dev/disk/by-uuid. Never fails: what
  // cannot be learned leaves the identity unverified. May touch the file system: off the main queue.
  static LocalSnapshotTarget resolve(const std::string& path);

  // The target from what was learned of `path`: the mount point holding it (absent when unknown)
  // and the UUID text udev gives its device (absent, or in another form such as FAT's
  // "ABCD-1234", gives no volumeID).
  static LocalSnapshotTarget fromVolume(const std::string& path, const std::optional<std::string>& mountPoint,
                                        const std::optional<std::string>& uuidText);

  friend bool operator==(const LocalSnapshotTarget&, const LocalSnapshotTarget&) = default;
};

// `path` with ".", ".." and repeated slashes resolved by its text alone and no trailing slash
// (but "/" itself): the form mount points are compared in.
std::string standardizedSnapshotPath(const std::string& path);

}  // namespace quorrel
