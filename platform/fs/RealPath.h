#pragma once

#include <expected>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// The canonical absolute form of an existing path: every symbolic link, "." and ".." resolved
// (realpath(3)). Fails when a component is missing or unreadable.
std::expected<std::string, FileError> resolveRealPath(const std::string& path);

// The file that `path` stands for once its final symbolic links are followed, one after another
// (a relative target read from its link's folder), the folders on the way left as they are:
// `path` itself when it is no link or names nothing, the target of a dangling link as it reads.
// Where a writer replaces that file, a link that a user (or a dot-file manager) put at `path`
// stays a link. Fails after 40 links (ELOOP), or when a link cannot be read.
std::expected<std::string, FileError> followingFinalLinks(const std::string& path);

}  // namespace quorrel
