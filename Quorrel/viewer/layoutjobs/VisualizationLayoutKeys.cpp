/*
 * Turns a viewer's state, colouring and display settings into the keys that identify treemap,
 * sunburst and icicle layouts. Sizes in points are first turned into whole pixels, and a size that
 * cannot be drawn yields no value. Treemap keys also carry the free, unscanned and scanned byte
 * counts, which apply only when the view is zoomed to the scan root. Fields that do not apply are
 * set to fixed values or left at their defaults, so irrelevant changes do not make two keys
 * differ.
 */
#include "Quorrel/viewer/layoutjobs/VisualizationLayoutKeys.h"

#include <cmath>
#include <limits>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/SemanticTimeKeys.h"

namespace quorrel {
namespace {

// A length of 100.25 points at scale 2 gives 200.5 and rounds to 201, while 0.2 points at scale 1
// rounds to 0 and gives nothing.
std::optional<std::int64_t> layoutPixelLength(double points, double scale) {
  const double product = std::round(points * scale);  // halves away from zero
  // The range is checked before the cast, because converting NaN or an out-of-range double to an
  // integer is undefined.
  if (!std::isfinite(product) || product < 1 || product > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(product);
}

// The tile of used space the scan did not see, at the root of a scan whose volume reports a
// capacity that holds the free space and the tree.
std::int64_t unscannedSpaceBytesOf(const VisualizationKeyState& state, bool atRoot) {
  if (!atRoot || !state.showOtherUsedSpace || state.scanScope == StorageAccountingScanScope::unknown ||
      !state.capacityBytes || *state.capacityBytes < 1 || state.freeBytes < 0 || *state.capacityBytes < state.freeBytes ||
      state.rootSize < 0) {
    return 0;
  }
  // With capacity 1000, free 300 and a tree of 600, 100 bytes remain. A tree of 800 would give
  // -100, which is clamped to 0.
  return std::max<std::int64_t>(0, *state.capacityBytes - (state.freeBytes + state.rootSize));
}

// The volume's used bytes when the tree claims more than that: the scanned strip is then weighed
// by what the volume reports.
std::optional<std::int64_t> scannedCapacityBytesOf(const VisualizationKeyState& state, bool atRoot) {
  if (!atRoot || !state.capacityBytes || *state.capacityBytes < 0 || state.freeBytes < 0 || state.rootSize < 0) {
    return std::nullopt;
  }
  const std::int64_t used = *state.capacityBytes - state.freeBytes;
  // With capacity 1000 and free 300, used is 700: a tree of 800 yields 700, while a tree of 700 or
  // less yields nothing. A value here therefore never coincides with a positive unscanned size.
  if (used < 0 || used >= state.rootSize) {
    return std::nullopt;
  }
  return used;
}

}  // namespace

std::optional<VisualizationPixelSize> VisualizationPixelSize::of(double width, double height, double scale) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
  if (!(width > 0) || !(height > 0)) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> pixelWidth = layoutPixelLength(width, scale);
  const std::optional<std::int64_t> pixelHeight = layoutPixelLength(height, scale);
  if (!pixelWidth || !pixelHeight) {
    return std::nullopt;
  }
  return VisualizationPixelSize{*pixelWidth, *pixelHeight};
}

TreemapDisplaySettings TreemapDisplaySettings::read(const UserDefaults& defaults) {
  return {SettingsStore::recognizedAIModelsPatternEnabled(defaults), SettingsStore::freeSpaceStyle(defaults),
          SettingsStore::freeSpacePlacement(defaults), SettingsStore::treemapVerticalOrdering(defaults)};
}

// Growth and recent-activity colouring fall back to file kind here. makeSunburstLayoutKey does not
// apply this mapping itself; it copies the mode it is given.
SemanticColorMode sunburstSemanticColorMode(SemanticColorMode mode) {
  return mode == SemanticColorMode::growthDelta || mode == SemanticColorMode::recentWatchActivity
             ? SemanticColorMode::fileKind
             : mode;
}

TreemapLayoutKey makeTreemapLayoutKey(const VisualizationKeyState& state, const VisualizationColoring& coloring,
                                      const TreemapDisplaySettings& settings, VisualizationPixelSize pixels) {
  const bool atRoot = state.zoomedPath == state.rootPath;
  const bool freeSpaceShown = atRoot && state.showFreeSpace;
  TreemapLayoutKey key;
  key.rootPath = state.rootPath;
  key.zoomedPath = state.zoomedPath;
  key.indexVersion = state.indexVersion;
  key.pixelWidth = pixels.width;
  key.pixelHeight = pixels.height;
  key.colorMode = coloring.colorMode;
  key.colorTheme = coloring.colorTheme;
  key.semanticColorMode = coloring.semanticColorMode;
  key.recognizedAIModelPatternEnabled = settings.recognizedAIModelPatternEnabled;
  // The baseline enters the key only under growth colouring, so choosing another one leaves keys
  // in the other modes equal.
  if (coloring.semanticColorMode == SemanticColorMode::growthDelta) {
    key.semanticBaselineRevisionID = state.growthBaselineRevisionID;
  }
  key.semanticReferenceTime = semanticReferenceTimeBucket(coloring.semanticColorMode, state.now);
  key.semanticAgeHorizonTime = semanticBaselineTimeKey(coloring.semanticColorMode, coloring.ageHorizon);
  key.highlightedCategory = state.highlightedCategory;
  key.freeSpaceBytes = freeSpaceShown ? state.freeBytes : 0;
  key.unscannedSpaceBytes = unscannedSpaceBytesOf(state, atRoot);
  key.scannedCapacityBytes = scannedCapacityBytesOf(state, atRoot);
  // Polka dots count only while free space is shown; otherwise the style is fixed to solid, so
  // switching it does not change the key.
  key.freeSpaceStyle = freeSpaceShown && settings.freeSpaceStyle == FreeSpaceStyle::polkaDot ? FreeSpaceStyle::polkaDot
                                                                                               : FreeSpaceStyle::solid;
  key.freeSpacePlacement = settings.freeSpacePlacement;
  key.verticalOrdering = settings.verticalOrdering;
  return key;
}

// Colour, time and free-space style fields are left out because they affect the paint, not the
// rectangles. rootPath and indexVersion are not compared either, so true alone does not mean both
// keys come from the same scan.
bool sharesTreemapGeometry(const TreemapLayoutKey& a, const TreemapLayoutKey& b) {
  return a.zoomedPath == b.zoomedPath && a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight &&
         a.highlightedCategory == b.highlightedCategory && a.freeSpaceBytes == b.freeSpaceBytes &&
         a.unscannedSpaceBytes == b.unscannedSpaceBytes && a.scannedCapacityBytes == b.scannedCapacityBytes &&
         a.freeSpacePlacement == b.freeSpacePlacement && a.verticalOrdering == b.verticalOrdering;
}

SunburstLayoutKey makeSunburstLayoutKey(const VisualizationKeyState& state, const VisualizationColoring& coloring,
                                        VisualizationPixelSize pixels) {
  SunburstLayoutKey key;
  key.rootPath = state.rootPath;
  key.zoomedPath = state.zoomedPath;
  key.indexVersion = state.indexVersion;
  key.pixelWidth = pixels.width;
  key.pixelHeight = pixels.height;
  key.colorMode = coloring.colorMode;
  key.colorTheme = coloring.colorTheme;
  key.semanticColorMode = coloring.semanticColorMode;
  key.semanticReferenceTime = semanticReferenceTimeBucket(coloring.semanticColorMode, state.now);
  key.semanticAgeHorizonTime = semanticBaselineTimeKey(coloring.semanticColorMode, coloring.ageHorizon);
  key.highlightedCategory = state.highlightedCategory;
  return key;
}

IcicleLayoutKey makeIcicleLayoutKey(const VisualizationKeyState& state, ColorMode colorMode, ColorTheme colorTheme,
                                    VisualizationPixelSize pixels) {
  // The values are positional, so their order must match the key's own; width and height could be
  // swapped without a compile error.
  return {state.rootPath, state.zoomedPath, state.indexVersion, pixels.width, pixels.height, colorMode, colorTheme};
}

}  // namespace quorrel
