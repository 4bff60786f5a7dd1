#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/MountInfo.h"

namespace quorrel {

// Why a path bookmark could not be made or followed, with a stable snake_case code.
struct PathBookmarkError {
  enum class Code {
    malformed,          // the bytes are not a bookmark of ours
    itemUnreadable,     // the item could not be described (missing when made, no permission, I/O)
    itemMissing,        // the item's file system is mounted but the item is gone from it
    volumeUnavailable,  // the item's file system is not mounted anywhere
  };

  Code code;
  std::string message;  // a sentence for people; paths in their lossy form

  std::string_view rawCode() const noexcept;
  friend bool operator==(const PathBookmarkError&, const PathBookmarkError&) = default;
};

// Where a bookmark leads now. Stale when its file system is mounted elsewhere than when it was
// made and the path was rebased: the bookmark should then be made afresh from `path`.
struct PathBookmarkResolution {
  std::string path;
  bool isStale = false;
  friend bool operator==(const PathBookmarkResolution&, const PathBookmarkResolution&) = default;
};

// The file system's UUID of a mount, or nothing (a tmpfs, a network share).
using MountUUIDLookup = std::function<std::optional<std::string>(const MountInfo&)>;

// Linux has no security-scoped bookmarks: a granted folder is remembered by its path, and by
// enough about its file system to find it again when that file system comes back at another
// mount point (a USB disk mounted under another name). Nothing here grants or checks access.
struct PathBookmark {
  std::string path;                           // the granted path, standardised
  std::optional<std::string> fileSystemUUID;  // the UUID of the file system holding it
  std::string mountPoint;                     // where that file system was mounted
  std::string fileSystemPath;                 // the item's real path inside its file system
  std::uint64_t inode = 0;
  // name_to_handle_at's handle (its type, 4 bytes little-endian, then its bytes); absent where
  // the file system gives none. Kept so that the bytes name the very item granted.
  std::optional<std::string> fileHandle;

  // Describes the existing item at `path` (a final symbolic link is followed).
  static std::expected<PathBookmark, PathBookmarkError> create(const std::string& path);

  // The opaque bytes stored for the grant, and back.
  std::string encode() const;
  static std::expected<PathBookmark, PathBookmarkError> decode(std::string_view bytes);

  // Follows the bookmark by its path. When the path is gone but the bookmark's file system is
  // mounted somewhere in `mounts` (found by UUID), the path is rebased onto that mount and the
  // result is stale; an item there with the bookmark's inode is preferred. Without a UUID the
  // file system counts as mounted while some mount still sits at the bookmark's mount point.
  std::expected<PathBookmarkResolution, PathBookmarkError> resolve(const std::vector<MountInfo>& mounts,
                                                                   const MountUUIDLookup& uuidOf) const;
  // The same with the mounts of this process's view and the UUIDs of their block devices.
  std::expected<PathBookmarkResolution, PathBookmarkError> resolve() const;

  friend bool operator==(const PathBookmark&, const PathBookmark&) = default;
};

// A text naming the item at `path` rather than the path: "volume:<file-system UUID>" when the
// file system has one, then "file:data:<base64 of the file handle>", or "file:number:Q:<inode>"
// where the file system gives no handle, joined by "|". Nothing when the item cannot be
// described. A folder deleted and made again at the same path gets another identity.
std::optional<std::string> pathResourceIdentity(const std::string& path);

// The name shown for the item at `path`: its last path component; nothing when the item cannot
// be described.
std::optional<std::string> pathDisplayName(const std::string& path);

}  // namespace quorrel
