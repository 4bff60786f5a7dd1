#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Replaces the file at `path` with `bytes` so that the path holds either its former content or
// all of the new one, never a mixture, also across a crash: the bytes go to a new temporary file
// beside the target (same folder, so the same file system), are flushed to disk, and the
// temporary is renamed over the target. On any failure the temporary is removed and the target is
// left as it was. A new file gets the usual permissions (0666 less the process's umask).
std::expected<void, FileError> writeFileAtomically(const std::string& path, std::string_view bytes);

// writeFileAtomically in steps, for a writer that checks its bytes while the disk takes them
// and replaces the target only once both succeeded: the temporary file is created, written and
// flushed to disk, then commit renames it over the target. Dropped without a commit, the
// temporary is removed and the target never changed. Move-only.
class StagedFileReplacement {
 public:
  // A new, empty temporary file beside `path`.
  static std::expected<StagedFileReplacement, FileError> create(const std::string& path);
  // create, append and flush at once.
  static std::expected<StagedFileReplacement, FileError> stage(const std::string& path, std::string_view bytes);

  StagedFileReplacement(StagedFileReplacement&& other) noexcept;
  StagedFileReplacement& operator=(StagedFileReplacement&& other) noexcept;
  StagedFileReplacement(const StagedFileReplacement&) = delete;
  StagedFileReplacement& operator=(const StagedFileReplacement&) = delete;
  ~StagedFileReplacement();

  // Adds `bytes` at the end of the temporary; until flush.
  std::expected<void, FileError> append(std::string_view bytes);
  // Flushes what was appended to disk and closes the temporary; once, before commit.
  std::expected<void, FileError> flush();
  // Renames the flushed temporary over the target and makes the rename durable; on failure the
  // temporary is removed. Once only: the replacement holds nothing afterwards.
  std::expected<void, FileError> commit();

 private:
  StagedFileReplacement(std::string path, std::string temporaryPath, FileDescriptor descriptor)
      : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), descriptor_(std::move(descriptor)) {}
  void discard() noexcept;

  std::string path_;
  std::string temporaryPath_;  // empty once committed or discarded
  FileDescriptor descriptor_;  // open until flushed
};

}  // namespace quorrel
