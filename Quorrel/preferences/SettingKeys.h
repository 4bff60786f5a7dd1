/*
 * Declares constant descriptors that bind the text of each stored key to its default, its range
 * rule and the notification its setter posts. They hold no state: code hands a descriptor to a
 * reader or writer, or takes just its key, as PreferenceSession does when it seeds the recovery
 * domain. Keys declared as bare strings carry no default or range, so the code that uses them must
 * supply both. Changing a key's text leaves the value stored under the old text unread, and
 * changing a default alters what users without a stored value get.
 */
#pragma once

#include <string_view>

#include "Quorrel/preferences/DockIconBackground.h"
#include "Quorrel/preferences/Setting.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/preferences/PresentationMode.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/preferences/LeaderboardRowDesign.h"

// Every user-defaults key of the app with its kind, default, range and change notification.
// A new key is one line here; SettingsStore::read and SettingsStore::write then serve it.
namespace quorrel::settings {

namespace notify = settings_notifications;

// Safety.
inline constexpr BoolSetting safeModeEnabled{"quorrel.safety.safeModeEnabled", false, notify::safeModeChanged};
// Announces itself under the same name as safeModeEnabled, so an observer cannot tell which of the
// two changed and has to read both.
inline constexpr BoolSetting firstRunAccessModeChosen{"quorrel.safety.firstRunAccessModeChosen", false,
                                                      notify::safeModeChanged};
// Analytics.
inline constexpr BoolSetting analyticsCollectionEnabled{"quorrel.analytics.collectionEnabled", true,
                                                        notify::analyticsSettingsChanged};
// The notification is left empty, so a write posts nothing and an open view has to learn of the
// change in another way.
inline constexpr BoolSetting analyticsDisclosureAcknowledged{"quorrel.analytics.disclosureAcknowledged", false};
// Presentation and appearance.
inline constexpr EnumSetting<PresentationMode> presentationMode{"presentationMode", PresentationMode::dockAndMenuBar,
                                                                notify::presentationModeChanged};
// What is stored is the raw name, such as "darkGray", not the picker's title or the enumerator's
// number, so titles can change freely while raw names cannot.
inline constexpr EnumSetting<DockIconBackground> dockIconBackground{
    "quorrel.appearance.dockIconBackground", DockIconBackground::midnight, notify::dockIconBackgroundChanged};
inline constexpr BoolSetting separateWindowPerVolume{"quorrel.viewer.separateWindowPerVolume", false,
                                                     notify::viewerWindowModeChanged};
// The tool-tip delay in milliseconds, registered at launch and never written.
inline constexpr IntegerSetting initialToolTipDelay{"NSInitialToolTipDelay", 500};
// Updates: read and written by SettingsStore::updateChannel's own rule.
inline constexpr std::string_view updateChannelKey = "quorrel.updates.channel";
// The software-update service's own choice of automatic checks; the app only removes it.
inline constexpr std::string_view automaticUpdateChecksKey = "quorrel.updates.automaticChecksEnabled";
// Debug.
inline constexpr BoolSetting debugDiagnosticsEnabled{"quorrel.debug.diagnosticsEnabled", false,
                                                     notify::debugSettingsChanged};
// Shares its notification with debugDiagnosticsEnabled; observers should read both switches again.
inline constexpr BoolSetting showVisualizationRedrawTiming{"quorrel.debug.showVisualizationRedrawTiming", false,
                                                           notify::debugSettingsChanged};
// Coverage.
inline constexpr BoolSetting includeExpectedSystemUnreadablePaths{
    "quorrel.coverage.includeExpectedSystemUnreadablePaths", false};
// Resources: the scan memory governor's limit and switch, written by the Resource Usage settings.
inline constexpr IntegerSetting maximumRetainedClosedScans{"quorrel.resources.maximumRetainedClosedScans", 2,
                                                           validIn<std::int64_t>(0, 10),
                                                           notify::scanMemorySettingsChanged};
// Shares its notification with the limit above. That limit uses the plain valid rule, under which
// a write of 12 stores the default 2, not the upper bound 10, while 0 is in range and kept.
inline constexpr BoolSetting automaticCompletedScanReleaseEnabled{
    "quorrel.resources.automaticCompletedScanReleaseEnabled", true, notify::scanMemorySettingsChanged};
// Update pacing.
inline constexpr EnumSetting<UIRefreshRate> uiRefreshRate{"quorrel.ui.refreshRate", UIRefreshRate::standard,
                                                          notify::uiRefreshRateChanged};

// Viewer and visualisation.
inline constexpr EnumSetting<VisualizationKind> activeVisualization{"quorrel.viewer.activeVisualization",
                                                                    VisualizationKind::treemap};
inline constexpr BoolSetting heatmapVisualizationEnabled{"quorrel.viewer.experimental.heatmapVisualizationEnabled",
                                                         false, notify::experimentalVisualizationsChanged};
inline constexpr BoolSetting volumeRailExpanded{"quorrel.viewer.volumeRail.expanded", true,
                                                notify::volumeRailVisibilityChanged};
inline constexpr BoolSetting volumeRailAutoScanUnscannedSelection{
    "quorrel.viewer.volumeRail.autoScanUnscannedSelection", false, notify::volumeRailAutoScanChanged};
// Clamped on both reading and writing: 24 becomes 20 and 9 becomes 11. The check for finite values
// has to come first, because NaN compares false with both bounds and the clamp could not repair
// it.
inline constexpr DoubleSetting fileListFontSize{"quorrel.viewer.fileList.fontSize", 13.0, clampTo(11.0, 20.0),
                                                notify::fileListAppearanceChanged};
// The display style, the parent entry switch and the minimum column count post one common
// notification, so a browser view should refresh all three when it arrives.
inline constexpr EnumSetting<FileBrowserDisplayStyle> fileBrowserDisplayStyle{
    "quorrel.viewer.fileBrowser.displayStyle", FileBrowserDisplayStyle::detailsList,
    notify::fileBrowserAppearanceChanged};
inline constexpr BoolSetting showParentDirectoryEntry{"quorrel.viewer.fileBrowser.showParentDirectoryEntry", true,
                                                      notify::fileBrowserAppearanceChanged};
// The template argument is spelled out because plain literals would deduce an int range, which
// does not convert to the 64-bit check of IntegerSetting. A stored 0 reads as 1 and 8 reads as 5.
inline constexpr IntegerSetting fileBrowserMinimumVisibleColumns{"quorrel.viewer.fileBrowser.minimumVisibleColumns", 3,
                                                                 clampTo<std::int64_t>(1, 5),
                                                                 notify::fileBrowserAppearanceChanged};
// Choosing ColorTheme::custom stores only that name here; its colours live under the separate key
// below.
inline constexpr EnumSetting<ColorTheme> colorTheme{"quorrel.viz.colorTheme", ColorTheme::casino,
                                                    notify::colorThemeChanged};
// The palette of the custom theme, JSON data (CustomColorThemeSetting in Quorrel/layout).
inline constexpr std::string_view customColorThemeKey = "quorrel.viz.customColorTheme";
// The default is in both the treemap's and the sunburst's list of offered modes, so neither view
// has to replace it with another mode.
inline constexpr EnumSetting<SemanticColorMode> semanticColorMode{"quorrel.viz.semanticColorMode",
                                                                  SemanticColorMode::modifiedAge,
                                                                  notify::semanticColorModeChanged};
inline constexpr BoolSetting semanticColorLegendVisible{"quorrel.viz.semanticColorLegend.visible", false,
                                                        notify::semanticColorLegendVisibilityChanged};
inline constexpr BoolSetting recognizedAIModelsPatternEnabled{"quorrel.viz.recognizedAIModels.patternEnabled", true,
                                                              notify::aiModelPatternSettingsChanged};
inline constexpr BoolSetting freeSpaceVisible{"quorrel.viz.freeSpace.visible", false, notify::freeSpaceSettingsChanged};
// Present once the free-space block has been hidden for everyone (SettingsStore::freeSpaceVisible).
inline constexpr std::string_view freeSpaceDefaultOffMarkerKey = "quorrel.viz.freeSpace.defaultOff.v1";
// Shares its notification with freeSpaceVisible, so an observer reads visibility and style
// together.
inline constexpr EnumSetting<FreeSpaceStyle> freeSpaceStyle{"quorrel.viz.freeSpace.style", FreeSpaceStyle::solid,
                                                            notify::freeSpaceSettingsChanged};
// Only the key text is fixed here; the default and the handling of an unknown value belong to the
// code that reads it.
inline constexpr std::string_view freeSpacePlacementKey = "quorrel.viz.freeSpace.placement";
inline constexpr EnumSetting<TreemapVerticalOrdering> treemapVerticalOrdering{
    "quorrel.viz.treemap.verticalOrdering", TreemapVerticalOrdering::balanced, notify::treemapLayoutSettingsChanged};
// Bound directly by the treemap's labels and their settings; the ranges are what the settings offer.
inline constexpr DoubleSetting treemapLabelMinimumWidth{"quorrel.treemap.label.minimumWidth", 60.0};
// This range does not limit reads. The setting's own check stays at none, so a stored 200 comes
// back as 200 although the control stops at 140.
inline constexpr OfferedRange treemapLabelMinimumWidthRange{40.0, 140.0};
inline constexpr DoubleSetting treemapLabelFontSize{"quorrel.treemap.label.fontSize", 10.0};
// The lower bound equals the default of 10, so the control can only enlarge the text from its
// initial size.
inline constexpr OfferedRange treemapLabelFontSizeRange{10.0, 16.0};
// Bound directly by the storage dashboard.
inline constexpr BoolSetting storageColorBlindPalette{"quorrel.storage.colorBlindPalette", false};
// No range is attached, so a reader of this count must check the stored number itself.
inline constexpr std::string_view leaderboardCountKey = "quorrel.viz.leaderboard.count";
inline constexpr EnumSetting<LeaderboardRowDesign> leaderboardRowDesign{
    "quorrel.leaderboard.rowDesign", LeaderboardRowDesign::table, notify::leaderboardSettingsChanged};
inline constexpr BoolSetting chainAnimationEnabled{"quorrel.viz.chainAnimation.enabled", true};
// A hand-edited 500 reads as the default 100, while a write of 500 stores 300 and a write of -20
// stores 0. Only the delay posts a notification; the switch above it posts none.
inline constexpr IntegerSetting chainAnimationStepDelayMilliseconds{
    "quorrel.viz.chainAnimation.stepDelayMilliseconds", 100, validInClampedOnWrite<std::int64_t>(0, 300),
    notify::pathChainStepDelayChanged};

// Watch and change log.
inline constexpr BoolSetting watchFatigueWarningEnabled{"quorrel.watch.fatigueWarningEnabled", true,
                                                        notify::watchFatigueSettingsChanged};
// Out-of-range values differ by direction: a stored 0.1 reads as 2.0, but writing 0.1 stores 0.5.
inline constexpr DoubleSetting watchVisualizationMinimumInterval{
    "quorrel.watch.visualization.minimumInterval", 2.0, validInClampedOnWrite(0.5, 60.0),
    notify::watchVisualizationCadenceChanged};
// The lower bound of 1 keeps a zero count from reaching the readers: a stored 0 reads as 30 and a
// written 0 is stored as 1.
inline constexpr IntegerSetting watchVisualizationSampleCount{"quorrel.watch.visualization.sampleCount", 30,
                                                              validInClampedOnWrite<std::int64_t>(1, 240),
                                                              notify::watchVisualizationCadenceChanged};
// The interval, the sample count and this switch post the same notification, so the cadence should
// be rebuilt from all three values.
inline constexpr BoolSetting watchVisualizationAdaptiveCadenceEnabled{
    "quorrel.watch.visualization.adaptiveCadenceEnabled", true, notify::watchVisualizationCadenceChanged};
// Unlike the watch interval, this one clamps on reading too: a stored 5.0 gives the upper bound
// 2.0, not the default 1.0.
inline constexpr DoubleSetting changeLogInterval{"quorrel.changeLog.interval", 1.0, clampTo(0.1, 2.0),
                                                 notify::changeLogSettingsChanged};
// A stored 5 reads as 10 and 5000 reads as 1000, so the buffer size read through this check is
// never zero or negative.
inline constexpr IntegerSetting changeLogBufferSize{"quorrel.changeLog.bufferSize", 30, clampTo<std::int64_t>(10, 1000),
                                                    notify::changeLogSettingsChanged};

// Growth starting scans. The limits post nothing: their setters schedule the starting-scan
// store's maintenance instead.
inline constexpr BoolSetting automaticBaselineOnScanComplete{"quorrel.growth.automaticBaselineOnScanComplete", false};
// A stored 0 reads as 10 and a written 0 is stored as 1, so this setting cannot express keeping
// none.
inline constexpr IntegerSetting baselineRetentionCount{"quorrel.growth.baselineRetentionCount", 10,
                                                       validInClampedOnWrite<std::int64_t>(1, 50)};
// The 64-bit type matters: the products below are computed in it, and 100 times this value,
// 107,374,182,400, would overflow a 32-bit integer.
inline constexpr std::int64_t kGibibyte = 1'073'741'824;
// The value is in bytes, with a default of 5,368,709,120. A write of 200 GiB stores 100 GiB, while
// a stored half GiB falls below the lower bound and reads as the 5 GiB default.
inline constexpr IntegerSetting baselineStorageBudgetBytes{"quorrel.growth.baselineStorageBudgetBytes", 5 * kGibibyte,
                                                           validInClampedOnWrite<std::int64_t>(kGibibyte,
                                                                                               100 * kGibibyte)};
// Kept as a bare key, so neither a default age nor limits can be taken from here, unlike the count
// and budget above.
inline constexpr std::string_view baselineMaximumAgeDaysKey = "quorrel.growth.baselineMaximumAgeDays";

// Exclusions: arrays of strings (SettingsStore::customExclusionPatterns and
// SettingsStore::disabledBuiltInExclusionCodes).
inline constexpr std::string_view customExclusionPatternsKey = "quorrel.exclusionRules.custom";
inline constexpr std::string_view disabledBuiltInExclusionCodesKey = "quorrel.exclusionRules.disabledBuiltIns";

// The user's volume icons: a dictionary from volume key to icon (VolumeIconStore).
inline constexpr std::string_view volumeIconsKey = "quorrel.volumeIcons.byVolume";

// Keys owned, read and written by other components.
inline constexpr BoolSetting featureGuideHideUntilNewFeatures{"quorrel.featureGuide.hideUntilNewFeatures", true,
                                                              notify::featureGuideSettingsChanged};
// The default leaves automatic prompts on; a Recovery session seeds true into its own domain to
// silence them.
inline constexpr BoolSetting featureGuideSuppressAutomaticPrompts{"quorrel.featureGuide.suppressAutomaticPrompts",
                                                                  false, notify::featureGuideSettingsChanged};
inline constexpr std::string_view firstScanLessonPendingKey = "quorrel.education.firstScanLessonPending";
inline constexpr std::string_view firstScanLessonRootKey = "quorrel.education.firstScanLessonRoot";
inline constexpr std::string_view scanPriorityPathsKey = "quorrel.scan.priorityPaths";
// The underscores are part of the stored key; rewriting it in the dotted style of its neighbours
// would lose the record that the warning was shown.
inline constexpr BoolSetting notchWarningShown{"quorrel.notch_warning_shown", false};
inline constexpr std::string_view viewerStatsPanelKey = "quorrel.viewer.statsPanel";
// Followed by a per-window suffix.
inline constexpr std::string_view viewerWindowFramePrefix = "quorrel.viewer.windowFrame.v1.";
// This text is also the beginning of the backup key below, so the two must be matched as whole
// keys: a search or removal by prefix would catch the backup as well.
inline constexpr std::string_view authorizedRootsKey = "quorrel.authorizedRoots.v1";
// A stored grant list that could not be read, set aside before a save replaces it.
inline constexpr std::string_view authorizedRootsUnreadableBackupKey = "quorrel.authorizedRoots.v1.unreadable";
inline constexpr std::string_view investigationFiltersKey = "quorrel.investigationFilters.v1";
// Reserved: nothing reads or writes them; Restore Default Settings removes them.
inline constexpr std::string_view lowSpaceAlertKeys[] = {
    "quorrel.lowSpaceAlerts.enabled",
    "quorrel.lowSpaceAlerts.thresholdFreeFraction",
    "quorrel.lowSpaceAlerts.hysteresisFreeFraction",
    "quorrel.lowSpaceAlerts.repeatSuppressionInterval",
    "quorrel.lowSpaceAlerts.quietHours.enabled",
    "quorrel.lowSpaceAlerts.quietHours.startMinute",
    "quorrel.lowSpaceAlerts.quietHours.endMinute",
};

}  // namespace quorrel::settings
