// The viewer and visualisation settings of SettingsStore.
#include <algorithm>
#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

// A stored heat map reads as the treemap while its flag is off. Only the answer changes: the
// stored choice is left alone by this read.
VisualizationKind SettingsStore::activeVisualization(const UserDefaults& defaults) {
  const VisualizationKind kind = read(defaults, settings::activeVisualization);
  if (kind == VisualizationKind::heatmap && !heatmapVisualizationEnabled(defaults)) {
    return VisualizationKind::treemap;
  }
  return kind;
}
// Does not check the heat map flag. A heat map chosen while the flag is off is reported as the
// treemap by the getter until the flag is turned on.
void SettingsStore::setActiveVisualization(VisualizationKind kind, UserDefaults& defaults) {
  write(defaults, settings::activeVisualization, kind);
}

bool SettingsStore::heatmapVisualizationEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::heatmapVisualizationEnabled);
}
// Turning the heat map off also replaces a stored heat map choice with the treemap, so turning it
// on again later does not bring the heat map back by itself. Any other stored choice is kept.
void SettingsStore::setHeatmapVisualizationEnabled(bool enabled, UserDefaults& defaults) {
  defaults.set(settings::heatmapVisualizationEnabled.key, enabled);
  // Compares the raw stored string because activeVisualization() would already answer treemap
  // here: the flag was written as false just above, so the stored heat map would go unnoticed.
  if (!enabled && defaults.stringValue(settings::activeVisualization.key) == rawValue(VisualizationKind::heatmap)) {
    defaults.set(settings::activeVisualization.key, std::string(rawValue(VisualizationKind::treemap)));
  }
  // Announced last, when the flag and the stored choice agree, so a listener that reads both back
  // does not see a half-made change.
  announce(settings::heatmapVisualizationEnabled.notification);
}

bool SettingsStore::volumeRailExpanded(const UserDefaults& defaults) { return read(defaults, settings::volumeRailExpanded); }
void SettingsStore::setVolumeRailExpanded(bool expanded, UserDefaults& defaults) {
  write(defaults, settings::volumeRailExpanded, expanded);
}

bool SettingsStore::volumeRailAutoScanUnscannedSelection(const UserDefaults& defaults) {
  return read(defaults, settings::volumeRailAutoScanUnscannedSelection);
}
void SettingsStore::setVolumeRailAutoScanUnscannedSelection(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::volumeRailAutoScanUnscannedSelection, enabled);
}

double SettingsStore::fileListFontSize(const UserDefaults& defaults) { return read(defaults, settings::fileListFontSize); }
void SettingsStore::setFileListFontSize(double points, UserDefaults& defaults) {
  write(defaults, settings::fileListFontSize, points);
}

FileBrowserDisplayStyle SettingsStore::fileBrowserDisplayStyle(const UserDefaults& defaults) {
  return read(defaults, settings::fileBrowserDisplayStyle);
}
void SettingsStore::setFileBrowserDisplayStyle(FileBrowserDisplayStyle style, UserDefaults& defaults) {
  write(defaults, settings::fileBrowserDisplayStyle, style);
}

bool SettingsStore::showParentDirectoryEntry(const UserDefaults& defaults) {
  return read(defaults, settings::showParentDirectoryEntry);
}
void SettingsStore::setShowParentDirectoryEntry(bool show, UserDefaults& defaults) {
  write(defaults, settings::showParentDirectoryEntry, show);
}

std::int64_t SettingsStore::fileBrowserMinimumVisibleColumns(const UserDefaults& defaults) {
  return read(defaults, settings::fileBrowserMinimumVisibleColumns);
}
void SettingsStore::setFileBrowserMinimumVisibleColumns(std::int64_t columns, UserDefaults& defaults) {
  write(defaults, settings::fileBrowserMinimumVisibleColumns, columns);
}

ColorTheme SettingsStore::colorTheme(const UserDefaults& defaults) { return read(defaults, settings::colorTheme); }
void SettingsStore::setColorTheme(ColorTheme theme, UserDefaults& defaults) {
  write(defaults, settings::colorTheme, theme);
}

SemanticColorMode SettingsStore::semanticColorMode(const UserDefaults& defaults) {
  return read(defaults, settings::semanticColorMode);
}
void SettingsStore::setSemanticColorMode(SemanticColorMode mode, UserDefaults& defaults) {
  write(defaults, settings::semanticColorMode, mode);
}

bool SettingsStore::semanticColorLegendVisible(const UserDefaults& defaults) {
  return read(defaults, settings::semanticColorLegendVisible);
}
void SettingsStore::setSemanticColorLegendVisible(bool visible, UserDefaults& defaults) {
  write(defaults, settings::semanticColorLegendVisible, visible);
}

bool SettingsStore::recognizedAIModelsPatternEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::recognizedAIModelsPatternEnabled);
}
// Stores and announces in two explicit steps so that the notification can carry the new value
// under "enabled".
void SettingsStore::setRecognizedAIModelsPatternEnabled(bool enabled, UserDefaults& defaults) {
  defaults.set(settings::recognizedAIModelsPatternEnabled.key, enabled);
  announce(settings::recognizedAIModelsPatternEnabled.notification, {{"enabled", enabled}});
}

// Takes a writable store because the first read may change it. Without the marker, the setting is
// forced to off whatever was stored: a stored true reads as false, and stays false until
// setFreeSpaceVisible() turns it on. Once the marker exists, the stored value is simply read.
bool SettingsStore::freeSpaceVisible(UserDefaults& defaults) {
  if (!defaults.object(settings::freeSpaceDefaultOffMarkerKey)) {
    // The value goes in before the marker. In the reverse order, a stop between the two writes
    // would leave the marker beside an old true, and the forced reset would never happen.
    defaults.set(settings::freeSpaceVisible.key, false);
    defaults.set(settings::freeSpaceDefaultOffMarkerKey, true);
    return false;
  }
  return read(defaults, settings::freeSpaceVisible);
}
void SettingsStore::setFreeSpaceVisible(bool visible, UserDefaults& defaults) {
  defaults.set(settings::freeSpaceVisible.key, visible);
  announce(settings::freeSpaceVisible.notification, {{"visibility", visible}});
}

FreeSpaceStyle SettingsStore::freeSpaceStyle(const UserDefaults& defaults) {
  return read(defaults, settings::freeSpaceStyle);
}
// The same raw string is stored and sent as "style", so listeners see exactly what a later read of
// the store will find.
void SettingsStore::setFreeSpaceStyle(FreeSpaceStyle style, UserDefaults& defaults) {
  const std::string raw(rawValue(style));
  defaults.set(settings::freeSpaceStyle.key, raw);
  announce(settings::freeSpaceStyle.notification, {{"style", raw}});
}

// Only the exact raw value "right" gives right. A missing value, an unknown string and the older
// "automatic" all give left, so callers never receive `automatic` from here.
FreeSpacePlacement SettingsStore::freeSpacePlacement(const UserDefaults& defaults) {
  return defaults.stringValue(settings::freeSpacePlacementKey) == rawValue(FreeSpacePlacement::right)
             ? FreeSpacePlacement::right
             : FreeSpacePlacement::left;
}
void SettingsStore::setFreeSpacePlacement(FreeSpacePlacement placement, UserDefaults& defaults) {
  // Folds `automatic` into `left` before anything is stored, so both the store and the "placement"
  // sent to listeners hold "left" or "right" only.
  const std::string raw(rawValue(placement == FreeSpacePlacement::right ? placement : FreeSpacePlacement::left));
  defaults.set(settings::freeSpacePlacementKey, raw);
  announce(settings_notifications::freeSpaceSettingsChanged, {{"placement", raw}});
}

TreemapVerticalOrdering SettingsStore::treemapVerticalOrdering(const UserDefaults& defaults) {
  return read(defaults, settings::treemapVerticalOrdering);
}
// The raw name serves as both the stored value and the "verticalOrdering" payload, which keeps the
// two from drifting apart.
void SettingsStore::setTreemapVerticalOrdering(TreemapVerticalOrdering ordering, UserDefaults& defaults) {
  const std::string raw(rawValue(ordering));
  defaults.set(settings::treemapVerticalOrdering.key, raw);
  announce(settings::treemapVerticalOrdering.notification, {{"verticalOrdering", raw}});
}

namespace {

// Serves two cases: no count stored, and a count that is not among the options.
constexpr std::int64_t kDefaultLeaderboardCount = 100;

// Exact membership, with no rounding to the nearest option: 101, if it is not offered, becomes
// 100, and so does 5000. Negative or huge numbers need no separate range check for the same
// reason.
std::int64_t offeredLeaderboardCount(std::int64_t count) {
  return std::ranges::find(SettingsStore::leaderboardCountOptions, count) != SettingsStore::leaderboardCountOptions.end()
             ? count
             : kDefaultLeaderboardCount;
}

}  // namespace

// Checked on reading as well as on writing, so a count put into the store by other means still
// cannot reach callers unless it is offered.
std::int64_t SettingsStore::leaderboardCount(const UserDefaults& defaults) {
  return offeredLeaderboardCount(defaults.integerValue(settings::leaderboardCountKey).value_or(kDefaultLeaderboardCount));
}
// The count stored may differ from the argument, and the announcement carries no value, so
// listeners have to read the count back through leaderboardCount().
void SettingsStore::setLeaderboardCount(std::int64_t count, UserDefaults& defaults) {
  defaults.set(settings::leaderboardCountKey, offeredLeaderboardCount(count));
  announce(settings_notifications::leaderboardSettingsChanged);
}

LeaderboardRowDesign SettingsStore::leaderboardRowDesign(const UserDefaults& defaults) {
  return read(defaults, settings::leaderboardRowDesign);
}
void SettingsStore::setLeaderboardRowDesign(LeaderboardRowDesign design, UserDefaults& defaults) {
  write(defaults, settings::leaderboardRowDesign, design);
}

bool SettingsStore::chainAnimationEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::chainAnimationEnabled);
}
void SettingsStore::setChainAnimationEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::chainAnimationEnabled, enabled);
}

std::int64_t SettingsStore::chainAnimationStepDelayMilliseconds(const UserDefaults& defaults) {
  return read(defaults, settings::chainAnimationStepDelayMilliseconds);
}
// Suppression wins over the stored delay without changing it, so the user's value applies again as
// soon as callers pass false.
std::int64_t SettingsStore::chainAnimationStepDelayMilliseconds(bool suppressed, const UserDefaults& defaults) {
  return suppressed ? 0 : chainAnimationStepDelayMilliseconds(defaults);
}
void SettingsStore::setChainAnimationStepDelayMilliseconds(std::int64_t milliseconds, UserDefaults& defaults) {
  write(defaults, settings::chainAnimationStepDelayMilliseconds, milliseconds);
}

}  // namespace quorrel
