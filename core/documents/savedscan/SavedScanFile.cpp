#include "core/documents/savedscan/SavedScanFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/FilePath.h"
#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

constexpr std::int64_t kReadChunkBytes = 65'536;

using Validation = SavedScanDocumentValidationError;

SavedScanCodecError fileError(std::string operation, const std::string& path) {
  return {FileError::fromErrno(errno == 0 ? EIO : errno, std::move(operation), path)};
}

SavedScanCodecError tooLarge(std::int64_t maximumBytes) { return {Validation{Validation::InputTooLarge{maximumBytes}}}; }

}  // namespace

std::expected<FileDescriptor, SavedScanCodecError> readSavedScanFile(const std::string& path,
                                                                      std::int64_t maximumBytes) {
  if (hasEmbeddedNul(path)) {  // the system would open the shorter path before the NUL
    return std::unexpected(SavedScanCodecError{FileError::fromErrno(EINVAL, "open", path)});
  }
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.isOpen()) {
    if (errno == ELOOP) {
      return std::unexpected(SavedScanCodecError{Validation{Validation::UnsupportedFileType{}}});
    }
    return std::unexpected(fileError("open", path));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return std::unexpected(fileError("read information about", path));
  }
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(SavedScanCodecError{Validation{Validation::UnsupportedFileType{}}});
  }
  if (status.st_size < 0 || status.st_size > maximumBytes) {
    return std::unexpected(tooLarge(maximumBytes));
  }
  return file;
}

std::expected<std::string, SavedScanCodecError> readSavedScanBytes(const FileDescriptor& file, const std::string& path,
                                                                   std::int64_t maximumBytes) {
  std::string bytes;
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && status.st_size > 0) {
    // Room for the whole file and one more read, so that reading never moves what was read.
    bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(status.st_size, maximumBytes) + kReadChunkBytes));
    adviseHugePages(bytes.data(), bytes.capacity());
  }
  while (true) {
    const std::int64_t remaining = maximumBytes - static_cast<std::int64_t>(bytes.size());
    // Asking for one byte when nothing is left tells a file that grew from one that ended.
    const auto wanted = static_cast<std::size_t>(remaining <= 0 ? 1 : std::min(remaining, kReadChunkBytes));
    ssize_t count = 0;
    int readError = 0;
    // Straight into the string's own memory: no buffer in between, no zeroing first.
    // What is kept is counted before the call: when the string must grow, this standard library
    // hands the callback its new capacity as the size, not the size asked for.
    const std::size_t kept = bytes.size();
    bytes.resize_and_overwrite(kept + wanted, [&](char* data, std::size_t) {
      count = ::read(file.get(), data + kept, wanted);
      readError = errno;
      return kept + static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    });
    if (count < 0) {
      if (readError == EINTR) {
        continue;
      }
      errno = readError;
      return std::unexpected(fileError("read", path));
    }
    if (count == 0) {
      return bytes;
    }
    if (count > remaining) {
      return std::unexpected(tooLarge(maximumBytes));
    }
  }
}

}  // namespace quorrel
