#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What probing one place found: its first entry could be read; EACCES (permissions or an access
// control list); EPERM (a mandatory or privacy control); or anything else, including a probe that
// passed its deadline, was cancelled or found no free worker.
enum class ScanAccessCheckOutcome { accessible, posixDenied, protectedOrUnavailable, unavailable };

template <>
struct RawValueNames<ScanAccessCheckOutcome> {
  static constexpr std::array<std::string_view, 4> names{"accessible", "posix_denied", "protected_or_unavailable",
                                                         "unavailable"};
};

}  // namespace quorrel
