/*
 * Keeps one installation identity in a file: loadOrCreate returns the stored text while it is well
 * formed and otherwise hashes a UUID, stores the hash and returns it.
 */
#include "Quorrel/analytics/AnalyticsIdentityStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Quorrel/analytics/AnalyticsContext.h"
#include "platform/fs/AtomicFileWrite.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/WholeFileRead.h"

namespace quorrel {
namespace {

constexpr std::size_t kIdentityLength = 64;

// Lowercase hex only; 64 digits plus a newline are 65 bytes and fail.
bool isIdentityText(std::string_view text) {
  return text.size() == kIdentityLength &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::expected<std::string, FileError> AnalyticsIdentityStore::loadOrCreate() const {
  if (auto made = createDirectories(directory_, 0700); !made) {
    return std::unexpected(std::move(made.error()));
  }
  // Also narrows a directory that already existed with wider permissions.
  if (::chmod(directory_.c_str(), 0700) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "set the permissions of", directory_));
  }
  // An unreadable or malformed file is no error; a new identity replaces it below.
  if (const auto stored = readWholeFile(path()); stored && isIdentityText(*stored)) {
    return *stored;
  }
  std::string identity = installationIDHash(uuid_());
  if (auto written = writeFileAtomically(path(), identity); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from stalling the open.
  const FileDescriptor file(::open(path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen() || ::fchmod(file.get(), 0600) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "set the permissions of", path()));
  }
  return identity;
}

// The result is ignored, so a failed unlink, even of a missing file, goes unreported.
void AnalyticsIdentityStore::remove() const { ::unlink(path().c_str()); }

}  // namespace quorrel
