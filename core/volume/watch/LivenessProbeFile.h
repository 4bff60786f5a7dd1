#pragma once

#include <optional>
#include <string>
#include <variant>

namespace quorrel {

// The local write that proves a file-event stream alive: a small file created in the watched
// tree and removed at once. The folder it goes in is the root's ".TemporaryItems" (made when
// missing) or the root itself, and only ever a real directory owned by this user and writable
// by it: the file is made and removed relative to the folder's descriptor and never through a
// symbolic link, so a link planted at the folder's or the file's name cannot redirect the write.
class LivenessProbeFile {
 public:
  static constexpr std::string_view directoryName = ".TemporaryItems";
  static constexpr std::string_view content = "probe";

  struct Written {
    std::string itemPath;
    std::optional<std::string> createdDirectoryPath;  // when the probe made ".TemporaryItems"
  };
  struct NoWritableLocation {};
  struct WriteFailed {
    int error = 0;  // errno of the write or the removal
    std::optional<std::string> createdDirectoryPath;
  };
  using Result = std::variant<Written, NoWritableLocation, WriteFailed>;

  // Blocks in the file system: run it under a deadline, off any queue others wait on.
  static Result writeAndRemove(const std::string& rootPath, const std::string& itemName);
};

}  // namespace quorrel
