/*
 * Turns two folders of symbolic links into maps from device number to link name, so that later
 * lookups need no disk access. Labels are unescaped once while reading; UUIDs are kept as the
 * links spell them. blockDeviceOf supplies the device number to look up for a mount.
 */
#include "platform/fs/BlockDeviceNames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Every entry of `directory` that leads to a block device, by that device's number.
std::map<dev_t, std::string> readLinksToBlockDevices(const std::string& directoryPath) {
  std::map<dev_t, std::string> names;
  DIR* directory = opendir(directoryPath.c_str());
  if (directory == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    struct stat target {};
    // The zero flags make fstatat follow the link, so st_rdev is the number of the device it leads
    // to. A dangling link fails here and is skipped.
    if (fstatat(dirfd(directory), entry->d_name, &target, 0) == 0 && S_ISBLK(target.st_mode)) {
      // When several links lead to one device, emplace keeps the first one read.
      names.emplace(target.st_rdev, entry->d_name);
    }
  }
  closedir(directory);
  return names;
}

int hexDigit(char character) {
  if (character >= '0' && character <= '9') {
    return character - '0';
  }
  const int lower = std::tolower(static_cast<unsigned char>(character));
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// udev writes a byte it cannot keep in a link name (space, "/", ...) as "\xHH".
std::string decodeUdevEscapes(const std::string& name) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // All four characters must be present and both digits valid, otherwise the backslash is copied
    // as it is. For "\x20" the digits give 2 * 16 + 0 = 32, a space; the loop's own increment then
    // steps past the fourth character.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexDigit(name[i + 2]) >= 0 &&
        hexDigit(name[i + 3]) >= 0) {
      text += static_cast<char>(hexDigit(name[i + 2]) * 16 + hexDigit(name[i + 3]));
      i += 3;
    } else {
      text += name[i];
    }
  }
  return text;
}

std::optional<std::string> find(const std::map<dev_t, std::string>& names, dev_t device) {
  const auto found = names.find(device);
  return found == names.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

BlockDeviceNames BlockDeviceNames::read(const std::string& uuidDirectory, const std::string& labelDirectory) {
  BlockDeviceNames names;
  names.uuids_ = readLinksToBlockDevices(uuidDirectory);
  names.labels_ = readLinksToBlockDevices(labelDirectory);
  for (auto& [device, label] : names.labels_) {
    label = decodeUdevEscapes(label);
  }
  return names;
}

std::optional<std::string> BlockDeviceNames::uuid(dev_t blockDevice) const { return find(uuids_, blockDevice); }

std::optional<std::string> BlockDeviceNames::label(dev_t blockDevice) const { return find(labels_, blockDevice); }

std::optional<dev_t> blockDeviceOf(const MountInfo& mount) {
  struct stat source {};
  // A source such as "tmpfs" or "host:/export" is no device path, so stat is not tried on it.
  if (mount.source.starts_with("/dev/") && !hasEmbeddedNul(mount.source) && stat(mount.source.c_str(), &source) == 0 &&
      S_ISBLK(source.st_mode)) {
    return source.st_rdev;
  }
  // Major 0 numbers the anonymous devices of file systems without a disk.
  if (major(mount.device) != 0) {
    return static_cast<dev_t>(mount.device);
  }
  return std::nullopt;
}

}  // namespace quorrel
