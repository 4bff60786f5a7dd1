#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/actions/ActionModificationTime.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// The identity of one item as the user reviewed it, seen without following a symbolic link.
// Every destructive step compares the item it is about to touch with it, so that an item that was
// replaced or changed since the review is left alone.
struct ActionTargetPrecondition {
  enum class Kind { file, directory, symbolicLink, other };

  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Linux keeps no inode generation that an ordinary stat shows, so capture leaves it absent.
  std::optional<std::uint64_t> filesystemGeneration;
  ActionModificationTime modificationTime;
  std::int64_t logicalSize = 0;
  std::uint64_t linkCount = 0;
  Kind kind = Kind::other;

  // What lstat says of `path` now; none when it cannot be read (nothing there).
  static std::optional<ActionTargetPrecondition> capture(const std::string& path);
  static ActionTargetPrecondition from(const FileStat& record);

  // The item is unchanged since review: same kind, device, inode, size, link count and
  // modification time. `record` must come from a call that did not follow links.
  bool matches(const FileStat& record) const;
  // The item is the same one, whatever happened to its contents: device, inode and kind (`other`
  // accepts any type). Used to recognise an item in quarantine before moving it back.
  bool matchesIdentity(const FileStat& record) const;

  friend bool operator==(const ActionTargetPrecondition&, const ActionTargetPrecondition&) = default;
};

template <>
struct RawValueNames<ActionTargetPrecondition::Kind> {
  static constexpr std::array<std::string_view, 4> names{"file", "directory", "symbolicLink", "other"};
};

}  // namespace quorrel
