#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/fs/FileError.h"

namespace quorrel {

// Replaces the file at `path` with `bytes` so that the path holds either its former content or
// all of the new one, never a mixture, also across a crash: the bytes go to a new temporary file
// beside the target (same folder, so the same file system), are flushed to disk, and the
// temporary is renamed over the target. On any failure the temporary is removed and the target is
// left as it was. A new file gets the usual permissions (0666 less the process's umask).
std::expected<void, FileError> writeFileAtomically(const std::string& path, std::string_view bytes);

// writeFileAtomically in two steps, for a writer that checks its bytes while the disk takes them
// and replaces the target only once both succeeded: stage writes and flushes the temporary file,
// commit renames it over the target. Dropped without a commit, the temporary is removed and the
// target never changed. Move-only.
class StagedFileReplacement {
 public:
  static std::expected<StagedFileReplacement, FileError> stage(const std::string& path, std::string_view bytes);

  StagedFileReplacement(StagedFileReplacement&& other) noexcept;
  StagedFileReplacement& operator=(StagedFileReplacement&& other) noexcept;
  StagedFileReplacement(const StagedFileReplacement&) = delete;
  StagedFileReplacement& operator=(const StagedFileReplacement&) = delete;
  ~StagedFileReplacement();

  // Renames the temporary over the target and makes the rename durable; on failure the temporary
  // is removed. Once only: the replacement holds nothing afterwards.
  std::expected<void, FileError> commit();

 private:
  StagedFileReplacement(std::string path, std::string temporaryPath)
      : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)) {}
  void discard() noexcept;

  std::string path_;
  std::string temporaryPath_;  // empty once committed or discarded
};

}  // namespace quorrel
