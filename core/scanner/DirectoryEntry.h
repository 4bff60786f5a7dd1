#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace quorrel {

// What lstat said about one directory entry: its record, or the errno of the failed call.
// Exactly one of the two is present.
struct DirectoryEntryMetadata {
  std::optional<struct stat> statBuffer;
  std::optional<std::int32_t> statError;

  friend bool operator==(const DirectoryEntryMetadata& left, const DirectoryEntryMetadata& right) {
    if (left.statError != right.statError || left.statBuffer.has_value() != right.statBuffer.has_value()) {
      return false;
    }
    // Records start zero-filled, so padding compares equal too.
    return !left.statBuffer || std::memcmp(&*left.statBuffer, &*right.statBuffer, sizeof(struct stat)) == 0;
  }
};

// One entry of a directory page: its full path (the listed directory joined with the entry's
// name, as bytes) and its metadata.
struct DirectoryEntry {
  std::string path;
  DirectoryEntryMetadata metadata;

  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

}  // namespace quorrel
