/*
 * Moves an item into a Trash by renaming it, after writing a small text file that records where it
 * came from. moveToTrash reads the item's device, has trashFolderFor find or make a Trash on that
 * device, then claims a free name by creating the info file before the rename. forgetTrashedItem
 * goes the other way, from a trashed path to its info file. The methods share no changing state in
 * memory: two callers are kept apart by exclusive creation on disk.
 */
#include "platform/trash/FreedesktopTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include "platform/fs/CreateDirectories.h"
#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/MountInfo.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {
namespace trash_detail {
namespace {

// O_DIRECTORY and O_NOFOLLOW make the open fail when the last path component is not a folder or is
// a link.
constexpr int kTrashFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kNameAttempts = 1000;

bool isUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/';
}

// Works byte by byte: the two bytes of "é" become "%C3%A9", and a line feed becomes "%0A", so it
// cannot end the Path line early.
std::string percentEncoded(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char character : path) {
    // Where char is signed, a byte such as 0xC3 would be negative, and the shift below would give
    // a negative index into kHex.
    const auto byte = static_cast<unsigned char>(character);
    if (isUnreserved(byte)) {
      encoded += character;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

// A real folder of ours (not a link), made with mode 0700 when missing.
bool ensurePrivateFolder(const std::string& path, uid_t uid) {
  // EEXIST passes here because the checks below decide whether what already stands there is a
  // folder owned by `uid`.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  const auto record = statPath(path);
  return record && record->isDirectory() && record->uid == uid;
}

bool ensureTrashLayout(const std::string& trash, uid_t uid) {
  return ensurePrivateFolder(trash, uid) && ensurePrivateFolder(trash + "/files", uid) &&
         ensurePrivateFolder(trash + "/info", uid);
}

bool isOnDevice(const std::string& path, std::uint64_t device) {
  const auto record = statPath(path);
  return record && record->device == device;
}

}  // namespace
}  // namespace trash_detail

using namespace trash_detail;

FreedesktopTrash::FreedesktopTrash(std::string dataHome, uid_t uid, TopDirectoryOf topDirectoryOf)
    : dataHome_(std::move(dataHome)), uid_(uid), topDirectoryOf_(std::move(topDirectoryOf)) {}

std::optional<std::string> FreedesktopTrash::mountPointOf(const std::string& path) {
  auto mount = mountContaining(path);
  return mount ? std::optional<std::string>(std::move(mount->mountPoint)) : std::nullopt;
}

std::optional<FreedesktopTrash> FreedesktopTrash::forCurrentUser() {
  const XdgEnvironment environment = XdgEnvironment::current();
  // A relative value is ignored, and the default below the home folder is used in its place.
  if (environment.dataHome && environment.dataHome->starts_with('/')) {
    return FreedesktopTrash(*environment.dataHome, ::getuid());
  }
  if (environment.home.empty()) {
    return std::nullopt;
  }
  return FreedesktopTrash(environment.home + "/.local/share", ::getuid());
}

std::optional<std::string> FreedesktopTrash::trashFolderFor(const std::string& path, std::uint64_t device) const {
  // The data home is made when missing, as the base-directory rules ask.
  (void)createDirectories(dataHome_, 0700);
  // A data home that could not be made fails this test, and the search moves on to the item's own
  // mount.
  if (isOnDevice(dataHome_, device)) {
    const std::string home = dataHome_ + "/Trash";
    // "Trash" may itself be a mount point, so its device is checked apart from the data home's.
    if (ensureTrashLayout(home, uid_) && isOnDevice(home, device)) {
      return home;
    }
  }
  const auto mountPoint = topDirectoryOf_(path);
  if (!mountPoint) {
    return std::nullopt;
  }
  const std::string top = *mountPoint == "/" ? "" : *mountPoint;
  const std::string uid = std::to_string(uid_);
  // A shared ".Trash" counts only when no one could have put a link or a foreign folder there.
  const auto shared = statPath(top + "/.Trash");
  if (shared && shared->isDirectory() && (shared->mode & S_ISVTX) != 0) {
    const std::string trash = top + "/.Trash/" + uid;
    if (ensureTrashLayout(trash, uid_) && isOnDevice(trash, device)) {
      return trash;
    }
  }
  const std::string own = top + "/.Trash-" + uid;
  if (ensureTrashLayout(own, uid_) && isOnDevice(own, device)) {
    return own;
  }
  return std::nullopt;
}

std::expected<std::string, FileError> FreedesktopTrash::moveToTrash(const std::string& path,
                                                                    const std::string& recordedPath) const {
  // Errors name the item where the user knew it, not where it waits to be trashed.
  const auto failure = [&](int error) {
    return std::unexpected(FileError::fromErrno(error, "move to the Trash", recordedPath));
  };
  const auto item = statPath(path);
  if (!item) {
    return failure(item.error().errorNumber);
  }
  const auto trash = trashFolderFor(path, item->device);
  if (!trash) {
    return failure(EXDEV);
  }
  // The info file is created, and the rename aimed, through these descriptors, so both folders
  // stay the same ones for the whole loop even if their paths change meanwhile.
  const FileDescriptor files(::open((*trash + "/files").c_str(), kTrashFolderFlags));
  const FileDescriptor info(::open((*trash + "/info").c_str(), kTrashFolderFlags));
  if (!files.isOpen() || !info.isOpen()) {
    return failure(errno);
  }
  const std::string baseName(lastPathComponent(standardizePath(absolutePath(path))));
  const std::string text = trashInfoText(recordedPath, std::chrono::system_clock::now());
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    // For "a.txt" the names tried are "a.txt", "a.txt.2", "a.txt.3" and so on up to "a.txt.1000".
    const std::string name = attempt == 1 ? baseName : baseName + "." + std::to_string(attempt);
    const std::string infoName = name + ".trashinfo";
    // O_EXCL makes creation the claim on the name: of two processes trashing "a.txt" at once, one
    // gets EEXIST and tries the next name.
    const FileDescriptor infoFile(
        ::openat(info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!infoFile.isOpen()) {
      if (errno == EEXIST) {
        continue;
      }
      return failure(errno);
    }
    // A short write counts as a failure too, so a truncated info file is removed and the item
    // stays where it was.
    if (::write(infoFile.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      const int error = errno == 0 ? EIO : errno;
      ::unlinkat(info.get(), infoName.c_str(), 0);
      return failure(error);
    }
    // "files" can hold an item that has no info file. The rename then reports EEXIST instead of
    // overwriting it, the fresh info file is dropped, and the next name is tried.
    const int renameError = renameExclusive(AT_FDCWD, path.c_str(), files.get(), name.c_str());
    if (renameError == 0) {
      return *trash + "/files/" + name;
    }
    ::unlinkat(info.get(), infoName.c_str(), 0);
    if (renameError != EEXIST) {
      return failure(renameError);
    }
  }
  return failure(EEXIST);
}

void FreedesktopTrash::forgetTrashedItem(const std::string& trashedPath) {
  const std::string standardized = standardizePath(absolutePath(trashedPath));
  const std::string_view files = deletingLastPathComponent(standardized);
  // The item must sit directly in a folder named "files"; for "files/dir/x" the parent is "dir",
  // and nothing is removed.
  if (lastPathComponent(files) != "files") {
    return;
  }
  const std::string infoFile = std::string(deletingLastPathComponent(files)) + "/info/" +
                               std::string(lastPathComponent(standardized)) + ".trashinfo";
  ::unlink(infoFile.c_str());
}

std::string FreedesktopTrash::trashInfoText(std::string_view recordedPath, Timestamp deletedAt) {
  // The fraction of a second is dropped, as the date format below ends at whole seconds.
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(deletedAt));
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + percentEncoded(recordedPath) + "\nDeletionDate=" + date + "\n";
}

}  // namespace quorrel
