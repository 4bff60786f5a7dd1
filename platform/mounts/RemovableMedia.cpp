#include "platform/mounts/RemovableMedia.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fmt/format.h>

namespace quorrel {
namespace {

// The first byte of a small attribute file, or 0 when it cannot be read.
char readFirstByte(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  char byte = 0;
  const ssize_t count = read(fd, &byte, 1);
  close(fd);
  return count == 1 ? byte : 0;
}

bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

bool isOnRemovableMedia(dev_t blockDevice, const std::string& sysRoot) {
  const std::string device = fmt::format("{}/dev/block/{}:{}", sysRoot, major(blockDevice), minor(blockDevice));
  // A partition's directory lies inside its disk's, which carries the attribute.
  const std::string disk = exists(device + "/partition") ? device + "/.." : device;
  return readFirstByte(disk + "/removable") == '1';
}

}  // namespace quorrel
