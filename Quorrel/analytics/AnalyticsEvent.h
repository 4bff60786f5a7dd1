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

}  // namespace quorrel
