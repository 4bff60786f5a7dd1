#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where a stored grant stands. The last three are final: resolution passes carry them over
// unchanged until the grant is made again or forgotten.
enum class AuthorizedRootResolutionState { valid, staleRenewed, needsReauthorization, replaced, unavailable };

template <>
struct RawValueNames<AuthorizedRootResolutionState> {
  static constexpr std::array<std::string_view, 5> names{"valid", "stale_renewed", "needs_reauthorization", "replaced",
                                                         "unavailable"};
};

}  // namespace quorrel
