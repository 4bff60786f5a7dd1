#pragma once

#include <cstdint>
#include <optional>

namespace quorrel {

// The device a scan root lives on, if known. Identities on it are keyed by inode alone.
struct FilesystemIdentityDomain {
  std::optional<std::uint64_t> primaryDevice;

  friend bool operator==(const FilesystemIdentityDomain&, const FilesystemIdentityDomain&) = default;
};

}  // namespace quorrel
