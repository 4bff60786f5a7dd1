#pragma once

#include <cstddef>
#include <expected>
#include <optional>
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

  // Bounds checked before anything is parsed, so that no file can hang, flood or exhaust the app.
  static constexpr std::size_t maximumBytes = 16 * 1024 * 1024;
  static constexpr std::size_t maximumDepth = 64;  // JSON levels of arrays and objects

  // Why a file could not be used as it stood.
  enum class Damage {
    notRegularFile,     // a FIFO, a device, a folder: not read, and never written over
    tooLarge,           // more than maximumBytes: set aside unread
    nestedTooDeeply,    // arrays and objects deeper than maximumDepth: set aside unparsed
    unparseable,        // not a JSON object: set aside
    invalidText,        // bytes that are not UTF-8: copied aside, the entries holding them dropped
    unreadableEntries,  // entries that are not tagged values: copied aside, the rest kept
  };

  struct Contents {
    DefaultsDictionary values;
    // None when the file was read as it stood. A damaged file's bytes are kept at corruptPath(),
    // except for notRegularFile, which is left where it is.
    std::optional<Damage> damage;
  };

  // Reads the file; no file is an empty domain. The open never blocks (a FIFO in the file's
  // place), a link to a regular file is followed, anything else is not read. A damaged file is
  // set aside: one that cannot be used at all is renamed to corruptPath(), one with some
  // unusable entries is copied there (the usable ones stay where they are until the next write).
  // Fails only when the file exists but cannot be read, or a damaged file cannot be set aside:
  // then nothing may be written over it.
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
