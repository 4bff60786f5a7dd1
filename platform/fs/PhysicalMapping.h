#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where one byte of a file lies on its device, and how many bytes from there on lie next to it:
// the answer of the file system's extent map (ioctl FS_IOC_FIEMAP, without forcing dirty data to
// be written first). On Btrfs the offset is in the file system's own address space rather than on
// one disk; offsets of one file system still compare, which is what sharing of blocks needs.
struct PhysicalMapping {
  std::int64_t deviceOffset = 0;     // of the byte asked for
  std::int64_t contiguousBytes = 0;  // from that byte to the end of its extent; at least 1

  friend bool operator==(const PhysicalMapping&, const PhysicalMapping&) = default;
};

enum class PhysicalMappingErrorCode {
  unsupported,       // the file system keeps no extent map it will report (tmpfs, NFS, most FUSE)
  placementUnknown,  // the extent exists but has no exact place yet or is not addressable alone
  notMapped,         // no extent covers the byte (a hole, or past the end)
  systemError,       // the query failed for another reason
};

template <>
struct RawValueNames<PhysicalMappingErrorCode> {
  static constexpr std::array<std::string_view, 4> names{"unsupported", "placement_unknown", "not_mapped",
                                                         "system_error"};
};

struct PhysicalMappingError {
  PhysicalMappingErrorCode code = PhysicalMappingErrorCode::systemError;
  int errorNumber = 0;            // of the failed call; 0 when the call answered
  std::uint32_t extentFlags = 0;  // FIEMAP_EXTENT_* of the extent, for placementUnknown

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const PhysicalMappingError&, const PhysicalMappingError&) = default;
};

// The placement of the byte at `position` of the open file `descriptor`, asking about the
// `length` bytes from there (at least 1). An extent whose place is unknown, still delayed,
// encoded, encrypted, not block-aligned, inline or a shared tail is placementUnknown: its offset
// would not be an exact device position. EINTR is retried.
std::expected<PhysicalMapping, PhysicalMappingError> physicalMapping(int descriptor, std::int64_t position,
                                                                     std::int64_t length);

}  // namespace quorrel
