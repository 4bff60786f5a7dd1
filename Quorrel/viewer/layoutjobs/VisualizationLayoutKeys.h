#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/IcicleLayoutKey.h"
#include "Quorrel/layout/SunburstLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class UserDefaults;

// A view's size in pixels: points times the display scale, rounded half away from zero.
struct VisualizationPixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;

  // Nothing for a size a view cannot have: a side or product that is not positive, not finite or
  // beyond an int, which would otherwise reach the rasteriser as an absurd allocation.
  static std::optional<VisualizationPixelSize> of(double width, double height, double scale);
};

// How a request wants its picture coloured.
struct VisualizationColoring {
  ColorMode colorMode = ColorMode::light;
  ColorTheme colorTheme = ColorTheme::casino;
  SemanticColorMode semanticColorMode = SemanticColorMode::fileKind;
  std::optional<Timestamp> ageHorizon;
};

// The four display settings a treemap key carries, read from the store at every request.
struct TreemapDisplaySettings {
  bool recognizedAIModelPatternEnabled = true;
  FreeSpaceStyle freeSpaceStyle = FreeSpaceStyle::solid;
  FreeSpacePlacement freeSpacePlacement = FreeSpacePlacement::left;
  TreemapVerticalOrdering verticalOrdering = TreemapVerticalOrdering::balanced;

  static TreemapDisplaySettings read(const UserDefaults& defaults);
};

// What of a viewer's state shapes a layout key.
struct VisualizationKeyState {
  std::string rootPath;
  std::string zoomedPath;
  std::uint64_t indexVersion = 0;
  std::optional<FileKindCategory> highlightedCategory;
  Timestamp now;
  // The treemap's capacity tiles.
  bool showFreeSpace = false;
  bool showOtherUsedSpace = true;
  std::int64_t freeBytes = 0;
  std::optional<std::int64_t> capacityBytes;
  StorageAccountingScanScope scanScope = StorageAccountingScanScope::unknown;
  std::int64_t rootSize = 0;
  std::optional<std::string> growthBaselineRevisionID;
};

// The semantic colouring a sunburst draws for `mode`: it knows no growth or Watch activity, which
// its callers ask for as file kinds.
SemanticColorMode sunburstSemanticColorMode(SemanticColorMode mode);

TreemapLayoutKey makeTreemapLayoutKey(const VisualizationKeyState& state, const VisualizationColoring& coloring,
                                      const TreemapDisplaySettings& settings, VisualizationPixelSize pixels);
SunburstLayoutKey makeSunburstLayoutKey(const VisualizationKeyState& state, const VisualizationColoring& coloring,
                                        VisualizationPixelSize pixels);
// Whether two treemap keys lay out the same tiles, so a render of one only needs drawing again
// in the other's colours (colours, pattern, baseline, times and the free-space style may differ).
bool sharesTreemapGeometry(const TreemapLayoutKey& a, const TreemapLayoutKey& b);

IcicleLayoutKey makeIcicleLayoutKey(const VisualizationKeyState& state, ColorMode colorMode, ColorTheme colorTheme,
                                    VisualizationPixelSize pixels);

}  // namespace quorrel
