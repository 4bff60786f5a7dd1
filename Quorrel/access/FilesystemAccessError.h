#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a granted location cannot be used. The raw values are the stable machine codes; the error
// carries no sentence, since each surface that shows one words it for its own context.
enum class FilesystemAccessError {
  authorizationRequired,  // no grant covers the location
  needsReauthorization,   // the stored grant must be made again
  rootReplaced,           // another item now occupies the granted location
  unavailable,            // ejected, or bookmark work timed out, was cancelled or found no worker
  permissionDenied,       // the system refused access, or a bookmark could not be made
};

template <>
struct RawValueNames<FilesystemAccessError> {
  static constexpr std::array<std::string_view, 5> names{"authorization_required", "needs_reauthorization",
                                                         "root_replaced", "unavailable_or_ejected",
                                                         "permission_denied"};
};

}  // namespace quorrel
