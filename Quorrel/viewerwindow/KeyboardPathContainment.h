#pragma once

#include <string_view>

namespace quorrel {

// Whether `path` starts with `folder` followed by "/" (a folder that already ends in "/", the
// root among them, is taken as it is): how the navigators tell an item inside a folder.
inline bool keyboardPathIsInside(std::string_view path, std::string_view folder) {
  if (folder.ends_with('/')) {
    return path.starts_with(folder);
  }
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace quorrel
