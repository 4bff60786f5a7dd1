#pragma once

#include <optional>
#include <string>

#include "Quorrel/growth/DeltaTreemapState.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What a screen reader hears of the treemap: which folder it shows, the selected tile with its
// path, kind, size, colour meaning, AI-model mark and Growth change, and how to move on.
struct TreemapAccessibilityText {
  std::string label;
  std::string value;
  std::string hint;

  struct Inputs {
    std::string parentPath;
    const TreemapLayoutSnapshot::LaidOutLeaf* selectedTile = nullptr;
    SemanticColorMode mode = SemanticColorMode::modifiedAge;
    ColorTheme theme = ColorTheme::casino;
    bool aiModelPatternEnabled = true;
    Timestamp referenceDate{};
    std::optional<Timestamp> horizonDate;
    DeltaTreemapState deltaState;
  };

  static TreemapAccessibilityText of(const Inputs& inputs);
  // "File", "Directory" or "Symbolic link", as every visualisation says an item's kind.
  static std::string kindWord(NodeKind kind);

  friend bool operator==(const TreemapAccessibilityText&, const TreemapAccessibilityText&) = default;
};

}  // namespace quorrel
