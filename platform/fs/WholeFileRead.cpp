/*
 * Reads a file by growing one string a chunk at a time until read() returns zero; a refused path
 * or a failed system call comes back as a FileError built from an errno value.
 */
#include "platform/fs/WholeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kReadWholeOperation = "read";
constexpr std::size_t kReadChunk = 1 << 16;

}  // namespace

std::expected<std::string, FileError> readWholeFile(const std::string& path) {
  // c_str() is read only up to the first NUL, so open() would be given a different, shorter path.
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kReadWholeOperation, path));
  }
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
    return std::unexpected(FileError::fromErrno(errno, kReadWholeOperation, path));
  }
  std::string bytes;
  // A 10-byte file reserves 65546 bytes, just what the second pass needs (10 + 65536) to find the
  // end without reallocating.
  bytes.reserve(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0) + kReadChunk);
  // Read to the end rather than to the size seen: the file may have grown meanwhile.
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kReadChunk);
    const ssize_t count = ::read(file.get(), bytes.data() + used, kReadChunk);
    if (count < 0 && errno == EINTR) {
      bytes.resize(used);
      continue;
    }
    if (count < 0) {
      return std::unexpected(FileError::fromErrno(errno, kReadWholeOperation, path));
    }
    bytes.resize(used + static_cast<std::size_t>(count));
    if (count == 0) {
      return bytes;
    }
  }
}

}  // namespace quorrel
