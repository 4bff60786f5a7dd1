/*
 * Lists a directory page by page with an lstat record for each entry. The first call opens a
 * stream and wraps it in a token; later calls read on from the stream's position under the token's
 * lock. A full page hands the token back, otherwise the stream closes with the token's last
 * reference. Errors travel as issues beside the entries already read.
 */
#include "core/scanner/DirectoryReadResult.h"

#include <cerrno>
#include <cstring>
#include <expected>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kListOperation = directoryListingOperation;

DirectoryReadResult unlistable(const std::string& directory, int errorNumber) {
  DirectoryReadResult result;
  result.issues.push_back({directory, FileError::fromErrno(errorNumber, kListOperation, directory)});
  return result;
}

// Opens `directory` for listing without following a final symbolic link; errno on failure.
std::expected<std::shared_ptr<DirectoryPageToken>, int> openListing(const std::string& directory) {
  // c_str() would be cut at the NUL, so "a", NUL, "b" would open "a" instead.
  if (hasEmbeddedNul(directory)) {
    return std::unexpected(EINVAL);
  }
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(errno);
  }
  DIR* stream = fdopendir(descriptor);
  if (stream == nullptr) {
    // Saved first, since close may change errno; fdopendir takes over the descriptor only when it
    // succeeds.
    const int error = errno;
    close(descriptor);
    return std::unexpected(error);
  }
  return std::make_shared<DirectoryPageToken>(directory, stream);
}

DirectoryEntryMetadata lstatAt(int directoryDescriptor, const char* name) {
  struct stat statBuffer;
  std::memset(&statBuffer, 0, sizeof statBuffer);
  DirectoryEntryMetadata metadata;
  if (fstatat(directoryDescriptor, name, &statBuffer, AT_SYMLINK_NOFOLLOW) == 0) {
    metadata.statBuffer = statBuffer;
  } else {
    metadata.statError = errno;
  }
  return metadata;
}

}  // namespace

DirectoryReadResult readDirectoryPage(const std::string& directory, std::shared_ptr<DirectoryPageToken> token,
                                      const ScanIOControl& control) {
  if (!control.active()) {
    // This empty page looks like that of an exhausted directory; only `control` tells them apart.
    return {};
  }
  if (!token) {
    auto opened = openListing(directory);
    if (!opened) {
      return unlistable(directory, opened.error());
    }
    token = std::move(*opened);
  }

  DirectoryReadResult page;
  page.entries.reserve(DirectoryReadResult::maximumPageSize);
  bool full = false;
  {
    const auto streamLock = token->lock();
    const int directoryDescriptor = dirfd(token->stream());
    while (control.active()) {
      // readdir returns null both at the end and on failure, and only errno tells which; a failed
      // lstat of the previous entry may have left one behind.
      errno = 0;
      const dirent* entry = readdir(token->stream());
      if (entry == nullptr) {
        if (errno != 0) {
          page.issues.push_back(
              {token->directory(), FileError::fromErrno(errno, kListOperation, token->directory())});
        }
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      DirectoryEntryMetadata metadata = lstatAt(directoryDescriptor, entry->d_name);
      if (!control.active()) {
        break;  // abandoned: the entry is not kept
      }
      page.entries.push_back({appendPathComponent(token->directory(), name), std::move(metadata)});
      control.sendHeartbeat();
      // A directory of exactly 256 entries still gets a continuation here; the next call then
      // returns an empty page without one.
      if (page.entries.size() == DirectoryReadResult::maximumPageSize) {
        full = true;
        break;
      }
    }
  }
  if (full && control.active()) {
    page.continuation = std::move(token);
  }
  return page;
}

}  // namespace quorrel
