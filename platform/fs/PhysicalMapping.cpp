/*
 * Finds where one byte of an open file lies on its device by asking the kernel for the single
 * extent that covers it. physicalMapping checks its arguments, sends one request, then judges the
 * answer in a fixed order: coverage, placement flags, arithmetic. Flags and offsets therefore
 * count only for an extent known to hold the byte. A failure carries its code, errno and extent
 * flags, from which message() builds its sentence.
 */
#include "platform/fs/PhysicalMapping.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include <fmt/format.h>

namespace quorrel {
namespace {

// One of these flags is enough to reject an extent. Others, such as FIEMAP_EXTENT_UNWRITTEN or
// FIEMAP_EXTENT_SHARED, are let through, since they leave the physical offset exact.
constexpr std::uint32_t kInexactPlacement = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED |
                                            FIEMAP_EXTENT_DATA_ENCRYPTED | FIEMAP_EXTENT_NOT_ALIGNED |
                                            FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL;

std::unexpected<PhysicalMappingError> failure(PhysicalMappingErrorCode code, int errorNumber = 0,
                                              std::uint32_t flags = 0) {
  return std::unexpected(PhysicalMappingError{code, errorNumber, flags});
}

}  // namespace

std::string PhysicalMappingError::message() const {
  switch (code) {
    case PhysicalMappingErrorCode::unsupported:
      return "This file system does not report where file data lies on its device.";
    case PhysicalMappingErrorCode::placementUnknown:
      return fmt::format("The file system cannot say exactly where this data lies on its device (extent flags {:#x}).",
                         extentFlags);
    case PhysicalMappingErrorCode::notMapped:
      return "No stored extent holds this part of the file.";
    case PhysicalMappingErrorCode::systemError:
      break;
  }
  return fmt::format("Could not read where the file's data lies: {}.", strerrordesc_np(errorNumber));
}

std::expected<PhysicalMapping, PhysicalMappingError> physicalMapping(int descriptor, std::int64_t position,
                                                                     std::int64_t length) {
  if (position < 0 || length < 1) {
    return failure(PhysicalMappingErrorCode::systemError, EINVAL);
  }
  // The request header followed by room for the one extent that covers the position.
  alignas(struct fiemap) std::array<std::byte, sizeof(struct fiemap) + sizeof(struct fiemap_extent)> storage{};
  // Placement new without an initialiser leaves the fields indeterminate even though the buffer
  // was zeroed, so each header field is set below.
  auto* request = new (storage.data())::fiemap;
  request->fm_start = static_cast<std::uint64_t>(position);
  request->fm_length = static_cast<std::uint64_t>(length);
  request->fm_flags = 0;  // no FIEMAP_FLAG_SYNC: the query never forces a write of dirty data
  request->fm_mapped_extents = 0;
  // With 0 here the kernel would only count extents and fill in none.
  request->fm_extent_count = 1;
  request->fm_reserved = 0;
  int result = -1;
  do {
    result = ioctl(descriptor, FS_IOC_FIEMAP, request);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    const int error = errno;
    const bool unsupported = error == EOPNOTSUPP || error == ENOTTY;
    return failure(unsupported ? PhysicalMappingErrorCode::unsupported : PhysicalMappingErrorCode::systemError, error);
  }

  struct fiemap_extent extent {};
  // The kernel writes the extent directly behind the header.
  std::memcpy(&extent, storage.data() + sizeof(struct fiemap), sizeof extent);
  const auto wanted = static_cast<std::uint64_t>(position);
  // The start is compared first so that the subtraction cannot wrap. For an extent at 4096 of
  // length 8192, byte 12287 is covered (8192 > 8191) and byte 12288 is not. An extent that begins
  // later in the queried range also ends here, because the position itself is in a hole.
  if (request->fm_mapped_extents < 1 || extent.fe_logical > wanted || extent.fe_length <= wanted - extent.fe_logical) {
    return failure(PhysicalMappingErrorCode::notMapped);
  }
  if ((extent.fe_flags & kInexactPlacement) != 0) {
    return failure(PhysicalMappingErrorCode::placementUnknown, 0, extent.fe_flags);
  }
  // With an extent at logical 4096, length 8192, physical 1048576, position 5000 gives 904 into
  // it, device offset 1049480 and 7288 contiguous bytes. That count may exceed the requested
  // length.
  const std::uint64_t into = wanted - extent.fe_logical;
  const std::uint64_t deviceOffset = extent.fe_physical + into;
  const std::uint64_t contiguous = extent.fe_length - into;
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The first test catches unsigned wraparound, the second an offset too large for the signed
  // result. An oversized contiguous count is merely capped.
  if (deviceOffset < extent.fe_physical || deviceOffset > kLargest) {
    return failure(PhysicalMappingErrorCode::systemError, EOVERFLOW);
  }
  return PhysicalMapping{static_cast<std::int64_t>(deviceOffset),
                         static_cast<std::int64_t>(contiguous > kLargest ? kLargest : contiguous)};
}

}  // namespace quorrel
