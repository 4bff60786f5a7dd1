#pragma once

namespace quorrel {

// Renames `fromName` in the directory `fromDirectory` to `toName` in `toDirectory` only while
// nothing bears the destination name (renameat2 with RENAME_NOREPLACE), so an item that appeared
// there meanwhile is never replaced. A file system that cannot promise this answers EINVAL and the
// rename is refused: there is deliberately no fallback to a replacing rename. Either directory may
// be AT_FDCWD with a path as the name. Returns 0, or the errno of the failure.
int renameExclusive(int fromDirectory, const char* fromName, int toDirectory, const char* toName) noexcept;

}  // namespace quorrel
