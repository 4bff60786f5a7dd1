#pragma once

#include <cstdint>
#include <variant>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// One anonymous usage event: only categories, coarse buckets and small counts of one interval,
// so that no path, name, exact size, exact duration or identifier can be expressed by any case.
// Raw values of every enumeration are the case names as written.
struct AnalyticsEvent {
  // Where a scan request came from.
  enum class ScanSource { userInterface, menu, commandLine };
  // What a scan covers: the start-up volume, another volume, a chosen folder.
  enum class ScanTarget { rootVolume, externalVolume, selectedFolder };
  // Whether the scanned tree is kept live or is a static snapshot.
  enum class ScanTier { liveLocal, snapshot };
  // The kind of file system a scan runs on, coarsely; Linux file systems are all "other" unless
  // they are network or FUSE mounts.
  enum class FileSystemFamily { apfs, hfs, network, other };
  enum class ScanOutcome { completed, userAborted, unavailable, failed };
  enum class Visualization { treemap, sunburst, largestFiles, columns, heatmap, growth };
  enum class Panel { fileKinds, changeLog };
  // The wire value "revealInFinder" names the reveal in the file manager.
  enum class ActionCategory { revealInFinder, compress, moveToTrash, deletePermanently, restoreFromTrash };
  enum class Outcome { succeeded, failed, cancelled };
  enum class StableErrorCategory { none, permissionDenied, notFound, unavailable, conflict, inputOutput, unknown };
  enum class UtilizationBucket {
    underOnePercent,
    underFivePercent,
    underFifteenPercent,
    underFortyPercent,
    fortyPercentOrMore,
  };
  // Which command of the command-line tool a usage count is about.
  enum class CLICommand {
    health,
    volumesList,
    scansList,
    status,
    scanStart,
    scanAbort,
    watchStart,
    watchStop,
    watchPerformance,
    viewerOpen,
    refreshRateGet,
    refreshRateSet,
    schema,
    help,
    analyticsStatus,
    analyticsInspect,
    analyticsEnable,
    analyticsDisable,
    analyticsClear,
    duplicatesStart,
    duplicatesStatus,
    duplicatesResults,
    duplicatesCancel,
  };
  // How a command of the tool ended.
  enum class CLIOutcome { succeeded, usageError, unavailable, rejected, transportFailure };
  enum class SafeSetting {
    refreshRate,
    activeVisualization,
    freeSpaceVisible,
    volumeRailExpanded,
    debugEnabled,
    redrawTimingVisible,
    watchRefreshMinimum,
    renderHistoryLength,
    analyticsEnabled,
  };
  enum class SettingValueCategory {
    enabled,
    disabled,
    fast,
    balanced,
    slow,
    small,
    medium,
    large,
    treemap,
    sunburst,
    largestFiles,
    columns,
    heatmap,
    growth,
  };
  // How long something took, coarsely.
  enum class DurationBucket { underOneSecond, underTenSeconds, underOneMinute, underFiveMinutes, underThirtyMinutes, longer };
  enum class CountBucket {
    zero,
    oneToTen,
    elevenToOneHundred,
    hundreds,
    thousands,
    tensOfThousands,
    hundredsOfThousands,
    millions,
  };
  // Binary units: one megabyte is 2^20 bytes.
  enum class SizeBucket {
    underOneMegabyte,
    underOneGigabyte,
    underTenGigabytes,
    underOneHundredGigabytes,
    underOneTerabyte,
    larger,
  };
  enum class RenderDurationBucket {
    underFourMilliseconds,
    underEightMilliseconds,
    underSixteenMilliseconds,
    underThirtyThreeMilliseconds,
    underOneHundredMilliseconds,
    slower,
  };
  enum class DuplicateAnalysisState { started, completed, cancelled, failed };

  // A scan of a volume or folder began.
  struct ScanStarted {
    ScanSource source = ScanSource::userInterface;
    ScanTarget target = ScanTarget::rootVolume;
    ScanTier tier = ScanTier::liveLocal;
    FileSystemFamily fileSystem = FileSystemFamily::other;
    friend bool operator==(const ScanStarted&, const ScanStarted&) = default;
  };
  // A scan reached a terminal state.
  struct ScanFinished {
    ScanOutcome outcome = ScanOutcome::completed;
    DurationBucket duration = DurationBucket::underOneSecond;
    CountBucket fileCount = CountBucket::zero;
    SizeBucket contentSize = SizeBucket::underOneMegabyte;
    CountBucket unreadableItems = CountBucket::zero;
    CountBucket excludedItems = CountBucket::zero;
    friend bool operator==(const ScanFinished&, const ScanFinished&) = default;
  };
  // Use of one visualisation during one summary interval.
  struct VisualizationSummary {
    Visualization visualization = Visualization::treemap;
    std::int64_t openedCount = 0;
    std::int64_t zoomCount = 0;
    std::int64_t backCount = 0;
    friend bool operator==(const VisualizationSummary&, const VisualizationSummary&) = default;
  };
  // Use of one side panel during one summary interval.
  struct PanelSummary {
    Panel panel = Panel::fileKinds;
    std::int64_t openedCount = 0;
    std::int64_t itemSelectionCount = 0;
    friend bool operator==(const PanelSummary&, const PanelSummary&) = default;
  };
  // A file action ended; `error` is none unless it failed.
  struct ActionOutcome {
    ActionCategory action = ActionCategory::revealInFinder;
    Outcome outcome = Outcome::succeeded;
    StableErrorCategory error = StableErrorCategory::none;
    friend bool operator==(const ActionOutcome&, const ActionOutcome&) = default;
  };
  // Watch activity during one summary interval.
  struct WatchSummary {
    UtilizationBucket utilization = UtilizationBucket::underOnePercent;
    std::int64_t batchCount = 0;
    std::int64_t eventCount = 0;
    std::int64_t changeCount = 0;
    friend bool operator==(const WatchSummary&, const WatchSummary&) = default;
  };
  // Command-line requests of one command, result and duration during one summary interval.
  struct CLICommandOutcome {
    CLICommand command = CLICommand::health;
    CLIOutcome outcome = CLIOutcome::succeeded;
    DurationBucket duration = DurationBucket::underOneSecond;
    std::int64_t count = 0;  // the one field the recorder adds to in place
    friend bool operator==(const CLICommandOutcome&, const CLICommandOutcome&) = default;
  };
  // A setting changed; only switching analytics off is ever reported.
  struct SettingChanged {
    SafeSetting setting = SafeSetting::analyticsEnabled;
    SettingValueCategory value = SettingValueCategory::disabled;
    friend bool operator==(const SettingChanged&, const SettingChanged&) = default;
  };
  // Redraw timing of one visualisation during one summary interval.
  struct RenderSummary {
    Visualization visualization = Visualization::treemap;
    std::int64_t renderCount = 0;
    RenderDurationBucket medianDuration = RenderDurationBucket::underFourMilliseconds;
    RenderDurationBucket slowDuration = RenderDurationBucket::underFourMilliseconds;
    std::int64_t slowRenderCount = 0;
    friend bool operator==(const RenderSummary&, const RenderSummary&) = default;
  };
  // A verified-duplicates analysis started or ended.
  struct DuplicateAnalysis {
    DuplicateAnalysisState state = DuplicateAnalysisState::started;
    DurationBucket duration = DurationBucket::underOneSecond;
    CountBucket candidateObjects = CountBucket::zero;
    CountBucket verifiedGroups = CountBucket::zero;
    SizeBucket reclaimEstimate = SizeBucket::underOneMegabyte;
    friend bool operator==(const DuplicateAnalysis&, const DuplicateAnalysis&) = default;
  };
  // The app launched with collection on, or collection was first switched on.
  struct AppLaunched {
    friend bool operator==(const AppLaunched&, const AppLaunched&) = default;
  };
  // The command-line tool was used during this run of the app.
  struct CLIUsed {
    friend bool operator==(const CLIUsed&, const CLIUsed&) = default;
  };

  using Payload = std::variant<ScanStarted, ScanFinished, VisualizationSummary, PanelSummary, ActionOutcome,
                               WatchSummary, CLICommandOutcome, SettingChanged, RenderSummary, DuplicateAnalysis,
                               AppLaunched, CLIUsed>;

  Payload payload;

  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;

  // The buckets below compare in order and take the first rule that holds; a NaN fails every
  // comparison, so it lands in the lowest bucket.

  // Negative and not-a-number durations count as under one second; +infinity as longer.
  static constexpr DurationBucket durationBucket(double seconds) {
    if (!(seconds >= 1)) return DurationBucket::underOneSecond;
    if (seconds < 10) return DurationBucket::underTenSeconds;
    if (seconds < 60) return DurationBucket::underOneMinute;
    if (seconds < 300) return DurationBucket::underFiveMinutes;
    if (seconds < 1800) return DurationBucket::underThirtyMinutes;
    return DurationBucket::longer;
  }

  static constexpr CountBucket countBucket(std::int64_t count) {
    if (count <= 0) return CountBucket::zero;
    if (count <= 10) return CountBucket::oneToTen;
    if (count <= 100) return CountBucket::elevenToOneHundred;
    if (count < 1000) return CountBucket::hundreds;
    if (count < 10000) return CountBucket::thousands;
    if (count < 100000) return CountBucket::tensOfThousands;
    if (count < 1000000) return CountBucket::hundredsOfThousands;
    return CountBucket::millions;
  }

  static constexpr SizeBucket sizeBucket(std::int64_t bytes) {
    constexpr std::int64_t mebibyte = std::int64_t{1} << 20;
    constexpr std::int64_t gibibyte = std::int64_t{1} << 30;
    if (bytes < mebibyte) return SizeBucket::underOneMegabyte;
    if (bytes < gibibyte) return SizeBucket::underOneGigabyte;
    if (bytes < 10 * gibibyte) return SizeBucket::underTenGigabytes;
    if (bytes < 100 * gibibyte) return SizeBucket::underOneHundredGigabytes;
    if (bytes < (std::int64_t{1} << 40)) return SizeBucket::underOneTerabyte;
    return SizeBucket::larger;
  }

  // The bucket of one redraw time in seconds.
  static constexpr RenderDurationBucket renderDurationBucket(double seconds) {
    if (!(seconds >= 0.004)) return RenderDurationBucket::underFourMilliseconds;
    if (seconds < 0.008) return RenderDurationBucket::underEightMilliseconds;
    if (seconds < 0.016) return RenderDurationBucket::underSixteenMilliseconds;
    if (seconds < 0.033) return RenderDurationBucket::underThirtyThreeMilliseconds;
    if (seconds < 0.1) return RenderDurationBucket::underOneHundredMilliseconds;
    return RenderDurationBucket::slower;
  }

  // Whether a redraw of `seconds` counts as slow (a tenth of a second or more).
  static constexpr bool isSlowRender(double seconds) { return seconds >= 0.1; }

  // The bucket of a mean utilisation in percent.
  static constexpr UtilizationBucket utilizationBucket(double percent) {
    if (!(percent >= 1)) return UtilizationBucket::underOnePercent;
    if (percent < 5) return UtilizationBucket::underFivePercent;
    if (percent < 15) return UtilizationBucket::underFifteenPercent;
    if (percent < 40) return UtilizationBucket::underFortyPercent;
    return UtilizationBucket::fortyPercentOrMore;
  }
};

template <>
struct RawValueNames<AnalyticsEvent::ScanSource> {
  static constexpr std::array<std::string_view, 3> names{"userInterface", "menu", "commandLine"};
};

template <>
struct RawValueNames<AnalyticsEvent::ScanTarget> {
  static constexpr std::array<std::string_view, 3> names{"rootVolume", "externalVolume", "selectedFolder"};
};

template <>
struct RawValueNames<AnalyticsEvent::ScanTier> {
  static constexpr std::array<std::string_view, 2> names{"liveLocal", "snapshot"};
};

template <>
struct RawValueNames<AnalyticsEvent::FileSystemFamily> {
  static constexpr std::array<std::string_view, 4> names{"apfs", "hfs", "network", "other"};
};

template <>
struct RawValueNames<AnalyticsEvent::ScanOutcome> {
  static constexpr std::array<std::string_view, 4> names{"completed", "userAborted", "unavailable", "failed"};
};

template <>
struct RawValueNames<AnalyticsEvent::Visualization> {
  static constexpr std::array<std::string_view, 6> names{"treemap", "sunburst", "largestFiles",
                                                         "columns", "heatmap",  "growth"};
};

template <>
struct RawValueNames<AnalyticsEvent::Panel> {
  static constexpr std::array<std::string_view, 2> names{"fileKinds", "changeLog"};
};

template <>
struct RawValueNames<AnalyticsEvent::ActionCategory> {
  static constexpr std::array<std::string_view, 5> names{"revealInFinder", "compress", "moveToTrash",
                                                         "deletePermanently", "restoreFromTrash"};
};

template <>
struct RawValueNames<AnalyticsEvent::Outcome> {
  static constexpr std::array<std::string_view, 3> names{"succeeded", "failed", "cancelled"};
};

template <>
struct RawValueNames<AnalyticsEvent::StableErrorCategory> {
  static constexpr std::array<std::string_view, 7> names{"none",     "permissionDenied", "notFound", "unavailable",
                                                         "conflict", "inputOutput",      "unknown"};
};

template <>
struct RawValueNames<AnalyticsEvent::UtilizationBucket> {
  static constexpr std::array<std::string_view, 5> names{"underOnePercent", "underFivePercent", "underFifteenPercent",
                                                         "underFortyPercent", "fortyPercentOrMore"};
};

template <>
struct RawValueNames<AnalyticsEvent::CLICommand> {
  static constexpr std::array<std::string_view, 23> names{
      "health",          "volumesList",     "scansList",         "status",           "scanStart",
      "scanAbort",       "watchStart",      "watchStop",         "watchPerformance", "viewerOpen",
      "refreshRateGet",  "refreshRateSet",  "schema",            "help",             "analyticsStatus",
      "analyticsInspect", "analyticsEnable", "analyticsDisable", "analyticsClear",   "duplicatesStart",
      "duplicatesStatus", "duplicatesResults", "duplicatesCancel",
  };
};

template <>
struct RawValueNames<AnalyticsEvent::CLIOutcome> {
  static constexpr std::array<std::string_view, 5> names{"succeeded", "usageError", "unavailable", "rejected",
                                                         "transportFailure"};
};

template <>
struct RawValueNames<AnalyticsEvent::SafeSetting> {
  static constexpr std::array<std::string_view, 9> names{
      "refreshRate",         "activeVisualization", "freeSpaceVisible",    "volumeRailExpanded", "debugEnabled",
      "redrawTimingVisible", "watchRefreshMinimum", "renderHistoryLength", "analyticsEnabled",
  };
};

template <>
struct RawValueNames<AnalyticsEvent::SettingValueCategory> {
  static constexpr std::array<std::string_view, 14> names{
      "enabled", "disabled", "fast",     "balanced",     "slow",    "small",   "medium",
      "large",   "treemap",  "sunburst", "largestFiles", "columns", "heatmap", "growth",
  };
};

template <>
struct RawValueNames<AnalyticsEvent::DurationBucket> {
  static constexpr std::array<std::string_view, 6> names{"underOneSecond",   "underTenSeconds",    "underOneMinute",
                                                         "underFiveMinutes", "underThirtyMinutes", "longer"};
};

template <>
struct RawValueNames<AnalyticsEvent::CountBucket> {
  static constexpr std::array<std::string_view, 8> names{"zero",      "oneToTen",        "elevenToOneHundred",
                                                         "hundreds",  "thousands",       "tensOfThousands",
                                                         "hundredsOfThousands", "millions"};
};

template <>
struct RawValueNames<AnalyticsEvent::SizeBucket> {
  static constexpr std::array<std::string_view, 6> names{"underOneMegabyte",         "underOneGigabyte",
                                                         "underTenGigabytes",        "underOneHundredGigabytes",
                                                         "underOneTerabyte",         "larger"};
};

template <>
struct RawValueNames<AnalyticsEvent::RenderDurationBucket> {
  static constexpr std::array<std::string_view, 6> names{
      "underFourMilliseconds",        "underEightMilliseconds",      "underSixteenMilliseconds",
      "underThirtyThreeMilliseconds", "underOneHundredMilliseconds", "slower"};
};

template <>
struct RawValueNames<AnalyticsEvent::DuplicateAnalysisState> {
  static constexpr std::array<std::string_view, 4> names{"started", "completed", "cancelled", "failed"};
};

}  // namespace quorrel
