#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// The running totals of a scan, as the scanner reports them and the coverage keeps the best of.
struct ScanProgress {
  std::string currentPath;  // the path most recently reached
  std::int64_t filesSeen = 0;
  std::int64_t excludedCount = 0;                             // items skipped by exclusion rules
  std::int64_t unreadableCount = 0;                           // items that could not be read
  std::optional<std::int64_t> expectedSystemUnreadableCount;  // of those, at known system-restricted places
  std::optional<std::int64_t> otherUnreadableCount;           // the rest of them
  std::int64_t mountBoundaryCount = 0;                        // never negative
  std::int64_t identityUnavailableCount = 0;                  // never negative
  std::int64_t skippedCount = 0;                              // excludedCount + unreadableCount
  std::int64_t bytesSeen = 0;
  double elapsed = 0;  // seconds since the scan started

  // Raises negative boundary counts to 0 and reconciles the skipped total: without a skipped
  // count, or with an excluded or unreadable count other than 0, skippedCount becomes their sum;
  // a skipped count given alone is taken as the unreadable count. A sum beyond 64 bits is a
  // caller's error and stops the process (the scanner's counters cannot get there).
  static ScanProgress make(std::string currentPath, std::int64_t filesSeen, std::optional<std::int64_t> skippedCount,
                           std::int64_t excludedCount, std::int64_t unreadableCount,
                           std::optional<std::int64_t> expectedSystemUnreadableCount,
                           std::optional<std::int64_t> otherUnreadableCount, std::int64_t mountBoundaryCount,
                           std::int64_t identityUnavailableCount, std::int64_t bytesSeen, double elapsed);

  // One object with the field names as keys, in field order; absent optional counts left out;
  // the current path in the exact file-name form (FileNameJson.h).
  nlohmann::ordered_json toJson() const;
  // "currentPath", "filesSeen", "bytesSeen" and "elapsed" are required; the counts default and
  // are reconciled as by make(). Counts whose sum does not fit 64 bits are valueOutOfRange
  // ("skippedCount"), not a partial value.
  static std::expected<ScanProgress, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

}  // namespace quorrel
