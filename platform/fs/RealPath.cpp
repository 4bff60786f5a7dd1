#include "platform/fs/RealPath.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::expected<std::string, FileError> resolveRealPath(const std::string& path) {
  constexpr const char* kOperation = "resolve the real path of";
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, path));
  }
  return std::string(resolved.get());
}

}  // namespace quorrel
