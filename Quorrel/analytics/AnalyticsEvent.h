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
