#pragma once

#include <expected>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// Moves the item at `from` to `to` only when nothing exists at `to`: the test and the move are one
// step (renameat2 with RENAME_NOREPLACE), so a racing writer of the same name makes this fail
// with `exists` instead of being replaced. On a file system without that flag a file is linked to
// the new name and unlinked from the old one, which is just as exclusive.
std::expected<void, FileError> renameWithoutReplacing(const std::string& from, const std::string& to);

// Renames `fromName` in the directory `fromDirectory` to `toName` in `toDirectory` only while
// nothing bears the destination name (renameat2 with RENAME_NOREPLACE). For items of the user's
// that may be folders, which cannot be linked: a file system that cannot promise exclusivity
// answers EINVAL and the rename is refused, with no fallback. Either directory may be AT_FDCWD
// with a path as the name. Returns 0, or the errno of the failure.
int renameExclusive(int fromDirectory, const char* fromName, int toDirectory, const char* toName) noexcept;

}  // namespace quorrel
