#pragma once

#include <optional>
#include <span>
#include <vector>

#include "Quorrel/growth/DeltaTreemapTilePresentation.h"
#include "Quorrel/growth/DeltaTreemapVisibleItem.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the Growth comparison takes from laid-out tiles: one item per real tile, in leaf order,
// with its path, kind and current size; the free-space and other-used-space strips have no
// counterpart in a starting scan and are left out.
std::vector<DeltaTreemapVisibleItem> deltaTreemapVisibleItems(
    std::span<const TreemapLayoutSnapshot::LaidOutLeaf> leaves);

// The Growth caption of a tile compared with the starting scan of `baselineDate`, under its name as
// shown; nothing for a tile that carries no Growth fact.
std::optional<DeltaTreemapTilePresentation> deltaTreemapTilePresentation(const TreemapLayoutSnapshot::LaidOutLeaf& leaf,
                                                                         Timestamp baselineDate);

}  // namespace quorrel
