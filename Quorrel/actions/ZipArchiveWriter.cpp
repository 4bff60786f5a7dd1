#include "Quorrel/actions/ZipArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"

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

// 0 when libarchive's call went well (a warning is fine), else the errno it reports (EIO if none).
int failureOf(archive* handle, int status) {
  if (status >= ARCHIVE_WARN) {
    return 0;
  }
  const int error = archive_errno(handle);
  return error > 0 ? error : EIO;
}

bool mayGoOn(const std::function<bool()>& proceed) { return !proceed || proceed(); }

int copyData(archive* disk, archive* writer, const std::function<bool()>& proceed) {
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    if (!mayGoOn(proceed)) {
      return ECANCELED;
    }
    const la_ssize_t count = archive_read_data(disk, buffer.data(), buffer.size());
    if (count == 0) {
      return 0;
    }
    if (count < 0) {
      return failureOf(disk, static_cast<int>(count));
    }
    if (archive_write_data(writer, buffer.data(), static_cast<std::size_t>(count)) != count) {
      return failureOf(writer, ARCHIVE_FATAL);
    }
  }
}

// Reads the tree below `source` (links as links) into `writer`; 0 or an errno.
int writeEntries(const std::string& source, archive* writer, const std::function<bool()>& proceed) {
  const ArchiveHandle disk(archive_read_disk_new());
  if (!disk) {
    return ENOMEM;
  }
  archive_read_disk_set_symlink_physical(disk.get());
  archive_read_disk_set_standard_lookup(disk.get());
  if (const int error = failureOf(disk.get(), archive_read_disk_open(disk.get(), source.c_str())); error != 0) {
    return error;
  }
  // Entry names start at the item's own name, as an archive beside it should.
  const std::size_t prefixLength = deletingLastPathComponent(source).size() + 1;
  const EntryHandle entry(archive_entry_new());
  for (;;) {
    if (!mayGoOn(proceed)) {
      return ECANCELED;
    }
    const int status = archive_read_next_header2(disk.get(), entry.get());
    if (status == ARCHIVE_EOF) {
      return 0;
    }
    if (const int error = failureOf(disk.get(), status); error != 0) {
      return error;
    }
    archive_read_disk_descend(disk.get());
    const std::string fullPath = archive_entry_pathname(entry.get());
    archive_entry_set_pathname(entry.get(), fullPath.substr(std::min(prefixLength, fullPath.size())).c_str());
    if (const int error = failureOf(writer, archive_write_header(writer, entry.get())); error != 0) {
      return error;
    }
    if (archive_entry_filetype(entry.get()) == AE_IFREG) {
      if (const int error = copyData(disk.get(), writer, proceed); error != 0) {
        return error;
      }
    }
  }
}

int writeZip(const std::string& source, int archiveFd, const std::function<bool()>& proceed) {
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
  if (const int error = writeEntries(source, writer.get(), proceed); error != 0) {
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
      ::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!output.isOpen()) {
    if (errno == EEXIST) {
      return std::unexpected(ActionError::outputCollision(archive));
    }
    return std::unexpected(ActionError::underlying(FileError::fromErrno(errno, "create the archive", archive)));
  }
  const int error = zip_detail::writeZip(standardizedSource, output.get(), proceed);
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
