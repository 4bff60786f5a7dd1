// Restore Default Settings.
#include <set>
#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Builds the table that drives a restore. A setting missing from it keeps its stored value when
// the user restores defaults, so a new resettable key has to be added here. Entry order matters
// too, because notifications go out in the order their names first appear. It is a free function
// so that bare names such as colorTheme reach the constants in settings; inside a SettingsStore
// member they would find the accessors of the same name.
std::vector<SettingsStore::ResettablePreference> makeResettablePreferences() {
  namespace notify = settings_notifications;
  using namespace settings;
  // Keys paired with this are removed without a post of their own, so the default shows up only
  // when something next reads them.
  const std::vector<std::string_view> none;
  std::vector<SettingsStore::ResettablePreference> list{
      {safeModeEnabled.key, {notify::safeModeChanged}},
      {analyticsCollectionEnabled.key, {notify::analyticsSettingsChanged}},
      {automaticUpdateChecksKey, none},
      {updateChannelKey, none},
      {firstRunAccessModeChosen.key, none},
      {analyticsDisclosureAcknowledged.key, none},
      {automaticBaselineOnScanComplete.key, none},
      {baselineRetentionCount.key, none},
      {baselineStorageBudgetBytes.key, none},
      {baselineMaximumAgeDaysKey, none},
      {maximumRetainedClosedScans.key, {notify::scanMemorySettingsChanged}},
      {automaticCompletedScanReleaseEnabled.key, {notify::scanMemorySettingsChanged}},
      {watchVisualizationMinimumInterval.key, {notify::watchVisualizationCadenceChanged}},
      {watchVisualizationSampleCount.key, {notify::watchVisualizationCadenceChanged}},
      {watchVisualizationAdaptiveCadenceEnabled.key, {notify::watchVisualizationCadenceChanged}},
      {watchFatigueWarningEnabled.key, {notify::watchFatigueSettingsChanged}},
  };
  // The low-space keys come from a shared list and all carry one notification, which a restore
  // posts once however many keys there are. The table is built in two parts so that they keep this
  // place in the order.
  for (std::string_view key : lowSpaceAlertKeys) {
    list.push_back({key, {notify::lowSpaceAlertSettingsChanged}});
  }
  list.insert(list.end(), {
      {debugDiagnosticsEnabled.key, {notify::debugSettingsChanged}},
      {showVisualizationRedrawTiming.key, {notify::debugSettingsChanged}},
      {customExclusionPatternsKey, {notify::customExclusionsChanged}},
      {disabledBuiltInExclusionCodesKey, {notify::customExclusionsChanged}},
      {includeExpectedSystemUnreadablePaths.key, none},
      {colorTheme.key, {notify::colorThemeChanged}},
      {customColorThemeKey, {notify::colorThemeChanged}},
      {semanticColorMode.key, {notify::semanticColorModeChanged}},
      {semanticColorLegendVisible.key, {notify::semanticColorLegendVisibilityChanged}},
      {recognizedAIModelsPatternEnabled.key, {notify::aiModelPatternSettingsChanged}},
      {freeSpaceVisible.key, {notify::freeSpaceSettingsChanged}},
      {freeSpaceStyle.key, {notify::freeSpaceSettingsChanged}},
      {freeSpacePlacementKey, {notify::freeSpaceSettingsChanged}},
      {treemapVerticalOrdering.key, {notify::treemapLayoutSettingsChanged}},
      {leaderboardCountKey, {notify::leaderboardSettingsChanged}},
      {leaderboardRowDesign.key, {notify::leaderboardSettingsChanged}},
      {heatmapVisualizationEnabled.key, {notify::experimentalVisualizationsChanged}},
      {activeVisualization.key, none},
      {changeLogInterval.key, {notify::changeLogSettingsChanged}},
      {changeLogBufferSize.key, {notify::changeLogSettingsChanged}},
      {chainAnimationEnabled.key, none},
      {chainAnimationStepDelayMilliseconds.key, {notify::pathChainStepDelayChanged}},
      {fileListFontSize.key, {notify::fileListAppearanceChanged}},
      {fileBrowserDisplayStyle.key, {notify::fileBrowserAppearanceChanged}},
      {showParentDirectoryEntry.key, {notify::fileBrowserAppearanceChanged}},
      {fileBrowserMinimumVisibleColumns.key, {notify::fileBrowserAppearanceChanged}},
      {treemapLabelMinimumWidth.key, none},
      {treemapLabelFontSize.key, none},
      {storageColorBlindPalette.key, none},
      {volumeRailExpanded.key, {notify::volumeRailVisibilityChanged}},
      {volumeRailAutoScanUnscannedSelection.key, {notify::volumeRailAutoScanChanged}},
      {separateWindowPerVolume.key, {notify::viewerWindowModeChanged}},
      {presentationMode.key, {notify::presentationModeChanged}},
      {dockIconBackground.key, {notify::dockIconBackgroundChanged}},
      {featureGuideHideUntilNewFeatures.key, {notify::featureGuideSettingsChanged}},
      {featureGuideSuppressAutomaticPrompts.key, {notify::featureGuideSettingsChanged}},
      {scanPriorityPathsKey, {notify::scanPriorityPathsChanged}},
      {uiRefreshRate.key, {notify::uiRefreshRateChanged}},
      {volumeIconsKey, {notify::volumeIconsChanged}},
      {notchWarningShown.key, none},
      {viewerStatsPanelKey, none},
  });
  return list;
}

}  // namespace

// The table is built on the first call and reused. It holds string views, so the key and
// notification constants behind them must outlive it.
const std::vector<SettingsStore::ResettablePreference>& SettingsStore::resettablePreferences() {
  static const std::vector<ResettablePreference> list = makeResettablePreferences();
  return list;
}

void SettingsStore::restoreDefaults(UserDefaults& defaults) {
  // All removals finish before the first post. If the two were mixed, an observer reacting to an
  // early notification could read settings that had not been reset yet. A removed key then reads
  // as its default, since the getters treat a missing value that way.
  for (const ResettablePreference& preference : resettablePreferences()) {
    defaults.remove(preference.key);
  }
  // Window frame keys share a prefix but have varying endings, so they cannot be listed in the
  // table and are found by scanning the store's keys.
  for (const std::string& key : defaults.keys()) {
    if (key.starts_with(settings::viewerWindowFramePrefix)) {
      defaults.remove(key);
    }
  }
  std::set<std::string_view> posted;
  for (const ResettablePreference& preference : resettablePreferences()) {
    for (std::string_view name : preference.changeNotifications) {
      // insert reports true only the first time a name is seen. The watch cadence notification,
      // for example, is listed by three keys in a row but is posted once, at the place of the
      // first, ahead of the watch fatigue one.
      if (posted.insert(name).second) {
        // Posts the name alone. Observers of customExclusionsChanged, which the setters send with
        // "patterns" or "disabledBuiltInCodes", therefore also have to cope with neither being
        // present and read the store instead.
        announce(name);
      }
    }
  }
}

}  // namespace quorrel
