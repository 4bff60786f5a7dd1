/*
 * Remembers a file-system item by path and by where it lies inside its file system, so that it can
 * be found again under another mount point. Creation resolves links, finds the mount holding the
 * item and splits the real path into mount point and inner path; encoding and decoding carry that
 * record through JSON. Resolution tries the stored path first and only then searches the mount
 * table by UUID, rebuilding a path from the inner one. The two functions at the end describe an
 * item without a bookmark, the identity text using the same UUID and handle helpers.
 */
#include "platform/access/PathBookmark.h"

#include <fcntl.h>

#include <array>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/format/Base64.h"
#include "platform/format/LossyUTF8.h"
#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/RealPath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

// Raised whenever the stored form changes in a way an older reader would misread.
constexpr int kBookmarkFormat = 1;

using Error = PathBookmarkError;

Error bookmarkError(Error::Code code, std::string message) { return Error{code, std::move(message)}; }

Error unreadable(const FileError& error) { return bookmarkError(Error::Code::itemUnreadable, error.message()); }

std::string shownPath(std::string_view path) { return "“" + lossyUTF8(path) + "”"; }

// The handle name_to_handle_at gives for the item at `realPath`, as its type (4 bytes,
// little-endian) followed by its bytes; nothing where the file system offers none. Asking needs
// no privilege; only opening by handle does, which we never do.
std::optional<std::string> fileHandleOf(const std::string& realPath) {
  // The handle's bytes follow the struct's header in memory, so the buffer holds both, aligned for
  // the cast below.
  alignas(file_handle) std::array<unsigned char, sizeof(file_handle) + MAX_HANDLE_SZ> buffer{};
  auto* handle = reinterpret_cast<file_handle*>(buffer.data());
  // Read and written by the call: the room available goes in, the length actually used comes out
  // and bounds the append below.
  handle->handle_bytes = MAX_HANDLE_SZ;
  int mountID = 0;
  if (name_to_handle_at(AT_FDCWD, realPath.c_str(), handle, &mountID, AT_SYMLINK_FOLLOW) != 0) {
    return std::nullopt;
  }
  const auto type = static_cast<std::uint32_t>(handle->handle_type);
  std::string bytes;
  // Shifting fixes the byte order whatever the host's: type 1 becomes 01 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((type >> shift) & 0xFF));
  }
  bytes.append(reinterpret_cast<const char*>(handle->f_handle), handle->handle_bytes);
  return bytes;
}

std::optional<std::string> liveUUID(const MountInfo& mount, const BlockDeviceNames& names) {
  const std::optional<dev_t> device = blockDeviceOf(mount);
  return device ? names.uuid(*device) : std::nullopt;
}

// `fileSystemPath` seen through a mount of its file system whose mounted directory is
// `mount.root`; nothing when the mount shows another part of the file system.
std::optional<std::string> pathThroughMount(const std::string& fileSystemPath, const MountInfo& mount) {
  // A bind mount or subvolume may show only part of the file system: with root "/data", the item
  // "/music/a" cannot be reached through it.
  if (!isPathInside(fileSystemPath, mount.root)) {
    return std::nullopt;
  }
  // For root "/data" mounted at "/mnt/usb", "/data/photos" leaves "/photos" and becomes
  // "/mnt/usb/photos". A root of "/" is not cut off, as that would take the path's own leading
  // slash.
  const std::string_view below =
      mount.root == "/" ? std::string_view(fileSystemPath) : std::string_view(fileSystemPath).substr(mount.root.size());
  return standardizePath(appendPathComponent(mount.mountPoint, below));
}

}  // namespace

std::string_view PathBookmarkError::rawCode() const noexcept {
  switch (code) {
    case Code::malformed: return "malformed_bookmark";
    case Code::itemUnreadable: return "item_unreadable";
    case Code::itemMissing: return "item_missing";
    case Code::volumeUnavailable: return "volume_unavailable";
  }
  // Reached only if the code holds a value outside the enumeration.
  return "malformed_bookmark";
}

std::expected<PathBookmark, PathBookmarkError> PathBookmark::create(const std::string& path) {
  PathBookmark bookmark;
  bookmark.path = standardizePath(path);
  // System calls stop at the first NUL, so such a path would describe a different item than the
  // one named.
  if (hasEmbeddedNul(bookmark.path)) {
    return std::unexpected(unreadable(FileError::fromErrno(EINVAL, "bookmark", bookmark.path)));
  }
  // Links are resolved for finding the mount and the inner path, while the bookmark keeps the path
  // as granted.
  const auto realPath = resolveRealPath(bookmark.path);
  if (!realPath) {
    return std::unexpected(unreadable(realPath.error()));
  }
  const auto status = statPath(*realPath, FollowLinks::yes);
  if (!status) {
    return std::unexpected(unreadable(status.error()));
  }
  const auto mount = mountContaining(*realPath);
  if (!mount) {
    return std::unexpected(unreadable(mount.error()));
  }
  // Goes the opposite way to pathThroughMount: "/mnt/usb/photos" on a mount at "/mnt/usb" leaves
  // "/photos", which is then put under the mount's root, giving "/data/photos" if that root is
  // "/data".
  const std::string_view belowMountPoint =
      mount->mountPoint == "/" ? std::string_view(*realPath) : std::string_view(*realPath).substr(mount->mountPoint.size());
  bookmark.fileSystemUUID = liveUUID(*mount, BlockDeviceNames::read());
  bookmark.mountPoint = mount->mountPoint;
  bookmark.fileSystemPath = standardizePath(appendPathComponent(mount->root, belowMountPoint));
  bookmark.inode = status->inode;
  bookmark.fileHandle = fileHandleOf(*realPath);
  return bookmark;
}

std::string PathBookmark::encode() const {
  nlohmann::json json = nlohmann::json::object();
  json["format"] = kBookmarkFormat;
  writeFileName(json, "path", path);
  setIfPresent(json, "fileSystemUUID", fileSystemUUID);
  writeFileName(json, "mountPoint", mountPoint);
  writeFileName(json, "fileSystemPath", fileSystemPath);
  json["inode"] = inode;
  if (fileHandle) {
    // The handle is raw binary, which a JSON string cannot hold as it is.
    json["fileHandle"] = base64Encode(*fileHandle);
  }
  return jsonText(json);
}

std::expected<PathBookmark, PathBookmarkError> PathBookmark::decode(std::string_view bytes) {
  const auto malformed = [] { return std::unexpected(bookmarkError(Error::Code::malformed, "The bookmark data is damaged.")); };
  const auto json = parseJson(bytes);
  if (!json) {
    return malformed();
  }
  JsonRecordReader fields(*json);
  // Checked before the other fields are read, so a record in another format is refused whole
  // instead of being half understood.
  if (fields.required<int>("format") != kBookmarkFormat) {
    return malformed();
  }
  PathBookmark bookmark;
  bookmark.path = fields.fileName("path");
  bookmark.fileSystemUUID = fields.optional<std::string>("fileSystemUUID");
  bookmark.mountPoint = fields.fileName("mountPoint");
  bookmark.fileSystemPath = fields.fileName("fileSystemPath");
  bookmark.inode = fields.required<std::uint64_t>("inode");
  const auto handleText = fields.optional<std::string>("fileHandle");
  // One check covers the fields read above. An empty path is refused too, since resolution starts
  // from it.
  if (fields.failed() || bookmark.path.empty()) {
    return malformed();
  }
  // A missing handle is valid, as some file systems offer none; one that is present but does not
  // decode condemns the whole record.
  if (handleText) {
    bookmark.fileHandle = base64Decode(*handleText);
    if (!bookmark.fileHandle) {
      return malformed();
    }
  }
  return bookmark;
}

std::expected<PathBookmarkResolution, PathBookmarkError> PathBookmark::resolve(const std::vector<MountInfo>& mounts,
                                                                               const MountUUIDLookup& uuidOf) const {
  // Whatever now exists at the stored path wins at once; neither inode nor handle is compared.
  const auto status = statPath(path, FollowLinks::yes);
  if (status) {
    return PathBookmarkResolution{path, false};
  }
  const FileErrorCode kind = status.error().kind();
  // Other errors, such as a denied permission, do not show that the item is gone, so they are
  // reported instead of starting a search elsewhere.
  if (kind != FileErrorCode::notFound && kind != FileErrorCode::notADirectory) {
    return std::unexpected(unreadable(status.error()));
  }
  const auto missing = [&] {
    return std::unexpected(bookmarkError(Error::Code::itemMissing, shownPath(path) + " no longer exists."));
  };
  const auto unmounted = [&] {
    return std::unexpected(
        bookmarkError(Error::Code::volumeUnavailable, "The volume that held " + shownPath(path) + " is not mounted."));
  };

  // Without a UUID no other mount can be recognised as the same file system, so all that is left
  // is to choose between the two errors.
  if (!fileSystemUUID) {
    for (const MountInfo& mount : mounts) {
      if (mount.mountPoint == mountPoint) {
        return missing();
      }
    }
    return unmounted();
  }
  bool isMounted = false;
  std::optional<std::string> rebased;
  // Later lines of the mount table cover earlier ones at the same point: look at them first.
  for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount) {
    // The stored UUID is present here, so a mount for which the lookup finds none never matches.
    if (uuidOf(*mount) != fileSystemUUID) {
      continue;
    }
    isMounted = true;
    const auto candidate = pathThroughMount(fileSystemPath, *mount);
    // A candidate equal to the stored path was already found missing above.
    if (!candidate || *candidate == path) {
      continue;
    }
    const auto candidateStatus = statPath(*candidate, FollowLinks::yes);
    if (!candidateStatus) {
      continue;
    }
    // A matching inode ends the search. If the bookmark has inode 42 and the first candidate has
    // 7, that one is only kept in reserve, and a later candidate with 42 is returned instead.
    if (candidateStatus->inode == inode) {
      return PathBookmarkResolution{*candidate, true};
    }
    // Only the first reachable candidate is kept, so among those with other inodes the latest
    // mount wins.
    if (!rebased) {
      rebased = *candidate;
    }
  }
  if (rebased) {
    return PathBookmarkResolution{*rebased, true};
  }
  // The UUID may have matched although no mount yielded the item; that means a missing item, not a
  // missing volume.
  return isMounted ? missing() : unmounted();
}

std::expected<PathBookmarkResolution, PathBookmarkError> PathBookmark::resolve() const {
  auto mounts = readMountInfo();
  if (!mounts) {
    return std::unexpected(unreadable(mounts.error()));
  }
  // Read once and shared by the lookups for all mounts; the lambda's reference to it is used only
  // during this call.
  const BlockDeviceNames names = BlockDeviceNames::read();
  return resolve(*mounts, [&names](const MountInfo& mount) { return liveUUID(mount, names); });
}

std::optional<std::string> pathResourceIdentity(const std::string& path) {
  // Resolving first gives one item the same identity through any symbolic link that leads to it.
  const auto realPath = resolveRealPath(path);
  if (!realPath) {
    return std::nullopt;
  }
  const auto status = statPath(*realPath, FollowLinks::yes);
  const auto mount = mountContaining(*realPath);
  if (!status || !mount) {
    return std::nullopt;
  }
  // Stays empty without a UUID, so the text then starts at "file:" with no separator. With UUID U,
  // no handle and inode 42 it reads "volume:U|file:number:Q:42".
  std::string identity;
  if (const auto uuid = liveUUID(*mount, BlockDeviceNames::read())) {
    identity = "volume:" + *uuid + "|";
  }
  if (const auto handle = fileHandleOf(*realPath)) {
    return identity + "file:data:" + base64Encode(*handle);
  }
  // "Q": the short code of an unsigned 64-bit number, as the inode is one.
  return identity + "file:number:Q:" + std::to_string(status->inode);
}

std::optional<std::string> pathDisplayName(const std::string& path) {
  // Only existence matters here; the name comes from the path itself, and an empty one counts as
  // none.
  if (!statPath(path, FollowLinks::yes)) {
    return std::nullopt;
  }
  const std::string standardized = standardizePath(path);
  const std::string_view name = lastPathComponent(standardized);
  return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

}  // namespace quorrel
