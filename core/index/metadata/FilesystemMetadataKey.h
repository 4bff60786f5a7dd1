#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/hash/HashCombine.h"

namespace quorrel {

// Device, inode and inode generation of an item: the key of an item whose identity is known.
struct StableFilesystemItemKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::optional<std::uint64_t> filesystemGeneration;

  friend bool operator==(const StableFilesystemItemKey&, const StableFilesystemItemKey&) = default;
};

// The key under which the metadata store files a record: the stable key where device and inode
// are known, else the path, which is valid only within the observation generation that saw it.
struct FilesystemMetadataKey {
  struct PathFallback {
    std::string path;
    std::uint64_t observationGeneration = 0;

    friend bool operator==(const PathFallback&, const PathFallback&) = default;
  };

  std::variant<StableFilesystemItemKey, PathFallback> value;

  bool isPathFallback() const noexcept { return std::holds_alternative<PathFallback>(value); }

  friend bool operator==(const FilesystemMetadataKey&, const FilesystemMetadataKey&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::StableFilesystemItemKey> {
  std::size_t operator()(const quorrel::StableFilesystemItemKey& key) const noexcept {
    std::size_t seed = 0;
    quorrel::hashFeed(seed, key.device);
    quorrel::hashFeed(seed, key.inode);
    quorrel::hashFeed(seed, key.filesystemGeneration);
    return seed;
  }
};

template <>
struct std::hash<quorrel::FilesystemMetadataKey> {
  std::size_t operator()(const quorrel::FilesystemMetadataKey& key) const noexcept {
    std::size_t seed = 0;
    quorrel::hashFeed(seed, key.value.index());
    if (const auto* stable = std::get_if<quorrel::StableFilesystemItemKey>(&key.value)) {
      quorrel::hashFeed(seed, *stable);
    } else {
      const auto& fallback = std::get<quorrel::FilesystemMetadataKey::PathFallback>(key.value);
      quorrel::hashFeed(seed, fallback.path);
      quorrel::hashFeed(seed, fallback.observationGeneration);
    }
    return seed;
  }
};
