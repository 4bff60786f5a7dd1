#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The recovery pass a viewer's volume is running after the live watch lost track: the whole
// tree again, or some folders of it. The raw values are the volume actor's scan activities.
enum class ViewerRecoveryActivity { full, targeted };

template <>
struct RawValueNames<ViewerRecoveryActivity> {
  static constexpr std::array<std::string_view, 2> names{"full_recovery", "targeted_recovery"};
};

inline std::string_view title(ViewerRecoveryActivity activity) {
  return activity == ViewerRecoveryActivity::full ? "Full recovery scan" : "Targeted recovery scan";
}

}  // namespace quorrel
