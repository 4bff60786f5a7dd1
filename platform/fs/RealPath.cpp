#include "platform/fs/RealPath.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

}  // namespace

std::expected<std::string, FileError> resolveRealPath(const std::string& path) {
  constexpr const char* kOperation = "resolve the real path of";
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
  if (!resolved) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, path));
  }
  return std::string(resolved.get());
}

}  // namespace quorrel
