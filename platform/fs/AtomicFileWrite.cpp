#include "platform/fs/AtomicFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/random/RandomNumbers.h"

namespace quorrel {
namespace {

constexpr int kNameAttempts = 16;

FileError failure(std::string operation, const std::string& path) {
  return FileError::fromErrno(errno, std::move(operation), path);
}

// A new, empty file beside `path` with a name no one else holds ("." + name + random suffix).
std::expected<std::pair<FileDescriptor, std::string>, FileError> createTemporaryBeside(const std::string& path) {
  const std::string folder(deletingLastPathComponent(path));
  const std::string name(lastPathComponent(path));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = appendPathComponent(folder, fmt::format(".{}.{:016x}.tmp", name, randomUInt64()));
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor >= 0) {
      return std::pair{FileDescriptor(descriptor), std::move(temporary)};
    }
    if (errno != EEXIST) {
      return std::unexpected(failure("create a temporary file for", path));
    }
  }
  return std::unexpected(failure("create a temporary file for", path));
}

std::expected<void, FileError> writeAll(int descriptor, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(failure("write", path));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(descriptor) != 0) {
    return std::unexpected(failure("write", path));
  }
  return {};
}

// Makes the rename itself durable; a folder that cannot be synced (some file systems refuse) is
// not a failure of the write, which has already happened.
void syncFolder(const std::string& path) {
  const std::string folder(deletingLastPathComponent(path));
  FileDescriptor descriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.isOpen()) {
    ::fsync(descriptor.get());
  }
}

}  // namespace

std::expected<void, FileError> writeFileAtomically(const std::string& path, std::string_view bytes) {
  if (hasEmbeddedNul(path) || path.empty()) {
    return std::unexpected(FileError::fromErrno(EINVAL, "write", path));
  }
  auto temporary = createTemporaryBeside(path);
  if (!temporary) {
    return std::unexpected(temporary.error());
  }
  auto& [descriptor, temporaryPath] = *temporary;
  auto written = writeAll(descriptor.get(), bytes, path);
  descriptor.reset();
  if (written && ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    written = std::unexpected(failure("replace", path));
  }
  if (!written) {
    ::unlink(temporaryPath.c_str());
    return written;
  }
  syncFolder(path);
  return {};
}

}  // namespace quorrel
