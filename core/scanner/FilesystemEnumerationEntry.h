#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/DirectoryEntry.h"

namespace quorrel {

// How the walk treats one entry: whether it is walked into, whether it counts towards its
// directory (and, with an identity, is completed later), and the identity of a directory.
struct EntrySettlement {
  bool descend = false;
  bool tracksCompletion = false;
  std::optional<HardlinkID> filesystemIdentity;

  // A directory is tracked, identified by its device and inode, and walked only when `walked`
  // (on the root's file system); any other kept entry is a tracked leaf.
  static EntrySettlement directory(bool walked, const struct stat& statBuffer) noexcept {
    return {.descend = walked, .tracksCompletion = true, .filesystemIdentity = HardlinkID::fromStat(statBuffer)};
  }
  static EntrySettlement leaf() noexcept {
    return {.descend = false, .tracksCompletion = true, .filesystemIdentity = std::nullopt};
  }

  friend bool operator==(const EntrySettlement&, const EntrySettlement&) = default;
};

// One item found by an enumerator. `path` is as the enumerator formed it, not yet mapped into
// the selected namespace of the scan root. Both metadata fields may be absent (a priority root,
// or an entry the reader could not describe): the caller then obtains the metadata itself.
struct FilesystemEnumerationEntry {
  std::string path;
  // Taken without following a final symbolic link.
  std::optional<struct stat> statBuffer;
  // The errno of a failed lstat.
  std::optional<int> statError;
  // Present when the enumerator already settled the entry on its worker (the fast enumerator,
  // through the caller's policy): the caller uses this decision instead of making its own.
  std::optional<EntrySettlement> presettled;

  friend bool operator==(const FilesystemEnumerationEntry& left, const FilesystemEnumerationEntry& right) {
    return left.path == right.path && left.presettled == right.presettled &&
           DirectoryEntryMetadata{left.statBuffer, left.statError} ==
               DirectoryEntryMetadata{right.statBuffer, right.statError};
  }
};

}  // namespace quorrel
