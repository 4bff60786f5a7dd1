#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/index/metadata/FilesystemRootIdentity.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// A root identity together with the numbers behind it, either read fresh from the root or read
// back out of the identity's text. Guards rescans of a remembered root: a fresh observation must
// be compatible with the remembered one.
struct FilesystemRootIdentityEvidence {
  // The numbers recovered from an identity text; fields the text does not hold stay absent.
  struct ParsedIdentity {
    std::optional<std::uint64_t> deviceID;
    std::optional<std::uint64_t> inode;
    std::optional<std::uint64_t> filesystemGeneration;
    std::optional<std::string> volumeUUIDString;

    friend bool operator==(const ParsedIdentity&, const ParsedIdentity&) = default;
  };

  SharedRootIdentity rootIdentity;  // never null
  std::optional<std::uint64_t> deviceID;
  std::optional<std::uint64_t> inode;
  std::optional<std::uint64_t> filesystemGeneration;
  std::optional<std::string> volumeUUIDString;

  // Reads any of the three text forms; unknown keys, pieces without ":" and malformed numbers are
  // ignored or leave their field absent. Never fails.
  static ParsedIdentity parse(std::string_view text);

  // The numbers from `rootStat` when given (Linux has no generation: absent), else those parsed
  // from the identity's text; the volume UUID given when non-empty, else the parsed one.
  static FilesystemRootIdentityEvidence make(SharedRootIdentity rootIdentity, const FileStat* rootStat,
                                             const std::optional<std::string>& volumeUUIDString);

  // Whether a fresh observation may be the same root as this one. Only what both sides know is
  // compared; the identity texts are not.
  bool isCompatible(const FilesystemRootIdentityEvidence& other) const noexcept;

  friend bool operator==(const FilesystemRootIdentityEvidence& left, const FilesystemRootIdentityEvidence& right) {
    return *left.rootIdentity == *right.rootIdentity && left.deviceID == right.deviceID &&
           left.inode == right.inode && left.filesystemGeneration == right.filesystemGeneration &&
           left.volumeUUIDString == right.volumeUUIDString;
  }
};

}  // namespace quorrel
