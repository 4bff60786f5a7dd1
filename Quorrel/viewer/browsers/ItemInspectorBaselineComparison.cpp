/*
 * Turns the state of the growth comparison and the tiles now on screen into a comparison record
 * for one selected path. make visits the state: Ready goes on to look for a tile's fact, and the
 * other states become an Unavailable record with a short status and a sentence for the user. The
 * ready path first checks that the render belongs to the same starting scan, then asks the index
 * for the path itself, then for a tile that holds it. No state is kept between calls.
 */
#include "Quorrel/viewer/browsers/ItemInspectorBaselineComparison.h"

#include "platform/text/LocalizedInteger.h"

namespace quorrel {

namespace {

using Comparison = ItemInspectorBaselineComparison;

// Byte counts, delta and represented path stay unset here, which the inspector shows as missing
// values rather than zeros. The date is kept when the caller knows it.
Comparison inspectorUnavailableComparison(std::string_view path, std::optional<Timestamp> baselineDate,
                                          std::string status, std::string detail) {
  Comparison result;
  result.selectedPath = std::string(path);
  result.baselineDate = baselineDate;
  result.availability = Comparison::Unavailable{std::move(status), std::move(detail)};
  return result;
}

// Both parts must hold: tiles colored in another mode, or against another revision, need not carry
// the facts of this starting scan.
bool inspectorRenderMatches(const TreemapLayoutKey& key, const std::string& revisionID) {
  return key.semanticColorMode == SemanticColorMode::growthDelta && key.semanticBaselineRevisionID == revisionID;
}

// The fact of the tile laid out for the path, else of the tile for its nearest shown ancestor.
std::optional<DeltaTreemapCurrentFact> inspectorVisibleFact(std::string_view path,
                                                            const ItemInspectorVisibleTreemap& treemap) {
  if (auto exact = treemap.index->deltaTreemapFact(path, treemap.leaves)) {
    // Naming the asked path makes representedPath equal selectedPath, which tells the inspector
    // that the numbers are the item's own.
    exact->path = std::string(path);
    return exact;
  }
  const auto leaf = treemap.index->leafForPathOrAncestor(path, treemap.leaves);
  if (!leaf || leaf->deltaTreemapFact == nullptr) {
    return std::nullopt;
  }
  // Copied before the path is set, so the fact the leaf points to stays as it was. With /a/b
  // selected inside a collapsed tile /a, the answer is named /a and its sizes are those of /a.
  DeltaTreemapCurrentFact fact = *leaf->deltaTreemapFact;
  fact.path = leaf->path;
  return fact;
}

Comparison inspectorReadyComparison(std::string_view path, const std::optional<ItemInspectorVisibleTreemap>& treemap,
                                    const DeltaTreemapState::Ready& ready) {
  // Tested before the index, so a render of another mode or revision reads as still preparing,
  // while a matching render without an index or a fact reads as not represented.
  if (!treemap || !inspectorRenderMatches(treemap->key, ready.revisionID)) {
    return inspectorUnavailableComparison(path, ready.baselineDate, "Preparing visible comparison",
                                          "The starting scan is ready. Quorrel is still preparing the comparison "
                                          "for the visible Treemap tiles.");
  }
  const auto fact = treemap->index != nullptr ? inspectorVisibleFact(path, *treemap) : std::nullopt;
  if (!fact) {
    return inspectorUnavailableComparison(
        path, ready.baselineDate, "Not represented in the visible Treemap",
        "Navigate or zoom until the selected item is represented by a visible Treemap tile.");
  }
  Comparison result;
  result.selectedPath = std::string(path);
  result.representedPath = fact->path;
  result.currentBytes = fact->currentSize;
  result.baselineBytes = fact->baselineSize;
  result.delta = fact->delta;
  result.baselineDate = ready.baselineDate;
  result.availability = Comparison::Available{fact->change};
  return result;
}

}  // namespace

Comparison ItemInspectorBaselineComparison::make(std::string_view path,
                                                 const std::optional<ItemInspectorVisibleTreemap>& treemap,
                                                 const DeltaTreemapState& state) {
  const auto unavailable = [path](std::string status, std::string detail) {
    return inspectorUnavailableComparison(path, std::nullopt, std::move(status), std::move(detail));
  };
  // The branch is picked per alternative at compile time. The last else takes whatever is not
  // named above it, so a new alternative would get the text about no saved starting scan.
  return std::visit(
      [&](const auto& value) -> Comparison {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, DeltaTreemapState::Ready>) {
          return inspectorReadyComparison(path, treemap, value);
        } else if constexpr (std::is_same_v<Case, DeltaTreemapState::OverVisibleLimit>) {
          return unavailable("Visible-item limit reached", "Zoom into at most " + localizedInteger(value.maximum) +
                                                               " visible Treemap tiles to compare this selection.");
        } else if constexpr (std::is_same_v<Case, DeltaTreemapState::Failed>) {
          return unavailable("Unavailable", value.message);
        } else if constexpr (std::is_same_v<Case, DeltaTreemapState::Idle>) {
          return unavailable(
              "Not active", "Choose Growth Delta coloring in the Treemap to compare this item with the starting scan.");
        } else if constexpr (std::is_same_v<Case, DeltaTreemapState::WaitingForScan>) {
          return unavailable("Waiting for scan", "The comparison starts after the current scan completes.");
        } else if constexpr (std::is_same_v<Case, DeltaTreemapState::LoadingBaseline>) {
          return unavailable("Loading starting scan",
                             "Quorrel is loading the saved starting scan for the visible Treemap tiles.");
        } else {
          return unavailable("No saved starting scan",
                             "Choose Use This Scan in Growth to save a starting scan before comparing sizes.");
        }
      },
      state.value);
}

}  // namespace quorrel
