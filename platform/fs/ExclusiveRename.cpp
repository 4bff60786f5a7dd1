/*
 * Moves a file only if the new name is free, leaving that check to the kernel so that no other
 * process can take the name between a check and the move. renameExclusive is the bare call;
 * renameWithoutReplacing adds path checks, the link fallback and a FileError.
 */
#include "platform/fs/ExclusiveRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kMoveOperation = "move a file to";

// The fallback for file systems that refuse the flag (EINVAL): link() never replaces either.
std::expected<void, FileError> linkThenUnlink(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    return std::unexpected(FileError::fromErrno(errno, kMoveOperation, to));
  }
  if (::unlink(from.c_str()) != 0) {
    // Takes the new link away again so that the file is not left under two names. The errno is
    // saved first, as this second unlink could overwrite it.
    const int error = errno;
    ::unlink(to.c_str());
    return std::unexpected(FileError::fromErrno(error, kMoveOperation, to));
  }
  return {};
}

}  // namespace

std::expected<void, FileError> renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (hasEmbeddedNul(from) || hasEmbeddedNul(to)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kMoveOperation, to));
  }
  const int error = renameExclusive(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
  if (error == 0) {
    return {};
  }
  if (error == EINVAL) {
    return linkThenUnlink(from, to);
  }
  return std::unexpected(FileError::fromErrno(error, kMoveOperation, to));
}

// Returns 0 or the errno value itself, so callers need not read errno afterwards.
int renameExclusive(int fromDirectory, const char* fromName, int toDirectory, const char* toName) noexcept {
  if (::renameat2(fromDirectory, fromName, toDirectory, toName, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno;
}

}  // namespace quorrel
