/*
 * Lists the reasons for a scan, with the text that stands for each in the state file.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a scan attempt was started.
enum class ScanCrashLoopScanKind : std::uint8_t { initial, manualFull, fullRecovery, targetedRecovery, unknown };

template <>
struct RawValueNames<ScanCrashLoopScanKind> {
  // Name and enumerator share a position: manualFull has value 1 and names[1] is "manual_full".
  static constexpr std::array<std::string_view, 5> names{"initial", "manual_full", "full_recovery",
                                                          "targeted_recovery", "unknown"};
};

}  // namespace quorrel
