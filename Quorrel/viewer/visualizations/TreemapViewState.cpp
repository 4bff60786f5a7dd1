/*
 * Decides whether a change calls for a new layout request and how urgent it is, and whether a
 * layout's key still matches the view. TreemapObservedInputs::changes turns two sets of inputs
 * into triggers, and handle() maps a trigger to a priority, or to none when the current colouring
 * does not depend on it. Theme, semantic mode and pattern switch are read at construction and
 * reread only on their own trigger, so a settings change without that trigger goes unnoticed here.
 * The age horizon takes a separate path through horizonChanged.
 */
#include "Quorrel/viewer/visualizations/TreemapViewState.h"

#include <algorithm>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

// Compares the key with the view's present pixel size and colouring; when no pixel size can be
// derived, nothing fits. Passing false for sameFolder drops only the folder test, so a layout of
// another folder can fit while size and colours must still agree.
bool TreemapViewFit::fits(const TreemapLayoutKey& key, bool sameFolder) const {
  const auto pixels = VisualizationPixelSize::of(width, height, scale);
  return pixels && (!sameFolder || key.zoomedPath == parentPath) && key.pixelWidth == pixels->width &&
         key.pixelHeight == pixels->height && key.colorMode == colorMode && key.colorTheme == colorTheme &&
         key.semanticColorMode == semanticColorMode && key.recognizedAIModelPatternEnabled == aiModelPatternEnabled;
}

// The folder must match without exception here. The AI model pattern is not compared, so toggling
// it leaves a sunburst's fit unchanged.
bool TreemapViewFit::fits(const SunburstLayoutKey& key) const {
  const auto pixels = VisualizationPixelSize::of(width, height, scale);
  return pixels && key.zoomedPath == parentPath && key.pixelWidth == pixels->width &&
         key.pixelHeight == pixels->height && key.colorMode == colorMode && key.colorTheme == colorTheme &&
         key.semanticColorMode == semanticColorMode;
}

// Neither the semantic colour mode nor the AI model pattern is compared, so an icicle layout still
// fits when only those change.
bool TreemapViewFit::fits(const IcicleLayoutKey& key) const {
  const auto pixels = VisualizationPixelSize::of(width, height, scale);
  return pixels && key.zoomedPath == parentPath && key.pixelWidth == pixels->width &&
         key.pixelHeight == pixels->height && key.colorMode == colorMode && key.colorTheme == colorTheme;
}

// Several inputs can change at once, and each adds its trigger in the order of the calls below: a
// new folder together with a new display scale yields zoomed, then displayScaleChanged. Equal
// inputs yield an empty list.
std::vector<TreemapTrigger> TreemapObservedInputs::changes(const TreemapObservedInputs& before,
                                                           const TreemapObservedInputs& after) {
  std::vector<TreemapTrigger> triggers;
  const auto add = [&](bool changed, TreemapTrigger trigger) {
    if (changed) {
      triggers.push_back(trigger);
    }
  };
  using enum TreemapTrigger;
  // A snapshot that appears or goes away counts as a version change even if the two version values
  // are equal.
  add(before.hasSnapshot != after.hasSnapshot || before.snapshotIndexVersion != after.snapshotIndexVersion,
      indexVersionChanged);
  add(before.scanComplete != after.scanComplete, scanCompletionChanged);
  add(before.baselineDate != after.baselineDate, baselineDateChanged);
  add(before.selectedFileKindCategory != after.selectedFileKindCategory, fileKindCategoryChanged);
  add(before.parentPath != after.parentPath, zoomed);
  add(before.colorScheme != after.colorScheme, colorSchemeChanged);
  add(before.displayScale != after.displayScale, displayScaleChanged);
  add(before.showFreeSpace != after.showFreeSpace, showFreeSpaceChanged);
  add(before.showOtherUsedSpace != after.showOtherUsedSpace, showOtherUsedSpaceChanged);
  add(before.animatedFreeSpaceBytes != after.animatedFreeSpaceBytes, animatedFreeSpaceChanged);
  return triggers;
}

// Members are initialised in declaration order and offeredMode() reads offeredModes_, so that
// member must stay declared ahead of semanticColorMode_. The modes are copied, so the caller's
// span need not live on.
TreemapViewState::TreemapViewState(const UserDefaults& settings, std::span<const SemanticColorMode> offeredModes)
    : offeredModes_(offeredModes.begin(), offeredModes.end()),
      colorTheme_(SettingsStore::colorTheme(settings)),
      semanticColorMode_(offeredMode(settings)),
      aiModelPatternEnabled_(SettingsStore::recognizedAIModelsPatternEnabled(settings)) {}

// Settings are read only for the three triggers that refresh a cached value; the other cases
// ignore them.
std::optional<TreemapRequestPriority> TreemapViewState::handle(TreemapTrigger trigger, const UserDefaults& settings) {
  using enum TreemapTrigger;
  constexpr auto interactive = TreemapRequestPriority::interactive;
  constexpr auto background = TreemapRequestPriority::background;
  switch (trigger) {
    case appeared:
    case growthRetry:
    case fileKindCategoryChanged:
    case zoomed:
    case showFreeSpaceChanged:
    case showOtherUsedSpaceChanged:
    case treemapLayoutSettingsChanged:
      return interactive;
    // The horizon and the baseline each matter to one semantic mode only; in another mode the
    // change asks for nothing.
    case ageHorizonChanged:
      return semanticColorMode_ == SemanticColorMode::modifiedAge ? std::optional(interactive) : std::nullopt;
    case baselineDateChanged:
      return semanticColorMode_ == SemanticColorMode::growthDelta ? std::optional(interactive) : std::nullopt;
    case sizeChanged:
    case indexVersionChanged:
    case scanCompletionChanged:
    case colorSchemeChanged:
    case displayScaleChanged:
    case freeSpaceSettingsChanged:
    case animatedFreeSpaceChanged:
      return background;
    case colorThemeChanged:
      // Refreshed before returning, so that a request the caller then builds with coloring()
      // carries the new theme.
      colorTheme_ = SettingsStore::colorTheme(settings);
      return background;
    case semanticColorModeChanged:
      semanticColorMode_ = offeredMode(settings);
      return interactive;
    case aiModelPatternSettingsChanged:
      aiModelPatternEnabled_ = SettingsStore::recognizedAIModelsPatternEnabled(settings);
      return interactive;
  }
  return std::nullopt;
}

SemanticColorMode TreemapViewState::offeredMode(const UserDefaults& settings) const {
  const SemanticColorMode stored = SettingsStore::semanticColorMode(settings);
  // An empty list of offered modes means no restriction. Otherwise a stored mode outside the list
  // reads as fileKind, while the setting itself is left untouched.
  const bool offered = offeredModes_.empty() || std::ranges::find(offeredModes_, stored) != offeredModes_.end();
  return offered ? stored : SemanticColorMode::fileKind;
}

std::optional<TreemapRequestPriority> TreemapViewState::horizonChanged(std::optional<Timestamp> date) {
  // An unchanged date stops here, so repeated reports of the same date cause no further requests.
  if (ageHorizonDate_ == date) {
    return std::nullopt;
  }
  // Stored in every mode, not just modifiedAge, so that a later switch to that mode finds the
  // latest date.
  ageHorizonDate_ = date;
  return semanticColorMode_ == SemanticColorMode::modifiedAge ? std::optional(TreemapRequestPriority::interactive)
                                                              : std::nullopt;
}

// Follows the scan only while the user has not set a horizon; afterwards the user's date stands
// whatever the scan reports. Until then an empty date clears the horizon.
std::optional<TreemapRequestPriority> TreemapViewState::scanEarliestDateChanged(std::optional<Timestamp> earliest) {
  return ageHorizonUserAdjusted_ ? std::nullopt : horizonChanged(earliest);
}

std::optional<TreemapRequestPriority> TreemapViewState::setAgeHorizon(Timestamp date) {
  // Set even when the date equals the present one: choosing it still pins the horizon against
  // later scan reports.
  ageHorizonUserAdjusted_ = true;
  return horizonChanged(date);
}

VisualizationColoring TreemapViewState::coloring(ColorMode colorMode, std::optional<Timestamp> scanEarliestDate) const {
  // Without a stored horizon the caller's scan date stands in; if that is empty too, the colouring
  // gets no date.
  return {colorMode, colorTheme_, semanticColorMode_, ageHorizonDate_ ? ageHorizonDate_ : scanEarliestDate};
}

}  // namespace quorrel
