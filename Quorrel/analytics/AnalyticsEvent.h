#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The anonymous usage events and the enumerations their fields take. Raw values are the case
// names as written.
struct AnalyticsEvent {
  // What a scan covers: the start-up volume, another volume, a chosen folder.
  enum class ScanTarget { rootVolume, externalVolume, selectedFolder };
  // The kind of file system a scan runs on, coarsely.
  enum class FileSystemFamily { apfs, hfs, network, other };
  // Where a scan request came from.
  enum class ScanSource { userInterface, menu, commandLine };
  // Whether the scanned tree is kept live or is a static snapshot.
  enum class ScanTier { liveLocal, snapshot };

  // A scan or Watch was started.
  struct ScanStarted {
    ScanSource source = ScanSource::userInterface;
    ScanTarget target = ScanTarget::rootVolume;
    ScanTier tier = ScanTier::liveLocal;
    FileSystemFamily fileSystem = FileSystemFamily::other;
    friend bool operator==(const ScanStarted&, const ScanStarted&) = default;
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
  // How long something took, coarsely.
  enum class DurationBucket { underOneSecond, underTenSeconds, underOneMinute, underFiveMinutes, underThirtyMinutes, longer };

  // The bucket of `seconds`; negative and not-a-number durations count as under one second.
  static constexpr DurationBucket durationBucket(double seconds) {
    if (!(seconds >= 1)) return DurationBucket::underOneSecond;
    if (seconds < 10) return DurationBucket::underTenSeconds;
    if (seconds < 60) return DurationBucket::underOneMinute;
    if (seconds < 300) return DurationBucket::underFiveMinutes;
    if (seconds < 1800) return DurationBucket::underThirtyMinutes;
    return DurationBucket::longer;
  }
};

template <>
struct RawValueNames<AnalyticsEvent::ScanSource> {
  static constexpr std::array<std::string_view, 3> names{"userInterface", "menu", "commandLine"};
};

template <>
struct RawValueNames<AnalyticsEvent::ScanTier> {
  static constexpr std::array<std::string_view, 2> names{"liveLocal", "snapshot"};
};

template <>
struct RawValueNames<AnalyticsEvent::ScanTarget> {
  static constexpr std::array<std::string_view, 3> names{"rootVolume", "externalVolume", "selectedFolder"};
};

template <>
struct RawValueNames<AnalyticsEvent::FileSystemFamily> {
  static constexpr std::array<std::string_view, 4> names{"apfs", "hfs", "network", "other"};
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
struct RawValueNames<AnalyticsEvent::DurationBucket> {
  static constexpr std::array<std::string_view, 6> names{"underOneSecond",   "underTenSeconds",    "underOneMinute",
                                                         "underFiveMinutes", "underThirtyMinutes", "longer"};
};

}  // namespace quorrel
