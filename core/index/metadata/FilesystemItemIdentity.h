#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/index/metadata/FilesystemMetadataKey.h"
#include "core/index/metadata/FilesystemRootIdentity.h"

namespace quorrel {

// Who one item under a scan root is: its device and inode (and inode generation) when known,
// else its path together with the generation of the scan that saw it. Device and inode are both
// present (a stable identity) or both absent.
struct FilesystemItemIdentity {
  SharedRootIdentity sharedRootIdentity;  // never null
  std::optional<std::uint64_t> device;
  std::optional<std::uint64_t> inode;
  std::optional<std::uint64_t> filesystemGeneration;
  std::optional<std::string> fallbackPath;  // only when device and inode are unknown
  std::uint64_t observationGeneration = 0;

  bool isStable() const noexcept { return device.has_value() && inode.has_value(); }

  // Stable key for a stable identity, else the path (empty when absent) with the generation.
  FilesystemMetadataKey metadataKey() const;

  // Same root text; then two stable identities compare device, inode and generation only, two
  // path identities compare path and observation generation, and a mix never matches.
  friend bool operator==(const FilesystemItemIdentity& left, const FilesystemItemIdentity& right) noexcept;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::FilesystemItemIdentity> {
  std::size_t operator()(const quorrel::FilesystemItemIdentity& identity) const noexcept;
};
