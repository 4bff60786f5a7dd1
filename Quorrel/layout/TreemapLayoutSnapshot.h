#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/analysiswindows/DeltaTreemapCurrentFact.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/LocalModelArtifact.h"
#include "Quorrel/layout/SemanticColorFacts.h"
#include "Quorrel/layout/SemanticColorMode.h"
#include "Quorrel/layout/SquarifiedTreemap.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "core/index/tree/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One finished treemap layout: the key it was made for, the drawn tiles and the frames of the
// folders that were divided, in the order the layout emitted them (depth first, each folder's
// children largest first, a container before the tiles inside it). A tile carries all that
// colouring, labels, hit testing and captions need, so nothing downstream goes back to the index.
// Immutable values; pass them between threads freely.
struct TreemapLayoutSnapshot {
  // A recognised local AI-model tile: the tools whose files it holds; `isAggregate` when it
  // stands for a whole folder whose every file was recognised.
  struct AIModelTileMark {
    std::set<LocalModelArtifactProvider> providers;
    bool isAggregate = false;

    // The providers' display names in ascending order joined by ", "; "Recognized AI model"
    // without providers.
    std::string label() const;

    friend bool operator==(const AIModelTileMark&, const AIModelTileMark&) = default;
  };

  struct LaidOutLeaf {
    std::string path;  // the pseudo path of a synthetic tile
    std::string name;
    NodeKind kind = NodeKind::file;
    std::int64_t currentSize = 0;
    // Only for a folder drawn as one tile while a kind is highlighted: whether its subtree holds
    // that kind (the set holds it) or not (empty).
    std::optional<std::set<FileKindCategory>> containedCategories;
    std::int64_t depth = 0;  // 0 the laid-out root; -1 free space, -2 other used space
    std::optional<std::string> semanticTopFolder;
    std::optional<Timestamp> semanticModifiedAt;
    // UTF-8 bytes of name and top folder: strings the index holds too, counted apart by the
    // retained-memory estimate.
    std::uint64_t sharedCoreStringUTF8Bytes = 0;
    std::optional<AIModelTileMark> aiModelMark;
    std::optional<DeltaTreemapCurrentFact> deltaTreemapFact;  // filled in later by render updates
    LayoutRect rect;  // points, top-left origin

    // The one fact `mode` colours by; Watch activity is always unknown here.
    SemanticColorFacts semanticColorFacts(SemanticColorMode mode) const;

    friend bool operator==(const LaidOutLeaf&, const LaidOutLeaf&) = default;
  };

  // A folder below the laid-out root that was divided into child tiles.
  struct LaidOutContainer {
    std::string path;
    std::int64_t depth = 0;
    LayoutRect rect;

    friend bool operator==(const LaidOutContainer&, const LaidOutContainer&) = default;
  };

  TreemapLayoutKey key;
  std::vector<LaidOutLeaf> leaves;
  std::vector<LaidOutContainer> containers;

  friend bool operator==(const TreemapLayoutSnapshot&, const TreemapLayoutSnapshot&) = default;
};

// The signed bytes of a size change, saturating at the ends of the signed 64-bit range.
std::int64_t signedDeltaBytes(const DeltaTreemapSignedBytes& delta) noexcept;

}  // namespace quorrel
