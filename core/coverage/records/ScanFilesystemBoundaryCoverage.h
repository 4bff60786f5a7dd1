#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/records/ScanCoverageBoundaryReason.h"

namespace quorrel {

// The running boundary counts of a scan: mount boundaries met and items whose filesystem identity
// was unavailable.
struct ScanFilesystemBoundaryCoverage {
  std::int64_t mountBoundaryCount = 0;
  std::int64_t identityUnavailableCount = 0;

  // The counts with a negative value raised to 0. (Decoded and aggregate-built values keep what
  // they are given: a stored coverage is never rewritten.)
  static ScanFilesystemBoundaryCoverage make(std::int64_t mountBoundaryCount,
                                             std::int64_t identityUnavailableCount) noexcept;

  // mountBoundary when its count is at least 1, filesystemIdentityUnavailable likewise.
  std::set<ScanCoverageBoundaryReason> reasons() const;

  // {"mountBoundaryCount": m, "identityUnavailableCount": n}; both keys required.
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanFilesystemBoundaryCoverage, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanFilesystemBoundaryCoverage&, const ScanFilesystemBoundaryCoverage&) = default;
};

}  // namespace quorrel
