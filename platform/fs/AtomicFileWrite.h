#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/fs/FileError.h"

namespace quorrel {

// Replaces the file at `path` with `bytes` so that the path holds either its former content or
// all of the new one, never a mixture, also across a crash: the bytes go to a new temporary file
// beside the target (same folder, so the same file system), are flushed to disk, and the
// temporary is renamed over the target. On any failure the temporary is removed and the target is
// left as it was. A new file gets the usual permissions (0666 less the process's umask).
std::expected<void, FileError> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quorrel
