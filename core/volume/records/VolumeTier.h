#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a volume's tree is kept current by the live watch or is a static snapshot.
enum class VolumeTier { liveLocal, snapshot };

template <>
struct RawValueNames<VolumeTier> {
  static constexpr std::array<std::string_view, 2> names{"live", "snapshot"};
};

}  // namespace quorrel
