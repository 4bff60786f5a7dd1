/*
 * Opens, checks, reads and closes directories by descriptor. Both ways of opening share one set of
 * flags: one compares the opened directory with an identity the caller already has, the other
 * hands back the status of whatever it opened. A descriptor that fails its check is closed before
 * the return, so a caller owns only those it receives.
 */
#include "core/scanner/DirectoryDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr int kDescriptorWalkOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

std::expected<int, int> openDirectoryAt(int directory, const char* name, const HardlinkID& expected) {
  const int descriptor = ::openat(directory, name, kDescriptorWalkOpenFlags);
  if (descriptor < 0) {
    return std::unexpected(errno);
  }
  struct stat opened {};
  int error = 0;
  // The status comes from the descriptor, not the name, so a name rebound since the listing shows
  // up as another identity.
  if (::fstat(descriptor, &opened) != 0) {
    error = errno;
  } else if (HardlinkID::fromStat(opened) != expected) {
    error = ENOENT;
  }
  if (error != 0) {
    ::close(descriptor);
    return std::unexpected(error);
  }
  return descriptor;
}

int openDirectoryEntry(int directory, const char* name, struct stat& statBuffer) {
  // Crossing into another mount is refused, not made: an automount point opened here would be
  // mounted (perhaps from the network), where an lstat only looks at it and reports a boundary.
  open_how how{};
  how.flags = kDescriptorWalkOpenFlags;
  how.resolve = RESOLVE_NO_XDEV;
  // A kernel without openat2 also ends here as -1, like any other failure.
  const int descriptor = static_cast<int>(::syscall(SYS_openat2, directory, name, &how, sizeof how));
  if (descriptor >= 0 && ::fstat(descriptor, &statBuffer) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Resets the caller's variable, so a second call on it does nothing.
void closeDirectoryDescriptor(int& descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

std::size_t childPathPrefixLength(std::string_view path) {
  const std::string_view trimmed = trimmingTrailingSlashes(path);
  // The root gives 0 because the "/" before a child's name is added separately; 1 would give
  // "//name".
  return trimmed == "/" ? 0 : trimmed.size();
}

int readDirectoryNames(int directory, std::string& names, char* buffer, WalkProgress& progress,
                       std::size_t walker) {
  for (;;) {
    const ssize_t length = ::getdents64(directory, buffer, directoryReadBufferSize);
    if (length < 0) {
      return errno;
    }
    progress.note(walker);
    if (length == 0) {
      return 0;
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      if (!isDotOrDotDot(entry->d_name)) {
        names += static_cast<char>(entry->d_type);
        // The + 1 takes in the NUL: "ab" adds four bytes, its type, two letters and the NUL.
        names.append(entry->d_name, std::strlen(entry->d_name) + 1);
      }
    }
  }
}

}  // namespace quorrel
