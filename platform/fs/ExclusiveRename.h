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

}  // namespace quorrel
