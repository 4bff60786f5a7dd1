/*
 * Builds the new content in a temporary file in the target's folder and swaps it in with one
 * rename. The order is fixed: create, append as often as needed, flush, then commit; stage joins
 * the first three and writeFileAtomically runs them all. The temporary's path doubles as the mark
 * of ownership: while it is non-empty, the object still has that file to rename or remove.
 * Failures name the target, not the temporary.
 */
#include "platform/fs/AtomicFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <fmt/format.h>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/random/RandomNumbers.h"

namespace quorrel {
namespace {

constexpr int kNameAttempts = 16;

// Reads errno, so it must be called straight after the failing system call, before anything else
// can overwrite it.
FileError failure(std::string operation, const std::string& path) {
  return FileError::fromErrno(errno, std::move(operation), path);
}

// A new, empty file beside `path` with a name no one else holds ("." + name + random suffix).
std::expected<std::pair<FileDescriptor, std::string>, FileError> createTemporaryBeside(const std::string& path) {
  const std::string folder(deletingLastPathComponent(path));
  const std::string name(lastPathComponent(path));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = appendPathComponent(folder, fmt::format(".{}.{:016x}.tmp", name, randomUInt64()));
    // O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
    // opened here; that error alone earns another random name.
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
  // A write may take fewer bytes than asked: with 10 to go and 4 taken, the next round offers the
  // remaining 6. After EINTR nothing was taken, so the same bytes are offered again.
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

std::expected<StagedFileReplacement, FileError> StagedFileReplacement::create(const std::string& path) {
  // A NUL inside the path would cut it short at c_str(), and the system calls would act on a
  // different file.
  if (hasEmbeddedNul(path) || path.empty()) {
    return std::unexpected(FileError::fromErrno(EINVAL, "write", path));
  }
  auto temporary = createTemporaryBeside(path);
  if (!temporary) {
    return std::unexpected(temporary.error());
  }
  auto& [descriptor, temporaryPath] = *temporary;
  return StagedFileReplacement(path, std::move(temporaryPath), std::move(descriptor));
}

std::expected<StagedFileReplacement, FileError> StagedFileReplacement::stage(const std::string& path,
                                                                            std::string_view bytes) {
  auto staged = create(path);
  if (!staged) {
    return staged;
  }
  if (auto written = staged->append(bytes); !written) {
    return std::unexpected(written.error());  // the temporary goes with `staged`
  }
  if (auto flushed = staged->flush(); !flushed) {
    return std::unexpected(flushed.error());
  }
  return staged;
}

std::expected<void, FileError> StagedFileReplacement::append(std::string_view bytes) {
  if (!descriptor_.isOpen()) {
    return std::unexpected(FileError::fromErrno(EBADF, "write", path_));
  }
  return writeAll(descriptor_.get(), bytes, path_);
}

std::expected<void, FileError> StagedFileReplacement::flush() {
  if (!descriptor_.isOpen()) {
    return std::unexpected(FileError::fromErrno(EBADF, "write", path_));
  }
  const bool synced = ::fsync(descriptor_.get()) == 0;
  // The result is built before the descriptor is reset, since closing could overwrite the errno
  // left by fsync. The reset happens on failure too, so a later append or flush gets EBADF.
  auto result = synced ? std::expected<void, FileError>() : std::unexpected(failure("write", path_));
  descriptor_.reset();
  return result;
}

// The other object's temporary path is emptied explicitly: a plain move leaves its value
// unspecified, and the other's destructor could then unlink the file now owned here.
StagedFileReplacement::StagedFileReplacement(StagedFileReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      descriptor_(std::move(other.descriptor_)) {}

StagedFileReplacement& StagedFileReplacement::operator=(StagedFileReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    temporaryPath_ = std::exchange(other.temporaryPath_, {});
    descriptor_ = std::move(other.descriptor_);
  }
  return *this;
}

StagedFileReplacement::~StagedFileReplacement() { discard(); }

void StagedFileReplacement::discard() noexcept {
  descriptor_.reset();
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

std::expected<void, FileError> StagedFileReplacement::commit() {
  // An empty path means already committed or discarded, an open descriptor means not yet flushed;
  // both are refused before the target is touched.
  if (temporaryPath_.empty() || descriptor_.isOpen()) {
    return std::unexpected(FileError::fromErrno(EINVAL, "replace", path_));
  }
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    auto failed = std::unexpected(failure("replace", path_));
    discard();
    return failed;
  }
  // The temporary's name went with the rename; clearing it keeps the destructor from unlinking
  // whatever might take that name later.
  temporaryPath_.clear();
  syncFolder(path_);
  return {};
}

std::expected<void, FileError> writeFileAtomically(const std::string& path, std::string_view bytes) {
  auto staged = StagedFileReplacement::stage(path, bytes);
  if (!staged) {
    return std::unexpected(staged.error());
  }
  return staged->commit();
}

}  // namespace quorrel
