#include "platform/defaults/DefaultsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/format/LossyUTF8.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/RealPath.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateDirectoryMode = 0700;

std::expected<void, FileError> fileFailure(std::string operation, const std::string& path) {
  return std::unexpected(FileError::fromErrno(errno, std::move(operation), path));
}

// What was found at the file's path.
struct FileBytes {
  std::string bytes;
  std::optional<DefaultsFile::Damage> refusal;  // notRegularFile or tooLarge: nothing was read
};

// The file's bytes, at most `maximumBytes` of them. O_NONBLOCK keeps a FIFO from blocking the open.
std::expected<FileBytes, FileError> readBoundedFile(const std::string& path, std::size_t maximumBytes) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return std::unexpected(FileError::fromErrno(errno, "open", path));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "read information about", path));
  }
  if (!S_ISREG(status.st_mode)) {
    return FileBytes{{}, DefaultsFile::Damage::notRegularFile};
  }
  if (static_cast<std::uint64_t>(status.st_size) > maximumBytes) {
    return FileBytes{{}, DefaultsFile::Damage::tooLarge};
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
      return FileBytes{std::move(bytes), std::nullopt};
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (bytes.size() > maximumBytes) {  // grew while read
      return FileBytes{{}, DefaultsFile::Damage::tooLarge};
    }
  }
}

// Whether arrays and objects in the JSON `text` nest deeper than `maximumDepth`, told without
// parsing: brackets inside strings do not count.
bool nestsDeeperThan(std::string_view text, std::size_t maximumDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    if (inString) {
      if (byte == '\\') {
        ++at;
      } else if (byte == '"') {
        inString = false;
      }
    } else if (byte == '"') {
      inString = true;
    } else if (byte == '[' || byte == '{') {
      if (++depth > maximumDepth) {
        return true;
      }
    } else if ((byte == ']' || byte == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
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
  std::optional<DefaultsFile::Damage> damage;  // invalidText or unreadableEntries
};

// Whether an entry of a file read in its lossy form holds a replacement character, where the
// file's invalid bytes went: such an entry is not what was written.
bool holdsReplacement(const std::string& key, const nlohmann::json& value) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  return key.find(kReplacement) != std::string::npos || jsonText(value).find(kReplacement) != std::string::npos;
}

// The domain in `bytes`. We write only UTF-8, so bytes that are not are damage: the file is read
// in its lossy form, and only the entries they touched are dropped, never the whole domain.
std::optional<ParsedDomain> parseDomain(std::string_view bytes) {
  const bool validText = isValidUTF8(bytes);
  auto json = validText ? parseJson(bytes) : parseJson(lossyUTF8(bytes));
  if (!json || !json->is_object()) {
    return std::nullopt;
  }
  ParsedDomain parsed;
  if (!validText) {
    parsed.damage = DefaultsFile::Damage::invalidText;
  }
  for (const auto& [key, tagged] : json->items()) {
    const bool touched = !validText && holdsReplacement(key, tagged);
    auto value = DefaultsValue::fromJson(tagged);
    if (value && !touched) {
      parsed.values.insert_or_assign(key, std::move(*value));
    } else if (!parsed.damage) {
      parsed.damage = DefaultsFile::Damage::unreadableEntries;
    }
  }
  return parsed;
}

}  // namespace

std::expected<DefaultsFile::Contents, FileError> DefaultsFile::read() const {
  auto file = readBoundedFile(path_, maximumBytes);
  if (!file) {
    if (file.error().errorNumber == ENOENT) {
      return Contents{};
    }
    return std::unexpected(file.error());
  }
  if (file->refusal == Damage::notRegularFile) {
    return Contents{{}, Damage::notRegularFile};
  }
  std::optional<Damage> unusable = file->refusal;
  std::optional<ParsedDomain> parsed;
  if (!unusable && nestsDeeperThan(file->bytes, maximumDepth)) {
    unusable = Damage::nestedTooDeeply;
  }
  if (!unusable && !(parsed = parseDomain(file->bytes))) {
    unusable = Damage::unparseable;
  }
  if (unusable) {
    if (::rename(path_.c_str(), corruptPath().c_str()) != 0) {
      return std::unexpected(FileError::fromErrno(errno, "set aside the damaged file", path_));
    }
    return Contents{{}, unusable};
  }
  if (parsed->damage) {
    if (auto kept = replaceAtomically(corruptPath(), file->bytes); !kept) {
      return std::unexpected(kept.error());
    }
  }
  return Contents{std::move(parsed->values), parsed->damage};
}

std::expected<void, FileError> DefaultsFile::write(const DefaultsDictionary& values) const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    json[key] = value.toJson();
  }
  // A settings file that is a link (dot-file managers make them) stays one: its target is replaced.
  auto target = followingFinalLinks(path_);
  if (!target) {
    return std::unexpected(target.error());
  }
  return replaceAtomically(*target, jsonText(json, 2) + "\n");
}

std::expected<void, FileError> DefaultsFile::remove() const {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    return fileFailure("remove", path_);
  }
  return {};
}

}  // namespace quorrel
