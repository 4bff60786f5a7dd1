#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which scan produced a coverage snapshot: the volume's initial scan (also a user rescan) or a
// full recovery rescan after the live watch lost events.
enum class ScanCoverageSource { initial, fullRecovery };

template <>
struct RawValueNames<ScanCoverageSource> {
  static constexpr std::array<std::string_view, 2> names{"initial", "full_recovery"};
};

}  // namespace quorrel
