#pragma once

#include <sys/types.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/FileError.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The user's Trash as the desktop's file managers share it: a "files" folder holding the trashed
// items and an "info" folder holding one "<name>.trashinfo" per item, which records where the
// item came from and when. Items on the home file system go to "<data home>/Trash"; items on
// another file system go to "<mount>/.Trash/<uid>" when "<mount>/.Trash" is a real, sticky folder,
// else to "<mount>/.Trash-<uid>". An item is only ever renamed into a Trash on its own file
// system, never copied.
class FreedesktopTrash {
 public:
  // The top directory (mount point) of the file system holding `path`; none when unknown.
  using TopDirectoryOf = std::function<std::optional<std::string>(const std::string& path)>;

  // `dataHome` is the XDG data base ($XDG_DATA_HOME, or ~/.local/share). `topDirectoryOf` is the
  // mount table's answer unless a test gives a folder in its place.
  explicit FreedesktopTrash(std::string dataHome, uid_t uid, TopDirectoryOf topDirectoryOf = mountPointOf);
  // The current user's, from the environment; none when the home folder is unknown.
  static std::optional<FreedesktopTrash> forCurrentUser();

  // Moves the item at `path` (not following a final link) into the Trash of its file system,
  // recording `recordedPath` as its original location; the info file is written first and
  // exclusively, and removed again when the move fails. Returns the item's path in "files".
  // `crossDevice` when no Trash on the item's file system can be used. Errors carry `recordedPath`.
  std::expected<std::string, FileError> moveToTrash(const std::string& path, const std::string& recordedPath) const;

  // Removes the info file that belongs to an item in a Trash's "files" folder (after the item
  // left the Trash); silent when there is none.
  static void forgetTrashedItem(const std::string& trashedPath);

  // The contents of an info file: the path percent-encoded, the date in local time.
  static std::string trashInfoText(std::string_view recordedPath, Timestamp deletedAt);

  static std::optional<std::string> mountPointOf(const std::string& path);

 private:
  std::optional<std::string> trashFolderFor(const std::string& path, std::uint64_t device) const;

  std::string dataHome_;
  uid_t uid_;
  TopDirectoryOf topDirectoryOf_;
};

}  // namespace quorrel
