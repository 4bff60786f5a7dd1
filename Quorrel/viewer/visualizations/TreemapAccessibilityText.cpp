/*
 * Builds the label, value and hint a screen reader speaks for the treemap from one Inputs value,
 * keeping no state. of() gives general wording when no tile is selected and otherwise has
 * treemapTileValue() describe the tile. That description starts with fixed parts and appends the
 * model mark and the growth change only where they apply.
 */
#include "Quorrel/viewer/visualizations/TreemapAccessibilityText.h"

#include "Quorrel/growth/DeltaTreemapTilePresentation.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

std::string treemapTileValue(const TreemapAccessibilityText::Inputs& in, const TreemapLayoutSnapshot::LaidOutLeaf& tile) {
  const std::string name = displayedName(tile.name.view());
  const auto descriptor = SemanticColorPolicy::descriptor(tile.semanticColorFacts(in.mode), in.mode, in.theme,
                                                          in.referenceDate, in.horizonDate);
  std::string value = name + ", Path " + displayedName(tile.path) + ", " + TreemapAccessibilityText::kindWord(tile.kind) + ", Allocated " +
                      formatFileByteCount(tile.currentSize) + ", " + std::string(displayName(in.mode)) + ": " +
                      descriptor.label;
  // A mark on a single file with the pattern enabled adds ", Recognized ", the mark's label, "
  // model file" and ", shown with diagonal stripes".
  if (tile.aiModelMark) {
    value += ", Recognized " + tile.aiModelMark->label() +
             (tile.aiModelMark->isAggregate ? " model-only aggregate" : " model file") +
             (in.aiModelPatternEnabled ? ", shown with diagonal stripes" : "");
  }
  // get_if gives null while the state holds another alternative, so `ready` must be checked before
  // its baseline date is read. The tile also needs its own growth fact, or nothing is added.
  const auto* ready = std::get_if<DeltaTreemapState::Ready>(&in.deltaState.value);
  if (in.mode == SemanticColorMode::growthDelta && ready != nullptr && tile.deltaTreemapFact != nullptr) {
    value += ", " + DeltaTreemapTilePresentation::of(name, *tile.deltaTreemapFact, ready->baselineDate).accessibilityValue;
  }
  return value;
}

}  // namespace

// The switch has no default, so compilers that check enum switches can warn when a new kind is
// added. Until it gets a case, such a kind reads as "File". The sunburst's text uses these words
// too.
std::string TreemapAccessibilityText::kindWord(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory:
      return "Directory";
    case NodeKind::symlink:
      return "Symbolic link";
    case NodeKind::file:
      break;
  }
  return "File";
}

TreemapAccessibilityText TreemapAccessibilityText::of(const Inputs& inputs) {
  TreemapAccessibilityText text;
  text.label = "Treemap visualization for " + displayedName(inputs.parentPath);
  // Returns before the tile is dereferenced, both for its value and for the name in the hint.
  if (inputs.selectedTile == nullptr) {
    text.value = "No visible tile selected. Color meaning: " + std::string(displayName(inputs.mode)) + ".";
    text.hint =
        "Use an arrow key to select a visible tile. Return opens it, and Space previews it. The file table provides "
        "an equivalent list.";
    return text;
  }
  text.value = treemapTileValue(inputs, *inputs.selectedTile);
  text.hint = "Use arrow keys to move between visible tiles. Return opens " +
              displayedName(inputs.selectedTile->name.view()) + ", and Space previews it.";
  return text;
}

}  // namespace quorrel
