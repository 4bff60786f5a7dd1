#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The sections of the settings window, in the order it lists them; a request names one by its
// raw value.
enum class SettingsSection {
  general,
  visualization,
  growth,
  resourceUsage,
  refreshRate,
  softwareUpdates,
  changeLog,
  volumes,
  scanOrder,
  exclusions,
  safety,
  advanced,
  about,
};

template <>
struct RawValueNames<SettingsSection> {
  static constexpr std::array<std::string_view, 13> names{
      "general", "visualization", "growth",    "resourceUsage", "refreshRate", "softwareUpdates", "changeLog",
      "volumes", "scanOrder",     "exclusions", "safety",       "advanced",    "about",
  };
};

}  // namespace quorrel
