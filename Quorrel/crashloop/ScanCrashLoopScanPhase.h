/*
 * Lists the stages of a scan attempt, with the text saved for each.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How far a scan attempt had come.
enum class ScanCrashLoopScanPhase : std::uint8_t { admitted, accessCheck, enumerating, finalizing, unknown };

template <>
struct RawValueNames<ScanCrashLoopScanPhase> {
  // The order follows the enumerators: accessCheck has value 1 and names[1] is "access_check".
  static constexpr std::array<std::string_view, 5> names{"admitted", "access_check", "enumerating", "finalizing",
                                                          "unknown"};
};

}  // namespace quorrel
