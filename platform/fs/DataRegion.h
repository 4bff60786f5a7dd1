#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// A run of a file's bytes that holds data, as opposed to a hole of a sparse file: [start, holeStart).
// holeStart is the file system's answer as given (it may lie past the end of the file; a caller
// that finds it before `start` has met an impossible answer).
struct DataRegion {
  std::int64_t start = 0;
  std::int64_t holeStart = 0;

  friend bool operator==(const DataRegion&, const DataRegion&) = default;
};

// The first data region at or after `offset` of the open file `descriptor` (lseek SEEK_DATA, then
// SEEK_HOLE from the data found); nothing when no data follows. A file system that cannot tell
// holes from data answers as if the whole file were data. A negative offset is EINVAL. Moves the descriptor's file
// offset; errors carry `shownPath`.
std::expected<std::optional<DataRegion>, FileError> nextDataRegion(int descriptor, std::int64_t offset,
                                                                   const std::string& shownPath);

}  // namespace quorrel
