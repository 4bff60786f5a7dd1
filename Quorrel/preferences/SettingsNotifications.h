#pragma once

#include <string_view>

// The names of the notifications that announce a settings change, posted on the default
// notification centre after the new value is written.
namespace quorrel::settings_notifications {

inline constexpr std::string_view safeModeChanged = "ca.norrick.Quorrel.safeModeChanged";
inline constexpr std::string_view analyticsSettingsChanged = "ca.norrick.Quorrel.analyticsSettingsChanged";
inline constexpr std::string_view presentationModeChanged = "ca.norrick.Quorrel.presentationModeChanged";
inline constexpr std::string_view dockIconBackgroundChanged = "ca.norrick.Quorrel.dockIconBackgroundChanged";
inline constexpr std::string_view viewerWindowModeChanged = "ca.norrick.Quorrel.viewerWindowModeChanged";
inline constexpr std::string_view debugSettingsChanged = "ca.norrick.Quorrel.debugSettingsChanged";
inline constexpr std::string_view uiRefreshRateChanged = "ca.norrick.Quorrel.uiRefreshRateChanged";
inline constexpr std::string_view featureGuideSettingsChanged = "ca.norrick.Quorrel.featureGuideSettingsChanged";
inline constexpr std::string_view scanPriorityPathsChanged = "ca.norrick.Quorrel.scanPriorityPathsChanged";
inline constexpr std::string_view lowSpaceAlertSettingsChanged = "ca.norrick.Quorrel.lowSpaceAlertSettingsChanged";
inline constexpr std::string_view experimentalVisualizationsChanged = "ca.norrick.Quorrel.experimentalVisualizationsChanged";
inline constexpr std::string_view volumeRailVisibilityChanged = "ca.norrick.Quorrel.volumeRailVisibilityChanged";
inline constexpr std::string_view volumeRailAutoScanChanged = "ca.norrick.Quorrel.volumeRailAutoScanChanged";
inline constexpr std::string_view fileListAppearanceChanged = "ca.norrick.Quorrel.fileListAppearanceChanged";
inline constexpr std::string_view fileBrowserAppearanceChanged = "ca.norrick.Quorrel.fileBrowserAppearanceChanged";
inline constexpr std::string_view colorThemeChanged = "ca.norrick.Quorrel.colorThemeChanged";
inline constexpr std::string_view semanticColorModeChanged = "ca.norrick.Quorrel.semanticColorModeChanged";
inline constexpr std::string_view semanticColorLegendVisibilityChanged =
    "ca.norrick.Quorrel.semanticColorLegendVisibilityChanged";
inline constexpr std::string_view aiModelPatternSettingsChanged = "ca.norrick.Quorrel.aiModelPatternSettingsChanged";
inline constexpr std::string_view freeSpaceSettingsChanged = "ca.norrick.Quorrel.freeSpaceSettingsChanged";
inline constexpr std::string_view treemapLayoutSettingsChanged = "ca.norrick.Quorrel.treemapLayoutSettingsChanged";
inline constexpr std::string_view leaderboardSettingsChanged = "ca.norrick.Quorrel.leaderboardSettingsChanged";
inline constexpr std::string_view pathChainStepDelayChanged = "ca.norrick.Quorrel.pathChainStepDelayChanged";
inline constexpr std::string_view firstScanLessonChanged = "ca.norrick.Quorrel.firstScanLessonChanged";
inline constexpr std::string_view watchFatigueSettingsChanged = "ca.norrick.Quorrel.watchFatigueSettingsChanged";
inline constexpr std::string_view watchVisualizationCadenceChanged =
    "ca.norrick.Quorrel.watchVisualizationCadenceChanged";
inline constexpr std::string_view customExclusionsChanged = "ca.norrick.Quorrel.customExclusionsChanged";
inline constexpr std::string_view volumeIconsChanged = "ca.norrick.Quorrel.volumeIconsChanged";
// A request, answered by the app delegate, to open the settings window at the section named by
// the user information "section".
inline constexpr std::string_view openSettingsSectionRequested = "ca.norrick.Quorrel.openSettingsSectionRequested";
// A request, answered by the status menu, to show the Memory Timeline window.
inline constexpr std::string_view openMemoryTimelineRequested = "ca.norrick.Quorrel.openMemoryTimelineRequested";
// Posted by the change-log setters.
inline constexpr std::string_view changeLogSettingsChanged = "quorrelChangeLogSettingsChanged";
// Posted by the Resource Usage settings after they write either resources key.
inline constexpr std::string_view scanMemorySettingsChanged = "quorrelScanMemorySettingsChanged";

}  // namespace quorrel::settings_notifications
