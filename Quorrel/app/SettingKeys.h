#pragma once

#include <string_view>

#include "Quorrel/app/DockIconBackground.h"
#include "Quorrel/app/Setting.h"
#include "Quorrel/app/SettingsNotifications.h"
#include "Quorrel/app/UIRefreshRate.h"
#include "Quorrel/menubar/PresentationMode.h"

// Every user-defaults key of the app with its kind, default, range and change notification.
// A new key is one line here; SettingsStore::read and SettingsStore::write then serve it.
namespace quorrel::settings {

namespace notify = settings_notifications;

// Safety.
inline constexpr BoolSetting safeModeEnabled{"quorrel.safety.safeModeEnabled", false, notify::safeModeChanged};
inline constexpr BoolSetting firstRunAccessModeChosen{"quorrel.safety.firstRunAccessModeChosen", false,
                                                      notify::safeModeChanged};
// Analytics.
inline constexpr BoolSetting analyticsCollectionEnabled{"quorrel.analytics.collectionEnabled", true,
                                                        notify::analyticsSettingsChanged};
inline constexpr BoolSetting analyticsDisclosureAcknowledged{"quorrel.analytics.disclosureAcknowledged", false};
// Presentation and appearance.
inline constexpr EnumSetting<PresentationMode> presentationMode{"presentationMode", PresentationMode::dockAndMenuBar,
                                                                notify::presentationModeChanged};
inline constexpr EnumSetting<DockIconBackground> dockIconBackground{
    "quorrel.appearance.dockIconBackground", DockIconBackground::midnight, notify::dockIconBackgroundChanged};
inline constexpr BoolSetting separateWindowPerVolume{"quorrel.viewer.separateWindowPerVolume", false,
                                                     notify::viewerWindowModeChanged};
// The tool-tip delay in milliseconds, registered at launch and never written.
inline constexpr IntegerSetting initialToolTipDelay{"NSInitialToolTipDelay", 500};
// Updates: read and written by SettingsStore::updateChannel's own rule.
inline constexpr std::string_view updateChannelKey = "quorrel.updates.channel";
// Debug.
inline constexpr BoolSetting debugDiagnosticsEnabled{"quorrel.debug.diagnosticsEnabled", false,
                                                     notify::debugSettingsChanged};
inline constexpr BoolSetting showVisualizationRedrawTiming{"quorrel.debug.showVisualizationRedrawTiming", false,
                                                           notify::debugSettingsChanged};
// Coverage.
inline constexpr BoolSetting includeExpectedSystemUnreadablePaths{
    "quorrel.coverage.includeExpectedSystemUnreadablePaths", false};
// Resources: written by the Resource Usage settings, which post the notification themselves.
inline constexpr IntegerSetting maximumRetainedClosedScans{"quorrel.resources.maximumRetainedClosedScans", 2,
                                                           validIn<std::int64_t>(0, 10),
                                                           notify::scanMemorySettingsChanged};
inline constexpr BoolSetting automaticCompletedScanReleaseEnabled{
    "quorrel.resources.automaticCompletedScanReleaseEnabled", true, notify::scanMemorySettingsChanged};
// Update pacing.
inline constexpr EnumSetting<UIRefreshRate> uiRefreshRate{"quorrel.ui.refreshRate", UIRefreshRate::standard,
                                                          notify::uiRefreshRateChanged};

// Keys owned, read and written by other components.
inline constexpr BoolSetting featureGuideHideUntilNewFeatures{"quorrel.featureGuide.hideUntilNewFeatures", true,
                                                              notify::featureGuideSettingsChanged};
inline constexpr BoolSetting featureGuideSuppressAutomaticPrompts{"quorrel.featureGuide.suppressAutomaticPrompts",
                                                                  false, notify::featureGuideSettingsChanged};
inline constexpr std::string_view firstScanLessonPendingKey = "quorrel.education.firstScanLessonPending";
inline constexpr std::string_view firstScanLessonRootKey = "quorrel.education.firstScanLessonRoot";
inline constexpr std::string_view scanPriorityPathsKey = "quorrel.scan.priorityPaths";
inline constexpr BoolSetting notchWarningShown{"quorrel.notch_warning_shown", false};
inline constexpr std::string_view viewerStatsPanelKey = "quorrel.viewer.statsPanel";
// Followed by a per-window suffix.
inline constexpr std::string_view viewerWindowFramePrefix = "quorrel.viewer.windowFrame.v1.";
inline constexpr std::string_view authorizedRootsKey = "quorrel.authorizedRoots.v1";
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
