#include "core/index/tree/HardlinkID.h"

namespace quorrel {

HardlinkID HardlinkID::fromStat(const struct stat& statBuffer) noexcept {
  // Linux device numbers are already 64-bit and unsigned: no widening needed.
  return HardlinkID{static_cast<std::uint64_t>(statBuffer.st_dev), static_cast<std::uint64_t>(statBuffer.st_ino)};
}

}  // namespace quorrel
