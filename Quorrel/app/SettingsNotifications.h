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
// Posted by the Resource Usage settings after they write either resources key.
inline constexpr std::string_view scanMemorySettingsChanged = "quorrelScanMemorySettingsChanged";

}  // namespace quorrel::settings_notifications
