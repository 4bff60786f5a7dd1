#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextWriter.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

using CrashLoopIssue = ScanCrashLoopAvailabilityIssue;

// The folder itself, never through a symbolic link: a link, or something else where the folder
// should be, is unsafe.
std::expected<FileDescriptor, CrashLoopIssue> openCrashGuardDirectory(const std::string& directory) {
  FileDescriptor descriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (descriptor.isOpen()) {
    return descriptor;
  }
  return std::unexpected(errno == ENOENT ? CrashLoopIssue::storageUnavailable : CrashLoopIssue::unsafeStorage);
}

// Reads at most `limit` + 1 bytes, so that a file that grew past the limit since fstat shows it.
std::expected<std::string, CrashLoopIssue> readCrashGuardBytes(int descriptor, std::size_t limit) {
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return std::unexpected(CrashLoopIssue::storageUnavailable);
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

bool writeAllCrashGuardBytes(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The store folder, made 0700 with its missing parents, and open; unsafe when it or an existing
// state file is a link or of the wrong kind.
std::expected<FileDescriptor, CrashLoopIssue> prepareCrashGuardDirectory(const std::string& directory) {
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      return std::unexpected(CrashLoopIssue::unsafeStorage);
    }
    if (!createDirectories(directory, 0700)) {
      return std::unexpected(CrashLoopIssue::storageUnavailable);
    }
  } else if (!S_ISDIR(status.st_mode)) {
    return std::unexpected(CrashLoopIssue::unsafeStorage);
  }
  auto folder = openCrashGuardDirectory(directory);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  if (::fchmod(folder->get(), 0700) != 0) {
    return std::unexpected(CrashLoopIssue::storageUnavailable);
  }
  if (::fstatat(folder->get(), ScanCrashLoopStateFile::kFileName.data(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(status.st_mode)) {
      return std::unexpected(CrashLoopIssue::unsafeStorage);
    }
  } else if (errno != ENOENT) {
    return std::unexpected(CrashLoopIssue::unsafeStorage);
  }
  return std::move(*folder);
}

// Writes, flushes and closes the new temporary `name` in `folder`, then renames it over the
// state file; the temporary is gone afterwards whatever happened.
std::expected<void, CrashLoopIssue> replaceCrashGuardState(int folder, const std::string& name, std::string_view document) {
  FileDescriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.isOpen()) {
    return std::unexpected(CrashLoopIssue::storageUnavailable);
  }
  // The umask may have taken bits away; 0600 is what the file must have.
  bool written = ::fchmod(file.get(), 0600) == 0 && writeAllCrashGuardBytes(file.get(), document) &&
                 ::fsync(file.get()) == 0;
  written = ::close(file.release()) == 0 && written;
  if (!written || ::renameat(folder, name.c_str(), folder, ScanCrashLoopStateFile::kFileName.data()) != 0) {
    ::unlinkat(folder, name.c_str(), 0);
    return std::unexpected(CrashLoopIssue::storageUnavailable);
  }
  // The rename itself becomes durable with the folder; a folder that cannot be flushed still
  // holds the new state.
  ::fsync(folder);
  return {};
}

}  // namespace

ScanCrashLoopStateFile::ScanCrashLoopStateFile(std::string directory, const ScanCrashLoopConfiguration& configuration)
    : directory_(std::move(directory)), configuration_(configuration) {}

std::string ScanCrashLoopStateFile::path() const { return appendPathComponent(directory_, kFileName); }

ScanCrashLoopStateFile::ReadOutcome ScanCrashLoopStateFile::read() const {
  FileDescriptor folder(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.isOpen()) {
    return errno == ENOENT ? ReadOutcome(std::nullopt) : std::unexpected(CrashLoopIssue::unsafeStorage);
  }
  // Non-blocking, so that a pipe put in its place cannot hold the open.
  FileDescriptor file(::openat(folder.get(), kFileName.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.isOpen()) {
    if (errno == ENOENT) {
      return ReadOutcome(std::nullopt);
    }
    // A link (or anything but a file) is unsafe; a file of a fitting size that cannot be opened,
    // say for its permissions, is one that could not be read.
    if (::fstatat(folder.get(), kFileName.data(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
      return std::unexpected(CrashLoopIssue::unsafeStorage);
    }
    if (status.st_size <= 0 || status.st_size > configuration_.maximumStateBytes) {
      return std::unexpected(CrashLoopIssue::oversizedState);
    }
    return std::unexpected(CrashLoopIssue::storageUnavailable);
  }
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::unexpected(CrashLoopIssue::unsafeStorage);
  }
  if (status.st_size <= 0 || status.st_size > configuration_.maximumStateBytes) {
    return std::unexpected(CrashLoopIssue::oversizedState);
  }
  auto bytes = readCrashGuardBytes(file.get(), static_cast<std::size_t>(configuration_.maximumStateBytes));
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  if (bytes->empty() || std::cmp_greater(bytes->size(), configuration_.maximumStateBytes)) {
    return std::unexpected(CrashLoopIssue::oversizedState);
  }
  return decode(*bytes, configuration_);
}

ScanCrashLoopStateFile::ReadOutcome ScanCrashLoopStateFile::decode(std::string_view bytes,
                                                                   const ScanCrashLoopConfiguration& configuration) {
  auto json = parseJson(bytes);
  if (!json || !json->is_object()) {
    return std::unexpected(CrashLoopIssue::corruptState);
  }
  // The version is read first, so that a later format is told apart from a damaged one.
  const auto version = json->find("schemaVersion");
  if (version == json->end() || !version->is_number_integer()) {
    return std::unexpected(CrashLoopIssue::corruptState);
  }
  const bool isKnownVersion = version->is_number_unsigned()
                                  ? version->get<std::uint64_t>() == ScanCrashLoopPersistedState::kSchemaVersion
                                  : version->get<std::int64_t>() == ScanCrashLoopPersistedState::kSchemaVersion;
  if (!isKnownVersion) {
    return std::unexpected(CrashLoopIssue::unsupportedStateVersion);
  }
  auto state = ScanCrashLoopPersistedState::fromJson(*json);
  if (!state || !state->isValid(configuration)) {
    return std::unexpected(CrashLoopIssue::corruptState);
  }
  return std::move(*state);
}

std::expected<std::string, ScanCrashLoopAvailabilityIssue> ScanCrashLoopStateFile::encode(
    ScanCrashLoopPersistedState& state, const ScanCrashLoopConfiguration& configuration) {
  for (;;) {
    JsonTextWriter writer;
    state.write(writer);
    std::string document = writer.take();
    if (std::cmp_less_equal(document.size(), configuration.maximumStateBytes)) {
      return document;
    }
    if (state.incidents.empty()) {
      return std::unexpected(CrashLoopIssue::capacityExceeded);
    }
    state.incidents.erase(state.incidents.begin());
  }
}

std::expected<void, ScanCrashLoopAvailabilityIssue> ScanCrashLoopStateFile::write(std::string_view document) const {
  auto folder = prepareCrashGuardDirectory(directory_);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return replaceCrashGuardState(folder->get(), ".state." + Uuid::random().text() + ".tmp", document);
}

}  // namespace quorrel
