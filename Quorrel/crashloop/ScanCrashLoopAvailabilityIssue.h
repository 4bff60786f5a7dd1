#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why the local crash history is not (fully) usable. Every issue but capacityExceeded makes the
// protection fail open: no location is paused.
enum class ScanCrashLoopAvailabilityIssue : std::uint8_t {
  corruptState,
  oversizedState,
  unsupportedStateVersion,
  unsafeStorage,
  storageUnavailable,
  capacityExceeded,
};

template <>
struct RawValueNames<ScanCrashLoopAvailabilityIssue> {
  static constexpr std::array<std::string_view, 6> names{"corrupt_state",  "oversized_state",
                                                          "unsupported_state_version", "unsafe_storage",
                                                          "storage_unavailable", "capacity_exceeded"};
};

// Whether blocks are still worked out and enforced under `issue`.
constexpr bool keepsBlocks(ScanCrashLoopAvailabilityIssue issue) {
  return issue == ScanCrashLoopAvailabilityIssue::capacityExceeded;
}

// The sentence the Safety settings show for `issue`.
constexpr std::string_view safetySettingsText(ScanCrashLoopAvailabilityIssue issue) {
  switch (issue) {
    case ScanCrashLoopAvailabilityIssue::corruptState:
      return "Scan crash protection is unavailable because its local history could not be read.";
    case ScanCrashLoopAvailabilityIssue::oversizedState:
      return "Scan crash protection is unavailable because its local history exceeded its safety limit.";
    case ScanCrashLoopAvailabilityIssue::unsupportedStateVersion:
      return "Scan crash protection is unavailable because its local history was written by an unsupported "
             "version.";
    case ScanCrashLoopAvailabilityIssue::unsafeStorage:
      return "Scan crash protection is unavailable because its local storage is not a safe regular file.";
    case ScanCrashLoopAvailabilityIssue::storageUnavailable:
      return "Scan crash protection is unavailable because its local history could not be saved.";
    case ScanCrashLoopAvailabilityIssue::capacityExceeded:
      return "Scan crash protection could not track another simultaneous scan because its safety limit was "
             "reached.";
  }
  return {};
}

}  // namespace quorrel
