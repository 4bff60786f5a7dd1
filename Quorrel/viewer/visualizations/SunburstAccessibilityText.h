#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/SunburstLayoutEngine.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "core/index/records/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What a screen reader hears of the sunburst: which folder it shows, coloured how and with which
// file kind highlighted; the drawn slice standing for the selection with its path, kind, size,
// file kind and colour meaning; and how to move on.
struct SunburstAccessibilityText {
  std::string label;
  std::string value;
  std::string hint;

  // The selected slice's item, as the tree has it.
  struct Item {
    std::string path;  // the slice's
    std::string name;
    NodeKind kind = NodeKind::file;
    std::int64_t size = 0;
  };

  struct Inputs {
    std::string parentPath;
    std::optional<FileKindCategory> highlightedCategory;
    SemanticColorMode mode = SemanticColorMode::fileKind;
    ColorTheme theme = ColorTheme::casino;
    std::optional<Item> selected;  // none: no drawn slice stands for the selection
    const SunburstLayoutEngine::SliceInfo* selectedInfo = nullptr;  // the render's facts of it
    Timestamp referenceDate{};
    std::optional<Timestamp> horizonDate;
  };

  static SunburstAccessibilityText of(const Inputs& inputs);

  friend bool operator==(const SunburstAccessibilityText&, const SunburstAccessibilityText&) = default;
};

}  // namespace quorrel
