#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/coverage/ScanRootKind.h"

namespace quorrel {

// One scan source, by which the whole app names it: a mounted volume, or a folder scanned as a
// root. Paths are absolute, without a trailing "/" (except "/" itself), and kept as bytes.
// Two records are equal, and hash alike, when their roots are: name, flags and type do not count.
struct VolumeInfo {
  std::string rootURL;                          // the root's path; the record's identity
  ScanRootKind rootKind = ScanRootKind::volume;
  std::optional<std::string> backingVolumeURL;  // the path of the volume holding the root
  std::string name;                             // display name
  bool isLocal = false;
  bool isReadOnly = false;
  bool isRemovable = false;
  bool isBrowsable = true;  // false for system and pseudo mounts, which the app does not offer
  std::string fileSystemType;  // "ext4", "nfs4", ...; empty when unknown
  std::optional<std::string> volumeUUID;

  // Without a backing volume, a volume's root is its own backing volume; a folder has none.
  static VolumeInfo make(std::string rootURL, ScanRootKind rootKind, std::optional<std::string> backingVolumeURL,
                         std::string name, bool isLocal, bool isReadOnly, bool isRemovable, bool isBrowsable,
                         std::string fileSystemType, std::optional<std::string> volumeUUID);

  // The types served from another machine (lower-case), whose changes no local watch can see.
  static const std::set<std::string, std::less<>>& networkFilesystemTypes();

  // Local, and of a type that is not served from another machine (compared lower-cased).
  bool supportsLiveUpdates() const;
  // "volume:" and the UUID, or nothing without a UUID.
  std::optional<std::string> resourceIdentity() const;

  friend bool operator==(const VolumeInfo& left, const VolumeInfo& right) { return left.rootURL == right.rootURL; }
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::VolumeInfo> {
  std::size_t operator()(const quorrel::VolumeInfo& volume) const noexcept {
    return std::hash<std::string>{}(volume.rootURL);
  }
};
