#include "platform/fs/DescriptorPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace quorrel {

std::optional<std::string> descriptorPath(int descriptor) {
  struct stat record {};
  if (descriptor < 0 || ::fstat(descriptor, &record) != 0 || record.st_nlink == 0) {
    return std::nullopt;
  }
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  // A full buffer may hold a cut path; a path of that length is not worth guessing at.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size() || buffer[0] != '/') {
    return std::nullopt;
  }
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace quorrel
