#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/WalkProgress.h"
#include "platform/fs/DirectoryListing.h"

namespace quorrel {

// The calls the descriptor walks share: each names one component inside an open directory, so
// the kernel never walks a full path again, and never follows a symbolic link.

// Reads of some 800 names keep the calls per directory few; the kernel fills as much as fits. Each
// walker holds one such buffer through a scan, so a larger one buys nothing but memory.
inline constexpr std::size_t directoryReadBufferSize = 32 * 1024;

inline bool isSameItem(const struct stat& left, const struct stat& right) {
  return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// Opens `name` inside `directory` as the directory of identity `expected`: never through a
// symbolic link, and never another item that took the name since. A descriptor, or the errno
// (ENOENT when another item took the name).
std::expected<int, int> openDirectoryAt(int directory, const char* name, const HardlinkID& expected);

void closeDirectoryDescriptor(int& descriptor);

// The length of a directory's path that its children's paths start with: the root's trailing
// slashes are not repeated ("./tree//" gives "./tree/name", "/" gives "/name").
std::size_t childPathPrefixLength(std::string_view path);

// Opens `name` inside `directory` when it is a directory now on the same mount (never through a
// symbolic link, never mounting an automount point) and takes its status from the descriptor, so
// no other item can slip in between. A descriptor, or -1 for any failure: the caller then looks at
// the entry the slower way, which reports it.
int openDirectoryEntry(int directory, const char* name, struct stat& statBuffer);

// Appends every entry in `directory` but "." and ".." to `names`: its directory-entry type (a
// DT_ value, DT_UNKNOWN when the file system gives none) in one byte, then its name ending in a
// NUL. Reads through `buffer` (directoryReadBufferSize bytes) and notes progress as `walker` after
// every read. The errno of a failed read, else 0.
int readDirectoryNames(int directory, std::string& names, char* buffer, WalkProgress& progress,
                       std::size_t walker = 0);

}  // namespace quorrel
