#pragma once

#include <cstdint>
#include <string_view>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What a viewer's parts read of the tree the window shows, at the moment they ask: valid until the
// main queue moves on.
struct ViewerShownTree {
  const IndexNode* root = nullptr;  // none before the first tree and after stop()
  std::string_view rootPath;
  std::uint64_t version = 0;
  bool scanComplete = false;
};

}  // namespace quorrel
