#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/FileError.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// One item of a folder with what the file system says about it, read without following a
// symbolic link; absent when that could not be read (the item vanished, or it is unreadable).
struct DirectoryListingEntry {
  std::string name;
  std::optional<FileStat> stat;
};

// Whether a listed name is "." or "..", which no listing hands out.
inline bool isDotOrDotDot(const char* name) noexcept {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Every item of the folder at `path` (hidden ones included, "." and ".." not), in the order the
// file system hands them out, each described relative to the open folder. Fails only when the
// folder cannot be opened or read; one odd item never fails the listing.
std::expected<std::vector<DirectoryListingEntry>, FileError> listDirectory(const std::string& path);

// The names in the open folder `folderFd` ("." and ".." left out), read in one pass through a
// duplicate of the descriptor, so that the caller's own descriptor keeps its place and a caller
// that then changes the folder does not disturb the listing. Fails with errno's value.
std::expected<std::vector<std::string>, int> namesInOpenDirectory(int folderFd);

}  // namespace quorrel
