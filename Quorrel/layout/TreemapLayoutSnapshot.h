#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/LocalModelArtifact.h"
#include "Quorrel/layout/SemanticColorFacts.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/layout/SmallEnumSet.h"
#include "Quorrel/layout/SquarifiedTreemap.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "core/index/records/NodeKind.h"
#include "core/index/tree/NodeName.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One finished treemap layout: the key it was made for, the drawn tiles and the frames of the
// folders that were divided, in the order the layout emitted them (depth first, each folder's
// children largest first, a container before the tiles inside it). A tile carries all that
// colouring, labels, hit testing and captions need, so nothing downstream goes back to the index.
// Immutable values; pass them between threads freely.
//
// A layout of a large tree holds hundreds of thousands of tiles, so a tile is kept small: names
// are 8-byte name handles (short ones inline, a tile's top folder shared by the tiles below it),
// sets are bit sets, and the Growth fact, absent from every fresh layout, is one shared pointer.
struct TreemapLayoutSnapshot {
  // A recognised local AI-model tile: the tools whose files it holds; `isAggregate` when it
  // stands for a whole folder whose every file was recognised.
  struct AIModelTileMark {
    SmallEnumSet<LocalModelArtifactProvider> providers;
    bool isAggregate = false;

    // The providers' display names in ascending order joined by ", "; "Recognized AI model"
    // without providers.
    std::string label() const;

    friend bool operator==(const AIModelTileMark&, const AIModelTileMark&) = default;
  };

  struct LaidOutLeaf {
    std::string path;  // the pseudo path of a synthetic tile
    NodeName name;
    std::int64_t currentSize = 0;
    std::int64_t depth = 0;  // 0 the laid-out root; -1 free space, -2 other used space
    std::optional<NodeName> semanticTopFolder;
    std::optional<Timestamp> semanticModifiedAt;
    // UTF-8 bytes of name and top folder: strings the index holds too, counted apart by the
    // retained-memory estimate.
    std::uint64_t sharedCoreStringUTF8Bytes = 0;
    // Filled in later by render updates; none in a fresh layout.
    std::shared_ptr<const DeltaTreemapCurrentFact> deltaTreemapFact;
    LayoutRect rect;  // points, top-left origin
    // The small fields together at the end, where they share one word: a tile takes 160 bytes.
    //
    // Only for a folder drawn as one tile while a kind is highlighted: whether its subtree holds
    // that kind (the set holds it) or not (empty).
    std::optional<SmallEnumSet<FileKindCategory>> containedCategories;
    std::optional<AIModelTileMark> aiModelMark;
    NodeKind kind = NodeKind::file;
    // False only when the layout found that no folder or name along the path mentions a tool's
    // storage folder, which spares the file-kind category a scan of the whole path for each tile.
    // A fact of the path: not compared.
    bool pathMayNameToolStorage = true;

    // The one fact `mode` colours by; Watch activity is always unknown here.
    SemanticColorFacts semanticColorFacts(SemanticColorMode mode) const;

    // Every field equal; Growth facts by value.
    friend bool operator==(const LaidOutLeaf& a, const LaidOutLeaf& b) {
      const bool factsEqual = a.deltaTreemapFact == nullptr || b.deltaTreemapFact == nullptr
                                  ? a.deltaTreemapFact == b.deltaTreemapFact
                                  : *a.deltaTreemapFact == *b.deltaTreemapFact;
      return a.path == b.path && a.name == b.name && a.kind == b.kind && a.currentSize == b.currentSize &&
             a.containedCategories == b.containedCategories && a.depth == b.depth &&
             a.semanticTopFolder == b.semanticTopFolder && a.semanticModifiedAt == b.semanticModifiedAt &&
             a.sharedCoreStringUTF8Bytes == b.sharedCoreStringUTF8Bytes && a.aiModelMark == b.aiModelMark &&
             factsEqual && a.rect == b.rect;
    }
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
