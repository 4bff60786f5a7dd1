#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The topics of the Feature Guide, in the order the guide shows them.
enum class FeatureGuideTopic {
  welcome,
  scanAccess,
  scanTargets,
  exploreStorage,
  findWhatMatters,
  understandChanges,
  investigateThoroughly,
  cleanUpSafely,
  customize,
  automationPrivacy,
  volumeSelection,
};

template <>
struct RawValueNames<FeatureGuideTopic> {
  static constexpr std::array<std::string_view, 11> names{
      "welcome",           "scanAccess",            "scanTargets",   "exploreStorage", "findWhatMatters",
      "understandChanges", "investigateThoroughly", "cleanUpSafely", "customize",      "automationPrivacy",
      "volumeSelection",
  };
};

}  // namespace quorrel
