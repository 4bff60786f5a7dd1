#include "platform/defaults/DefaultsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateDirectoryMode = 0700;

std::expected<void, FileError> fileFailure(std::string operation, const std::string& path) {
  return std::unexpected(FileError::fromErrno(errno, std::move(operation), path));
}

std::expected<std::string, FileError> readWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return std::unexpected(FileError::fromErrno(errno, "open", path));
  }
  std::string bytes;
  char buffer[16384];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return std::unexpected(FileError::fromErrno(errno, "read", path));
    }
    if (count == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Flushes the folder entry of a rename, so that the new name survives a power cut too.
void syncDirectory(const std::string& directory) {
  FileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) {
    ::fsync(folder.get());
  }
}

std::expected<void, FileError> replaceAtomically(const std::string& path, std::string_view bytes) {
  const std::string directory(deletingLastPathComponent(path));
  if (auto created = createDirectories(directory, kPrivateDirectoryMode); !created) {
    return created;
  }
  std::string temporary = path + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) {
    return fileFailure("create a temporary file for", path);
  }
  const bool written = ::fchmod(file.get(), kPrivateFileMode) == 0 && writeAll(file.get(), bytes) &&
                       ::fsync(file.get()) == 0 && file.close() == 0;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return fileFailure("write", path);
  }
  syncDirectory(directory);
  return {};
}

struct ParsedDomain {
  DefaultsDictionary values;
  bool hadUnreadableEntries = false;
};

std::optional<ParsedDomain> parseDomain(std::string_view bytes) {
  auto json = parseJson(bytes);
  if (!json || !json->is_object()) {
    return std::nullopt;
  }
  ParsedDomain parsed;
  for (const auto& [key, tagged] : json->items()) {
    auto value = DefaultsValue::fromJson(tagged);
    if (value) {
      parsed.values.insert_or_assign(key, std::move(*value));
    } else {
      parsed.hadUnreadableEntries = true;
    }
  }
  return parsed;
}

}  // namespace

std::expected<DefaultsFile::Contents, FileError> DefaultsFile::read() const {
  auto bytes = readWholeFile(path_);
  if (!bytes) {
    if (bytes.error().errorNumber == ENOENT) {
      return Contents{};
    }
    return std::unexpected(bytes.error());
  }
  std::optional<ParsedDomain> parsed = parseDomain(*bytes);
  if (!parsed) {
    if (::rename(path_.c_str(), corruptPath().c_str()) != 0) {
      return std::unexpected(FileError::fromErrno(errno, "set aside the damaged file", path_));
    }
    return Contents{{}, true};
  }
  if (parsed->hadUnreadableEntries) {
    if (auto kept = replaceAtomically(corruptPath(), *bytes); !kept) {
      return std::unexpected(kept.error());
    }
  }
  return Contents{std::move(parsed->values), parsed->hadUnreadableEntries};
}

std::expected<void, FileError> DefaultsFile::write(const DefaultsDictionary& values) const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    json[key] = value.toJson();
  }
  return replaceAtomically(path_, jsonText(json, 2) + "\n");
}

std::expected<void, FileError> DefaultsFile::remove() const {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    return fileFailure("remove", path_);
  }
  return {};
}

}  // namespace quorrel
