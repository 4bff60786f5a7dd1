#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which scan work of a volume is running: the access check before a scan, the scan itself, or
// a recovery rescan.
enum class VolumeScanActivity { accessCheck, initial, fullRecovery, targetedRecovery };

template <>
struct RawValueNames<VolumeScanActivity> {
  static constexpr std::array<std::string_view, 4> names{"access_check", "initial", "full_recovery",
                                                         "targeted_recovery"};
};

}  // namespace quorrel
