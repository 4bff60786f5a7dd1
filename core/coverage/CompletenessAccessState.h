#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether the scan root can still be reached under the user's grant.
enum class CompletenessAccessState { available, authorizationLost };

template <>
struct RawValueNames<CompletenessAccessState> {
  static constexpr std::array<std::string_view, 2> names{"available", "authorization_lost"};
};

}  // namespace quorrel
