#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/ScanFilesystemBoundaryObservation.h"

namespace quorrel {

// The bounded list of a scan's filesystem boundaries with the counts of all of them.
struct ScanFilesystemBoundaryReport {
  static constexpr std::int64_t maximumObservationCount = 500;

  std::vector<ScanFilesystemBoundaryObservation> observations;  // first one per path, in the order met
  std::int64_t mountBoundaryCount = 0;
  std::int64_t identityUnavailableCount = 0;
  std::int64_t omittedObservationCount = 0;  // counted but not listed

  // Clamps negative counts to 0 and lists the given observations in order, skipping a path seen
  // before (also when it was skipped because its reason was full), an observation whose reason
  // already has as many entries as its count, and everything past the smaller of 500 and the
  // total count.
  static ScanFilesystemBoundaryReport make(const std::vector<ScanFilesystemBoundaryObservation>& observations,
                                           std::int64_t mountBoundaryCount, std::int64_t identityUnavailableCount);

  // {"observations": [...], "mountBoundaryCount": m, "identityUnavailableCount": n,
  // "omittedObservationCount": k}; all four keys required, values kept as written.
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanFilesystemBoundaryReport, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanFilesystemBoundaryReport&, const ScanFilesystemBoundaryReport&) = default;
};

}  // namespace quorrel
