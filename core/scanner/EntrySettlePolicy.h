#pragma once

#include <sys/stat.h>

#include <functional>
#include <string_view>

#include "core/scanner/FilesystemEnumerationEntry.h"

namespace quorrel {

// The caller's settle decision for an entry, given its path (as the enumerator formed it) and its
// lstat record. The fast enumerator asks it on its worker, while the walk can still skip the
// entry; it must not block and must be safe to call from that thread.
using EntrySettlePolicy = std::function<EntrySettlement(std::string_view path, const struct stat& statBuffer)>;

}  // namespace quorrel
