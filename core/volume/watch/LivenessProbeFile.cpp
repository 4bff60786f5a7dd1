/*
 * Proves that file changes are seen by creating a small file in the watched tree and deleting it
 * at once. The root is opened first, then a folder is settled on: an existing usable one, a newly
 * made one, or the root itself. The create, the write and the removal share that folder's
 * descriptor, so they stay in one directory even if a path is renamed meanwhile.
 */
#include "core/volume/watch/LivenessProbeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/FileDescriptor.h"

namespace quorrel {

namespace probe_file_detail {
namespace {

// A real directory (the descriptor was opened without following a link) that this user owns
// and may write, on a file system mounted writable.
bool isUsableFolder(int descriptor) {
  struct stat status {};
  struct statvfs volume {};
  if (fstat(descriptor, &status) != 0 || fstatvfs(descriptor, &volume) != 0) {
    return false;
  }
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & S_IWUSR) != 0 &&
         (volume.f_flag & ST_RDONLY) == 0;
}

FileDescriptor openFolder(int parent, const char* name) {
  return FileDescriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder.ends_with('/') ? folder + std::string(name) : folder + "/" + std::string(name);
}

}  // namespace
}  // namespace probe_file_detail

LivenessProbeFile::Result LivenessProbeFile::writeAndRemove(const std::string& rootPath, const std::string& itemName) {
  using namespace probe_file_detail;
  const FileDescriptor root(open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.isOpen()) {
    return NoWritableLocation{};
  }
  const std::string temporaryPath = joined(rootPath, directoryName);
  const std::string directory(directoryName);
  std::optional<std::string> createdDirectoryPath;
  FileDescriptor folder = openFolder(root.get(), directory.c_str());
  std::string folderPath = temporaryPath;
  if (!folder.isOpen() || !isUsableFolder(folder.get())) {
    // The root is judged only now: a usable folder already inside it suffices even where the root
    // belongs to another user.
    if (!isUsableFolder(root.get())) {
      return NoWritableLocation{};
    }
    folder = FileDescriptor();
    if (mkdirat(root.get(), directory.c_str(), 0755) == 0) {
      // Recorded before the reopening, so the caller learns of the new directory even when the
      // file ends up in the root.
      createdDirectoryPath = temporaryPath;
      folder = openFolder(root.get(), directory.c_str());
    }
    if (!folder.isOpen() || !isUsableFolder(folder.get())) {
      folder = FileDescriptor(dup(root.get()));
      folderPath = rootPath;
    }
  }
  // O_EXCL makes a taken name fail with EEXIST, so the file removed below is one this call
  // created.
  const FileDescriptor item(
      openat(folder.get(), itemName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!item.isOpen()) {
    return WriteFailed{errno, createdDirectoryPath};
  }
  const ssize_t written = write(item.get(), content.data(), content.size());
  // Saved at once, since the unlinkat below may overwrite errno.
  const int writeError = errno;
  if (written != static_cast<ssize_t>(content.size())) {
    (void)unlinkat(folder.get(), itemName.c_str(), 0);
    // A short write, say 3 of the 5 bytes, sets no errno, so EIO stands in.
    return WriteFailed{written < 0 ? writeError : EIO, createdDirectoryPath};
  }
  if (unlinkat(folder.get(), itemName.c_str(), 0) != 0) {
    const int removeError = errno;
    (void)unlinkat(folder.get(), itemName.c_str(), 0);
    return WriteFailed{removeError, createdDirectoryPath};
  }
  return Written{joined(folderPath, itemName), createdDirectoryPath};
}

}  // namespace quorrel
