#include "core/coverage/DescendantPath.h"

#include "platform/fs/FilePath.h"

namespace quorrel {

bool isStrictDescendantPath(std::string_view path, std::string_view directory) {
  if (directory.empty()) {
    return isPathInside(path, "/");  // the prefix "/", so "/" itself too
  }
  if (directory == "/") {
    return path != "/" && isPathInside(path, "/");
  }
  if (directory.ends_with('/')) {
    return isPathInside(path, directory);  // a plain prefix test, the directory text included
  }
  return path != directory && isPathInside(path, directory);
}

bool isSameOrDescendantPath(std::string_view directory, std::string_view path) {
  return path == directory || isStrictDescendantPath(path, directory);
}

}  // namespace quorrel
