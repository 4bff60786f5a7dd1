#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorrel/layout/SemanticColorFacts.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/layout/SunburstLayout.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One drawn sunburst slice: the item's full path with its arc and ring.
using SunburstLaidOutSlice = SunburstSlice<std::string>;

// Lays out a subtree of the index as sunburst slices, keeping each item's facts beside them.
// Pure functions of their arguments; any thread.
class SunburstLayoutEngine {
 public:
  SunburstLayoutEngine() = delete;

  using Tree = SunburstNode<std::string>;

  // The facts of one slice's item.
  struct SliceInfo {
    NodeKind kind = NodeKind::file;
    std::string name;
    std::optional<std::string> topFolder;  // the laid-out root's child the item lies under
    std::int64_t hierarchyDepth = 0;       // 0 for the laid-out root
    Timestamp modifiedAt{};
    std::int64_t sharedCoreStringUTF8Bytes = 0;  // name and top folder, shared with the index

    // Only the fact `mode` colours by; the sunburst knows no growth or Watch activity.
    SemanticColorFacts semanticColorFacts(SemanticColorMode mode, std::optional<std::string_view> path) const;

    friend bool operator==(const SliceInfo&, const SliceInfo&) = default;
  };
  using SliceInfoMap = std::unordered_map<std::string, SliceInfo>;

  // The subtree down to `maxDepth` levels below `node`, children largest first, with the facts of
  // every node in it.
  static std::pair<Tree, SliceInfoMap> buildTree(const IndexNode& node, std::string_view path, std::int64_t maxDepth,
                                                 std::int64_t hierarchyDepth, std::optional<std::string> topFolder);
  static void placeSlices(const std::string& id, std::span<const Tree> children, std::int64_t ringDepth,
                          std::vector<SunburstLaidOutSlice>& slices, double startAngle, double endAngle,
                          double thickness);
  // Slices around the centre of `rect`, their rings filling the largest circle that fits it.
  static std::pair<std::vector<SunburstLaidOutSlice>, SliceInfoMap> layout(const IndexNode& node, std::string_view path,
                                                                          std::int64_t maxDepth, const LayoutRect& rect);
};

}  // namespace quorrel
