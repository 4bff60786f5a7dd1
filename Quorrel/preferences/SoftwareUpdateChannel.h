#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The feed that software updates come from.
enum class SoftwareUpdateChannel { production, beta, staging };

template <>
struct RawValueNames<SoftwareUpdateChannel> {
  static constexpr std::array<std::string_view, 3> names{"production", "beta", "staging"};
};

}  // namespace quorrel
