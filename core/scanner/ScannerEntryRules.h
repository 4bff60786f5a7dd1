#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/index/records/NodeKind.h"
#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/FilesystemEnumerationEntry.h"
#include "core/scanner/ScanFilesystemBoundary.h"

namespace quorrel {

// What a scan decides about one entry from its path and lstat record alone: whether the
// exclusion rules reject it, its kind, where a directory stands relative to the root's file
// system, and so how the walk settles it. The fast local walk asks settlement() on its own thread,
// ahead of the producer; the producer builds records by the same rules, so both roads decide
// alike. Immutable once made, and safe to use from any thread.
class ScannerEntryRules {
 public:
  using DeviceHook = std::function<std::optional<std::uint64_t>(std::string_view path)>;

  // `rootDeviceID` is the root's device (already through the hook when one is set).
  ScannerEntryRules(std::shared_ptr<const ExclusionRules> exclusions, std::optional<std::uint64_t> rootDeviceID,
                    DeviceHook deviceHook);

  bool isExcluded(std::string_view path) const { return exclusions_->isExcluded(path); }

  // Symbolic link, directory, or file (everything else: FIFOs, sockets and devices too).
  static NodeKind kind(const struct stat& statBuffer) noexcept { return kind(statBuffer.st_mode); }
  static NodeKind kind(std::uint32_t mode) noexcept {
    switch (mode & S_IFMT) {
      case S_IFLNK: return NodeKind::symlink;
      case S_IFDIR: return NodeKind::directory;
      default: return NodeKind::file;
    }
  }

  // The entry's device (the hook's answer for `path` when a hook is set) against the root's;
  // unknown on either side gives identityUnavailable.
  ScanFilesystemBoundary boundary(std::string_view path, const struct stat& statBuffer) const {
    return boundary(path, static_cast<std::uint64_t>(statBuffer.st_dev));  // 64-bit already on Linux
  }
  ScanFilesystemBoundary boundary(std::string_view path, std::uint64_t device) const;

  // The whole decision for an entry; an excluded one is settled with everything off.
  EntrySettlement settlement(std::string_view path, const struct stat& statBuffer) const;

  // settlement() as the fast walk takes it; keeps these rules alive when it needs them.
  static EntrySettlePolicy policy(std::shared_ptr<const ScannerEntryRules> rules);

 private:
  std::shared_ptr<const ExclusionRules> exclusions_;
  std::optional<std::uint64_t> rootDeviceID_;
  DeviceHook deviceHook_;
};

}  // namespace quorrel
