#include "Quorrel/actions/ZipArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fs/DirectoryListing.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/OpenatPath.h"

namespace quorrel {
namespace {
namespace zip_detail {
namespace {

struct ArchiveFree {
  void operator()(archive* handle) const { archive_free(handle); }
};
struct EntryFree {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveFree>;
using EntryHandle = std::unique_ptr<archive_entry, EntryFree>;

// The archive is private while it is written, then gets the mode of a file made the usual way.
constexpr mode_t kWritingMode = 0600;
constexpr mode_t kFinishedMode = 0644;
// How often one entry is looked at again when it changes kind between the look and the open.
constexpr int kAttemptsPerEntry = 3;
// A file read that would block (a FIFO put in a file's place) is not data the archive holds.
constexpr int kEntryFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// 0 when libarchive's call went well (a warning is fine), else the errno it reports (EIO if none).
int failureOf(archive* handle, int status) {
  if (status >= ARCHIVE_WARN) {
    return 0;
  }
  const int error = archive_errno(handle);
  return error > 0 ? error : EIO;
}

bool mayGoOn(const std::function<bool()>& proceed) { return !proceed || proceed(); }

// The process's umask, read without changing it (umask(2) would, for every thread at once).
mode_t processUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
  }
  return 022;
}


// Writes one item and everything below it from descriptors: each entry is looked at and opened
// relative to its parent's open descriptor, never through a symbolic link, and what is archived is
// what was opened (fstat), so a folder swapped for a link while the archive is written cannot lead
// the archive outside the item. Links are stored as links; FIFOs, sockets and devices, which a Zip
// archive cannot hold, are passed over.
class DescriptorWalk {
 public:
  DescriptorWalk(archive* writer, const std::function<bool()>& proceed) : writer_(writer), proceed_(proceed) {}

  // 0 or an errno.
  int writeEntry(int parentFd, const std::string& name, const std::string& entryPath) {
    for (int attempt = 0; attempt < kAttemptsPerEntry; ++attempt) {
      if (!mayGoOn(proceed_)) {
        return ECANCELED;
      }
      struct stat looked {};
      if (::fstatat(parentFd, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;  // gone meanwhile: nothing to archive
      }
      if (S_ISLNK(looked.st_mode)) {
        const int result = writeLink(parentFd, name, entryPath, looked);
        if (result != EINVAL) {
          return result;
        }
        continue;  // no longer a link
      }
      if (!S_ISDIR(looked.st_mode) && !S_ISREG(looked.st_mode)) {
        return 0;
      }
      FileDescriptor opened(openEntryBeneath(parentFd, name.c_str(), kEntryFlags));
      if (!opened.isOpen()) {
        if (errno == ELOOP) {
          continue;  // became a link: look again
        }
        return errno == ENOENT ? 0 : errno;
      }
      return writeOpened(std::move(opened), entryPath);
    }
    return ELOOP;
  }

 private:
  int writeHeader(const struct stat& status, const std::string& entryPath, const char* linkTarget = nullptr) {
    archive_entry_clear(entry_.get());
    archive_entry_copy_stat(entry_.get(), &status);
    archive_entry_copy_pathname(entry_.get(), entryPath.c_str());
    if (!S_ISREG(status.st_mode)) {
      archive_entry_set_size(entry_.get(), 0);  // a folder's size is its listing, not data
    }
    if (linkTarget != nullptr) {
      archive_entry_copy_symlink(entry_.get(), linkTarget);
    }
    return failureOf(writer_, archive_write_header(writer_, entry_.get()));
  }

  int writeLink(int parentFd, const std::string& name, const std::string& entryPath, const struct stat& status) {
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + 2);
    const ssize_t length = ::readlinkat(parentFd, name.c_str(), target.data(), target.size());
    if (length < 0) {
      return errno == ENOENT ? 0 : errno;
    }
    if (static_cast<std::size_t>(length) >= target.size()) {
      return EINVAL;  // replaced by a longer link meanwhile: look again
    }
    target[static_cast<std::size_t>(length)] = '\0';
    return writeHeader(status, entryPath, target.data());
  }

  int writeOpened(FileDescriptor opened, const std::string& entryPath) {
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0) {
      return errno;
    }
    if (S_ISDIR(status.st_mode)) {
      return writeFolder(std::move(opened), status, entryPath);
    }
    if (!S_ISREG(status.st_mode)) {
      return 0;  // something else took the name between the look and the open
    }
    if (const int error = writeHeader(status, entryPath); error != 0) {
      return error;
    }
    return copyData(opened.get());
  }

  int writeFolder(FileDescriptor folder, const struct stat& status, const std::string& entryPath) {
    if (const int error = writeHeader(status, entryPath); error != 0) {
      return error;
    }
    const auto names = namesInOpenDirectory(folder.get());
    if (!names) {
      return names.error();
    }
    for (const std::string& child : *names) {
      if (const int error = writeEntry(folder.get(), child, entryPath + "/" + child); error != 0) {
        return error;
      }
    }
    return 0;
  }

  int copyData(int fileFd) {
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
      if (!mayGoOn(proceed_)) {
        return ECANCELED;
      }
      const ssize_t count = ::read(fileFd, buffer.data(), buffer.size());
      if (count == 0) {
        return 0;
      }
      if (count < 0) {
        if (errno == EINTR) {
          continue;
        }
        return errno;
      }
      if (archive_write_data(writer_, buffer.data(), static_cast<std::size_t>(count)) < 0) {
        return failureOf(writer_, ARCHIVE_FATAL);
      }
    }
  }

  archive* writer_;
  const std::function<bool()>& proceed_;
  const EntryHandle entry_{archive_entry_new()};
};

int writeZip(const std::string& source, int archiveFd, const std::function<bool()>& proceed) {
  const std::string name(lastPathComponent(source));
  if (name.empty() || name == "/") {
    return EINVAL;
  }
  // The item's own folder is where the user pointed; from there on nothing is followed.
  const FileDescriptor parent(
      ::open(std::string(deletingLastPathComponent(source)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.isOpen()) {
    return errno;
  }
  const ArchiveHandle writer(archive_write_new());
  if (!writer) {
    return ENOMEM;
  }
  archive_write_set_format_zip(writer.get());
  // Names are stored as UTF-8 whatever the process's locale.
  archive_write_set_options(writer.get(), "zip:hdrcharset=UTF-8");
  if (const int error = failureOf(writer.get(), archive_write_open_fd(writer.get(), archiveFd)); error != 0) {
    return error;
  }
  struct stat item {};
  if (::fstatat(parent.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;  // the item itself must be there
  }
  DescriptorWalk walk(writer.get(), proceed);
  if (const int error = walk.writeEntry(parent.get(), name, name); error != 0) {
    return error;
  }
  return failureOf(writer.get(), archive_write_close(writer.get()));
}

}  // namespace
}  // namespace zip_detail
}  // namespace

std::expected<void, ActionError> writeZipArchive(const std::string& source, const std::string& archive,
                                                 const std::function<bool()>& proceed) {
  const std::string standardizedSource = standardizePath(absolutePath(source));
  const FileDescriptor output(
      ::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, zip_detail::kWritingMode));
  if (!output.isOpen()) {
    if (errno == EEXIST) {
      return std::unexpected(ActionError::outputCollision(archive));
    }
    return std::unexpected(ActionError::underlying(FileError::fromErrno(errno, "create the archive", archive)));
  }
  int error = zip_detail::writeZip(standardizedSource, output.get(), proceed);
  if (error == 0 && ::fchmod(output.get(), zip_detail::kFinishedMode & ~zip_detail::processUmask()) != 0) {
    error = errno;
  }
  if (error != 0) {
    // Only the file made here is removed, never one that replaced it under the name.
    struct stat made {};
    struct stat named {};
    if (::fstat(output.get(), &made) == 0 && ::lstat(archive.c_str(), &named) == 0 && made.st_dev == named.st_dev &&
        made.st_ino == named.st_ino) {
      ::unlink(archive.c_str());
    }
    return std::unexpected(ActionError::underlying(FileError::fromErrno(error, "compress", source)));
  }
  return {};
}

}  // namespace quorrel
