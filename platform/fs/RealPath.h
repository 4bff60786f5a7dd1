#pragma once

#include <expected>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// The canonical absolute form of an existing path: every symbolic link, "." and ".." resolved
// (realpath(3)). Fails when a component is missing or unreadable.
std::expected<std::string, FileError> resolveRealPath(const std::string& path);

}  // namespace quorrel
