#pragma once

#include <functional>
#include <string_view>

namespace quorrel {

// Told of a folder below the root just before it is listed, with the descriptor it is listed
// through (open for the call only), or -1 when the caller has none.
using FolderListingHook = std::function<void(std::string_view path, int descriptor)>;

}  // namespace quorrel
