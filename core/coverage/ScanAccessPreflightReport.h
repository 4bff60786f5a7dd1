#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/ScanAccessCheckObservation.h"

namespace quorrel {

// What the protected-location access check found before a scan: one observation per probed
// place (the root first), and whether a recursive scan must not start on the strength of it.
// Failed, refused, hung and cancelled probes are observations, never errors.
struct ScanAccessPreflightReport {
  std::vector<ScanAccessCheckObservation> observations;
  bool requiresRetryBeforeRecursiveScan = false;

  // The shared report with no observations and no retry required.
  static const ScanAccessPreflightReport& empty();

  bool isClearToProceed() const noexcept { return !requiresRetryBeforeRecursiveScan; }

  // {"observations": [...], "requiresRetryBeforeRecursiveScan": true}, the flag written only when
  // true; both keys default when missing.
  nlohmann::json toJson() const;
  static std::expected<ScanAccessPreflightReport, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanAccessPreflightReport&, const ScanAccessPreflightReport&) = default;
};

}  // namespace quorrel
