/*
 * Reads this process's mount table and finds the mount that holds a path. The text is read whole,
 * cut into lines, then into fields, and escapes are decoded last. mountContaining asks statx about
 * the item and then looks for the matching entry. Nothing is cached: the table is read again for
 * each lookup, so the two steps see the system at slightly different moments.
 */
#include "platform/fs/MountInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kMountTablePath = "/proc/self/mountinfo";

// Empty pieces are kept, since fields are found by position: "a  b" with two spaces gives "a", ""
// and "b". The views point into `line`.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // With <= a trailing space still yields its last, empty field, and an empty line yields one
  // empty field.
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

template <typename Integer>
std::optional<Integer> parseDecimal(std::string_view text) {
  Integer value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first byte that is no digit, so the whole text must be used up: "12x"
  // is refused. Overflow arrives as an error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// "major:minor" as a device number.
std::optional<std::uint64_t> parseDevice(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const auto major = parseDecimal<unsigned int>(text.substr(0, colon));
  const auto minor = parseDecimal<unsigned int>(text.substr(colon + 1));
  if (!major || !minor) {
    return std::nullopt;
  }
  return makedev(*major, *minor);
}

// The value of the first option starting with `prefix` ("upperdir=/x" gives "/x"), or nothing.
std::string_view optionValue(std::string_view options, std::string_view prefix) {
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t end = options.find(',', start);
    if (end == std::string_view::npos) {
      end = options.size();
    }
    const std::string_view option = options.substr(start, end - start);
    // The prefix carries its "=", so a longer option name that merely begins alike does not match.
    // An option with an empty value looks the same as an absent one.
    if (option.starts_with(prefix)) {
      return option.substr(prefix.size());
    }
    start = end + 1;
  }
  return {};
}

// Fields: id parent major:minor root mountPoint options [optional fields...] - type source superOptions
std::optional<MountInfo> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = splitFields(line);
  // Six fields come first, then a varying number of optional ones up to "-". In "25 1 8:2 / / rw
  // shared:1 - ext4 /dev/sda2 rw" the separator is at 7, the type at 8 and the source at 9.
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") {
    ++separator;
  }
  // Type and source must follow the separator. As that index is at least 6, passing this test also
  // proves that fields 0 to 5 exist. The super options may be absent and are tested for where they
  // are used.
  if (separator + 2 >= fields.size()) {
    return std::nullopt;
  }
  const auto mountID = parseDecimal<std::uint64_t>(fields[0]);
  const auto device = parseDevice(fields[2]);
  if (!mountID || !device) {
    return std::nullopt;
  }
  // The mount's own options are field 6; the file system's own options follow its source.
  const bool isReadOnly = hasMountOption(fields[5], "ro") ||
                          (separator + 3 < fields.size() && hasMountOption(fields[separator + 3], "ro"));
  // The values are matched to MountInfo's members by position, and several neighbours are strings,
  // so reordering the members would swap them without a compile error. Decoding waits until here
  // because a decoded name may hold the spaces that separate fields.
  return MountInfo{*mountID,
                   *device,
                   unescapeMountTableField(fields[3]),
                   unescapeMountTableField(fields[4]),
                   unescapeMountTableField(fields[separator + 1]),
                   unescapeMountTableField(fields[separator + 2]),
                   isReadOnly,
                   separator + 3 < fields.size() ? unescapeMountTableField(optionValue(fields[separator + 3], "upperdir=")) : ""};
}

std::expected<std::string, FileError> readMountTable() {
  const int fd = open(kMountTablePath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(FileError::fromErrno(errno, "read the mount table", kMountTablePath));
  }
  std::string text;
  char buffer[16384];
  // The size of a /proc file is not known beforehand, so reading goes on until read returns 0.
  while (true) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      close(fd);
      return std::unexpected(FileError::fromErrno(error, "read the mount table", kMountTablePath));
    }
    if (count == 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return text;
}

}  // namespace

std::string unescapeMountTableField(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    // A backslash counts as an escape only with three octal digits after it; a cut-off "\04" is
    // copied as it stands.
    if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The mask below keeps values above 255, such
      // as "\777", within one byte.
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      text += static_cast<char>(value & 0xFF);
      // Skips the three digits; the loop's own step passes the backslash.
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool hasMountOption(std::string_view options, std::string_view option) {
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t end = options.find(',', start);
    if (end == std::string_view::npos) {
      end = options.size();
    }
    // Whole options are compared, so "ro" is not found in "rw,errors=remount-ro".
    if (options.substr(start, end - start) == option) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

std::vector<MountInfo> parseMountInfo(std::string_view text) {
  std::vector<MountInfo> mounts;
  std::size_t start = 0;
  // With < the newline that ends the text does not start another line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (auto mount = parseLine(text.substr(start, end - start))) {
      mounts.push_back(std::move(*mount));
    }
    start = end + 1;
  }
  return mounts;
}

std::expected<std::vector<MountInfo>, FileError> readMountInfo() {
  auto table = readMountTable();
  if (!table) {
    return std::unexpected(std::move(table.error()));
  }
  return parseMountInfo(*table);
}

std::expected<MountInfo, FileError> mountContaining(const std::string& path) {
  constexpr const char* kOperation = "find the mount holding";
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  struct statx buffer {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &buffer) != 0) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, path));
  }
  const auto mounts = readMountInfo();
  if (!mounts) {
    return std::unexpected(mounts.error());
  }
  // The mount ID names the mount exactly, even where several share a device (bind mounts,
  // stacked mounts). Kernels before 5.8 lack it; then the last mount of the device is the best
  // guess, as later mounts cover earlier ones.
  const bool hasMountID = (buffer.stx_mask & STATX_MNT_ID) != 0;
  const std::uint64_t device = makedev(buffer.stx_dev_major, buffer.stx_dev_minor);
  // Walking from the end matters for the match by device: of two mounts sharing 8:2, the later one
  // is returned.
  for (auto mount = mounts->rbegin(); mount != mounts->rend(); ++mount) {
    if (hasMountID ? mount->mountID == buffer.stx_mnt_id : mount->device == device) {
      return *mount;
    }
  }
  // ENOENT means here that no entry matched; statx has already found the item itself.
  return std::unexpected(FileError::fromErrno(ENOENT, kOperation, path));
}

}  // namespace quorrel
