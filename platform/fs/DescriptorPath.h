#pragma once

#include <optional>
#include <string>

namespace quorrel {

// Where the open item `descriptor` lies now, as the kernel tracks it through renames
// (/proc/self/fd/N). None when that cannot be read, or when the item was removed (no links left),
// since its last path then names nothing.
std::optional<std::string> descriptorPath(int descriptor);

}  // namespace quorrel
