#pragma once

#include <expected>
#include <string>
#include <sys/types.h>

#include "platform/fs/FileError.h"

namespace quorrel {

// Creates `directory` and any missing parents with `mode` (less the umask); an existing folder
// is fine, an existing item of another kind is notADirectory.
std::expected<void, FileError> createDirectories(const std::string& directory, mode_t mode);

}  // namespace quorrel
