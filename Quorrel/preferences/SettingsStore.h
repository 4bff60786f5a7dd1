#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/DockIconBackground.h"
#include "Quorrel/preferences/Setting.h"
#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/preferences/FilesystemAccessMode.h"
#include "Quorrel/preferences/PresentationMode.h"
#include "Quorrel/preferences/SoftwareUpdateChannel.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/preferences/LeaderboardRowDesign.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// Typed reads and writes of the app's settings (the keys are in SettingKeys.h). Every read
// returns a value of the setting's type: an absent, mistyped, non-finite or out-of-range stored
// value reads as the default (clamped where the key clamps), and the store is not rewritten.
// Every write first normalises the value the way the read would, stores it, and only then posts
// the key's notification on the default centre, without user information. Callers pass the
// store of the preference session. Safe from any thread.
class SettingsStore {
 public:
  SettingsStore() = delete;

  static bool read(const UserDefaults& defaults, const BoolSetting& setting);
  static std::int64_t read(const UserDefaults& defaults, const IntegerSetting& setting);
  static double read(const UserDefaults& defaults, const DoubleSetting& setting);
  template <RawValueEnum E>
  static E read(const UserDefaults& defaults, const EnumSetting<E>& setting) {
    auto text = defaults.stringValue(setting.key);
    auto value = text ? fromRawValue<E>(*text) : std::nullopt;
    return value.value_or(setting.defaultValue);
  }

  static void write(UserDefaults& defaults, const BoolSetting& setting, bool value);
  static void write(UserDefaults& defaults, const IntegerSetting& setting, std::int64_t value);
  static void write(UserDefaults& defaults, const DoubleSetting& setting, double value);
  template <RawValueEnum E>
  static void write(UserDefaults& defaults, const EnumSetting<E>& setting, E value) {
    defaults.set(setting.key, std::string(rawValue(value)));
    announce(setting.notification);
  }

  // The named settings.
  static bool safeModeEnabled(const UserDefaults& defaults);
  static void setSafeModeEnabled(bool enabled, UserDefaults& defaults);
  static bool firstRunAccessModeChosen(const UserDefaults& defaults);
  // Marks the first-run choice made and sets Read-Only Mode for `readOnly` (off for
  // `cleanupEnabled`), then posts ".safeModeChanged" once.
  static void chooseFirstRunAccessMode(FilesystemAccessMode mode, UserDefaults& defaults);
  static bool analyticsCollectionEnabled(const UserDefaults& defaults);
  static void setAnalyticsCollectionEnabled(bool enabled, UserDefaults& defaults);
  static bool analyticsDisclosureAcknowledged(const UserDefaults& defaults);
  static void setAnalyticsDisclosureAcknowledged(bool acknowledged, UserDefaults& defaults);
  static PresentationMode presentationMode(const UserDefaults& defaults);
  static void setPresentationMode(PresentationMode mode, UserDefaults& defaults);
  static DockIconBackground dockIconBackground(const UserDefaults& defaults);
  static void setDockIconBackground(DockIconBackground background, UserDefaults& defaults);
  static bool separateWindowPerVolume(const UserDefaults& defaults);
  static void setSeparateWindowPerVolume(bool separate, UserDefaults& defaults);
  // `beta` only for the exact text "beta"; never `staging`.
  static SoftwareUpdateChannel updateChannel(const UserDefaults& defaults);
  // Writes "production" or "beta"; `staging` writes nothing.
  static void setUpdateChannel(SoftwareUpdateChannel channel, UserDefaults& defaults);
  static bool debugDiagnosticsEnabled(const UserDefaults& defaults);
  static void setDebugDiagnosticsEnabled(bool enabled, UserDefaults& defaults);
  static bool showVisualizationRedrawTiming(const UserDefaults& defaults);
  static void setShowVisualizationRedrawTiming(bool show, UserDefaults& defaults);
  static bool includeExpectedSystemUnreadablePaths(const UserDefaults& defaults);
  static void setIncludeExpectedSystemUnreadablePaths(bool include, UserDefaults& defaults);
  // How many closed completed scans stay in memory (0 to 10, else 2), and whether the scan memory
  // governor may release completed scans on its own; both writes post
  // "quorrelScanMemorySettingsChanged".
  static std::int64_t maximumRetainedClosedScans(const UserDefaults& defaults);
  static void setMaximumRetainedClosedScans(std::int64_t limit, UserDefaults& defaults);
  static bool automaticCompletedScanReleaseEnabled(const UserDefaults& defaults);
  static void setAutomaticCompletedScanReleaseEnabled(bool enabled, UserDefaults& defaults);

  // Viewer and visualisation.
  // `heatmap` only while the experimental heat map is on, else `treemap`; nothing is rewritten.
  static VisualizationKind activeVisualization(const UserDefaults& defaults);
  // Any kind, `heatmap` included; posts nothing.
  static void setActiveVisualization(VisualizationKind kind, UserDefaults& defaults);
  static bool heatmapVisualizationEnabled(const UserDefaults& defaults);
  // Turning the heat map off also moves a stored "heatmap" visualisation back to "treemap".
  static void setHeatmapVisualizationEnabled(bool enabled, UserDefaults& defaults);
  static bool volumeRailExpanded(const UserDefaults& defaults);
  static void setVolumeRailExpanded(bool expanded, UserDefaults& defaults);
  static bool volumeRailAutoScanUnscannedSelection(const UserDefaults& defaults);
  static void setVolumeRailAutoScanUnscannedSelection(bool enabled, UserDefaults& defaults);
  static double fileListFontSize(const UserDefaults& defaults);
  static void setFileListFontSize(double points, UserDefaults& defaults);
  static FileBrowserDisplayStyle fileBrowserDisplayStyle(const UserDefaults& defaults);
  static void setFileBrowserDisplayStyle(FileBrowserDisplayStyle style, UserDefaults& defaults);
  static bool showParentDirectoryEntry(const UserDefaults& defaults);
  static void setShowParentDirectoryEntry(bool show, UserDefaults& defaults);
  static std::int64_t fileBrowserMinimumVisibleColumns(const UserDefaults& defaults);
  static void setFileBrowserMinimumVisibleColumns(std::int64_t columns, UserDefaults& defaults);
  static ColorTheme colorTheme(const UserDefaults& defaults);
  static void setColorTheme(ColorTheme theme, UserDefaults& defaults);
  static SemanticColorMode semanticColorMode(const UserDefaults& defaults);
  static void setSemanticColorMode(SemanticColorMode mode, UserDefaults& defaults);
  static bool semanticColorLegendVisible(const UserDefaults& defaults);
  static void setSemanticColorLegendVisible(bool visible, UserDefaults& defaults);
  static bool recognizedAIModelsPatternEnabled(const UserDefaults& defaults);
  // Posts with "enabled" = the new value.
  static void setRecognizedAIModelsPatternEnabled(bool enabled, UserDefaults& defaults);
  // The first read of a store without the default-off marker hides the block once for everyone:
  // it stores false and the marker, and returns false.
  static bool freeSpaceVisible(UserDefaults& defaults);
  // Posts with "visibility" = the new value; the marker is left alone.
  static void setFreeSpaceVisible(bool visible, UserDefaults& defaults);
  static FreeSpaceStyle freeSpaceStyle(const UserDefaults& defaults);
  // Posts with "style" = the raw value written.
  static void setFreeSpaceStyle(FreeSpaceStyle style, UserDefaults& defaults);
  // `right` only for the exact text "right"; never `automatic`.
  static FreeSpacePlacement freeSpacePlacement(const UserDefaults& defaults);
  // Writes "right" or, for `left` and `automatic`, "left"; posts with "placement" = that text.
  static void setFreeSpacePlacement(FreeSpacePlacement placement, UserDefaults& defaults);
  static TreemapVerticalOrdering treemapVerticalOrdering(const UserDefaults& defaults);
  // Posts with "verticalOrdering" = the raw value written.
  static void setTreemapVerticalOrdering(TreemapVerticalOrdering ordering, UserDefaults& defaults);
  static constexpr std::array<std::int64_t, 4> leaderboardCountOptions{50, 100, 250, 500};
  // One of leaderboardCountOptions; anything else reads, and is written, as 100.
  static std::int64_t leaderboardCount(const UserDefaults& defaults);
  static void setLeaderboardCount(std::int64_t count, UserDefaults& defaults);
  static LeaderboardRowDesign leaderboardRowDesign(const UserDefaults& defaults);
  static void setLeaderboardRowDesign(LeaderboardRowDesign design, UserDefaults& defaults);
  static bool chainAnimationEnabled(const UserDefaults& defaults);
  static void setChainAnimationEnabled(bool enabled, UserDefaults& defaults);
  static std::int64_t chainAnimationStepDelayMilliseconds(const UserDefaults& defaults);
  // 0 while `suppressed`, else the stored delay.
  static std::int64_t chainAnimationStepDelayMilliseconds(bool suppressed, const UserDefaults& defaults);
  static void setChainAnimationStepDelayMilliseconds(std::int64_t milliseconds, UserDefaults& defaults);

  // Watch, change log and Growth.
  static bool watchFatigueWarningEnabled(const UserDefaults& defaults);
  static void setWatchFatigueWarningEnabled(bool enabled, UserDefaults& defaults);
  static double watchVisualizationMinimumInterval(const UserDefaults& defaults);
  static void setWatchVisualizationMinimumInterval(double seconds, UserDefaults& defaults);
  static std::int64_t watchVisualizationSampleCount(const UserDefaults& defaults);
  static void setWatchVisualizationSampleCount(std::int64_t count, UserDefaults& defaults);
  static bool watchVisualizationAdaptiveCadenceEnabled(const UserDefaults& defaults);
  static void setWatchVisualizationAdaptiveCadenceEnabled(bool enabled, UserDefaults& defaults);
  static double changeLogInterval(const UserDefaults& defaults);
  static void setChangeLogInterval(double seconds, UserDefaults& defaults);
  static std::int64_t changeLogBufferSize(const UserDefaults& defaults);
  static void setChangeLogBufferSize(std::int64_t entries, UserDefaults& defaults);
  static bool automaticBaselineOnScanComplete(const UserDefaults& defaults);
  static void setAutomaticBaselineOnScanComplete(bool enabled, UserDefaults& defaults);
  // The three limits of the starting scans. Their setters, writing to the session's store, then
  // ask for the starting-scan store's maintenance (setGrowthMaintenanceHook); writing to another
  // store schedules nothing.
  static std::int64_t baselineRetentionCount(const UserDefaults& defaults);
  static void setBaselineRetentionCount(std::int64_t count, UserDefaults& defaults);
  static std::int64_t baselineStorageBudgetBytes(const UserDefaults& defaults);
  static void setBaselineStorageBudgetBytes(std::int64_t bytes, UserDefaults& defaults);
  // 0 means no age limit.
  static constexpr std::array<std::int64_t, 7> baselineMaximumAgeDayOptions{30, 90, 180, 365, 730, 1825, 0};
  // One of baselineMaximumAgeDayOptions; anything else reads, and is written, as 365.
  static std::int64_t baselineMaximumAgeDays(const UserDefaults& defaults);
  static void setBaselineMaximumAgeDays(std::int64_t days, UserDefaults& defaults);
  // Nothing when there is no age limit.
  static std::optional<std::chrono::seconds> baselineMaximumAge(const UserDefaults& defaults);
  // What the limit setters call to schedule the maintenance of the starting scans; the app
  // installs the starting-scan store's scheduler at launch (none: nothing is scheduled).
  static void setGrowthMaintenanceHook(std::function<void()> scheduleMaintenance);

  // Exclusions. A built-in rule is on unless the user turned its code off.
  struct BuiltInExclusionRule {
    std::string_view code;
    std::string_view pattern;
    friend bool operator==(const BuiltInExclusionRule&, const BuiltInExclusionRule&) = default;
  };
  static const std::array<BuiltInExclusionRule, 7> builtInExclusionRules;
  static const std::vector<std::string>& builtInExclusionPatterns();
  // The stored strings in order (empty ones too); other elements are dropped.
  static std::vector<std::string> customExclusionPatterns(const UserDefaults& defaults);
  // Stores the patterns trimmed, without the blank ones; posts with "patterns" = what was stored.
  static void setCustomExclusionPatterns(const std::vector<std::string>& patterns, UserDefaults& defaults);

  // The folders scanned first, in order: each trimmed, "~" expanded, kept only when absolute,
  // standardised lexically (links are never resolved), and kept once at its first place.
  static std::vector<std::string> normalizedScanPriorityPaths(const std::vector<std::string>& paths);
  // "quorrel.scan.priorityPaths" normalised; empty when absent or not a list of text.
  static std::vector<std::string> scanPriorityPaths(const UserDefaults& defaults);
  // Stores the normalised list (an empty one as an empty list), then posts
  // ".scanPriorityPathsChanged" with "paths" = the list stored.
  static void setScanPriorityPaths(const std::vector<std::string>& paths, UserDefaults& defaults);
  // The stored codes that are codes of the catalogue.
  static std::set<std::string> disabledBuiltInExclusionCodes(const UserDefaults& defaults);
  // Stores the catalogue codes among `codes`, sorted; posts with "disabledBuiltInCodes" = them.
  static void setDisabledBuiltInExclusionCodes(const std::set<std::string>& codes, UserDefaults& defaults);

  // Restore Default Settings.
  struct ResettablePreference {
    std::string_view key;
    std::vector<std::string_view> changeNotifications;
  };
  // The keys a restore removes, each with the notifications to post afterwards.
  static const std::vector<ResettablePreference>& resettablePreferences();
  // Removes every resettable key and every saved viewer window frame, then posts each
  // notification of the list once, in list order, without user information.
  static void restoreDefaults(UserDefaults& defaults);

 private:
  static void announce(std::string_view notification);
  static void announce(std::string_view notification, NotificationUserInfo userInfo);
};

}  // namespace quorrel
