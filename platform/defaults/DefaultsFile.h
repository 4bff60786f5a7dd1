#pragma once

#include <expected>
#include <string>

#include "platform/defaults/DefaultsValue.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// The file of one defaults domain, "<directory>/<domain>.json": a JSON object of keys to tagged
// values (DefaultsValue::toJson), private to the user (0600, its folder 0700).
class DefaultsFile {
 public:
  explicit DefaultsFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // Where a damaged file is kept: the path with ".corrupt" appended.
  std::string corruptPath() const { return path_ + ".corrupt"; }

  struct Contents {
    DefaultsDictionary values;
    // The file was damaged: unparseable (values empty) or holding entries that could not be
    // read (values holds the rest). Its bytes are kept at corruptPath().
    bool wasDamaged = false;
  };

  // Reads the file; no file is an empty domain. A damaged file is set aside: an unparseable one
  // is renamed to corruptPath(), one with some unreadable entries is copied there (the readable
  // ones stay where they are until the next write). Fails only when the file exists but cannot
  // be read, or a damaged file cannot be set aside: then nothing may be written over it.
  std::expected<Contents, FileError> read() const;

  // Replaces the file in one step (a temporary beside it, flushed to disk, then renamed): a
  // crash at any moment leaves the old file or the new one, never a mix. Creates the folder.
  std::expected<void, FileError> write(const DefaultsDictionary& values) const;

  // Removes the file; a missing file is no failure.
  std::expected<void, FileError> remove() const;

 private:
  std::string path_;
};

}  // namespace quorrel
