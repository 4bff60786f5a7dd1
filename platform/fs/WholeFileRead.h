#pragma once

#include <expected>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// The whole content of the file at `path`, read into memory in one piece (no mapping, so a file
// changed or truncated afterwards cannot fault the reader).
std::expected<std::string, FileError> readWholeFile(const std::string& path);

}  // namespace quorrel
