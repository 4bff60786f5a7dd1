#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a file's content is on this disk. Decided by the residency rule (DuplicateResidency.h).
enum class DuplicateFileResidency {
  resident,  // stored locally
  offline,   // a placeholder whose content lives with a cloud provider
  unknown,   // could not be decided
};

template <>
struct RawValueNames<DuplicateFileResidency> {
  static constexpr std::array<std::string_view, 3> names{"resident", "offline", "unknown"};
};

}  // namespace quorrel
