#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/IcicleLayoutKey.h"
#include "Quorrel/layout/SunburstLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/viewer/layoutjobs/VisualizationLayoutKeys.h"
#include "Quorrel/viewer/model/ViewerVisualizationRequests.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What makes the treemap ask for a new layout.
enum class TreemapTrigger {
  appeared,
  growthRetry,
  ageHorizonChanged,
  sizeChanged,
  indexVersionChanged,
  scanCompletionChanged,  // the scan became complete or stopped being complete
  baselineDateChanged,
  fileKindCategoryChanged,
  zoomed,
  colorSchemeChanged,
  displayScaleChanged,
  showFreeSpaceChanged,
  showOtherUsedSpaceChanged,
  freeSpaceSettingsChanged,
  treemapLayoutSettingsChanged,
  colorThemeChanged,
  semanticColorModeChanged,
  aiModelPatternSettingsChanged,
  animatedFreeSpaceChanged,
};

// The published values of the viewer model and the view's environment whose changes request a
// layout; compared between two moments to find the triggers.
struct TreemapObservedInputs {
  bool hasSnapshot = false;  // a tree arriving asks as a new index version does
  std::uint64_t snapshotIndexVersion = 0;
  bool scanComplete = false;
  std::optional<Timestamp> baselineDate;
  std::optional<FileKindCategory> selectedFileKindCategory;
  std::string parentPath;
  ColorMode colorScheme = ColorMode::light;
  double displayScale = 1;
  bool showFreeSpace = false;
  bool showOtherUsedSpace = true;
  std::int64_t animatedFreeSpaceBytes = 0;

  // The triggers between `before` and `after`, in the order the view reacts to them.
  static std::vector<TreemapTrigger> changes(const TreemapObservedInputs& before, const TreemapObservedInputs& after);
};

// The view's geometry and appearance a published render must fit to be drawn.
struct TreemapViewFit {
  std::string parentPath;
  double width = 0;  // points
  double height = 0;
  double scale = 1;
  ColorMode colorMode = ColorMode::light;
  ColorTheme colorTheme = ColorTheme::casino;
  SemanticColorMode semanticColorMode = SemanticColorMode::modifiedAge;
  bool aiModelPatternEnabled = true;

  // Whether a render of `key` fits: pixel size, colour mode, theme, semantic mode and pattern
  // flag equal, and with `sameFolder` the zoomed path too. The index version never matters.
  bool fits(const TreemapLayoutKey& key, bool sameFolder) const;
  // The sunburst's and the icicle's: always the same folder, and no pattern flag (nor, for the
  // icicle, a semantic mode) to compare.
  bool fits(const SunburstLayoutKey& key) const;
  bool fits(const IcicleLayoutKey& key) const;
};

// A visualisation's own colouring state: read from the settings once and then on their
// notifications, and the Modified Age horizon (following the scan until the user moves it).
// Answers each trigger with the priority of the layout request it makes, or none. A view that
// offers only some semantic modes shows any other stored mode as `fileKind`.
class TreemapViewState {
 public:
  explicit TreemapViewState(const UserDefaults& settings, std::span<const SemanticColorMode> offeredModes = {});

  ColorTheme colorTheme() const { return colorTheme_; }
  SemanticColorMode semanticColorMode() const { return semanticColorMode_; }
  bool aiModelPatternEnabled() const { return aiModelPatternEnabled_; }
  std::optional<Timestamp> ageHorizonDate() const { return ageHorizonDate_; }
  bool ageHorizonUserAdjusted() const { return ageHorizonUserAdjusted_; }

  // The request a trigger makes, after reading the setting a notification names.
  std::optional<TreemapRequestPriority> handle(TreemapTrigger trigger, const UserDefaults& settings);
  // The scan's earliest plausible date moved: the horizon follows it unless the user moved it.
  std::optional<TreemapRequestPriority> scanEarliestDateChanged(std::optional<Timestamp> earliest);
  // The legend's horizon control.
  std::optional<TreemapRequestPriority> setAgeHorizon(Timestamp date);

  // The colouring of a request: this state's, with the user's horizon or else the scan's.
  VisualizationColoring coloring(ColorMode colorMode, std::optional<Timestamp> scanEarliestDate) const;

 private:
  std::optional<TreemapRequestPriority> horizonChanged(std::optional<Timestamp> date);
  SemanticColorMode offeredMode(const UserDefaults& settings) const;

  std::vector<SemanticColorMode> offeredModes_;  // empty: every mode
  ColorTheme colorTheme_;
  SemanticColorMode semanticColorMode_;
  bool aiModelPatternEnabled_;
  std::optional<Timestamp> ageHorizonDate_;
  bool ageHorizonUserAdjusted_ = false;
};

}  // namespace quorrel
