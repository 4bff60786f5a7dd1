#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Quorrel/viewer/window/SelectionPathSet.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// How many items a browser selection holds and what they take on disk, measured on a scanned
// tree.
struct SelectionSizeSummary {
  std::size_t itemCount = 0;
  std::optional<std::int64_t> allocatedBytes;  // nothing when any item is unresolved or the sum overflows
  std::size_t unresolvedCount = 0;

  friend bool operator==(const SelectionSizeSummary&, const SelectionSizeSummary&) = default;

  // Measures `paths` on the tree `root` of `rootPath`: an item below another selected one is
  // counted in that one's size only; an item outside the root, missing from the tree or of
  // negative size is unresolved. Reads the immutable tree only, so any thread may run it, and off
  // the main queue it should: it sorts the paths and walks each down from its neighbour's folder. When `stop` is requested it gives
  // up, with every item unresolved.
  static SelectionSizeSummary measure(const SelectionPathSet& paths, const IndexNode* root,
                                      std::string_view rootPath, std::stop_token stop = {});
};

}  // namespace quorrel
