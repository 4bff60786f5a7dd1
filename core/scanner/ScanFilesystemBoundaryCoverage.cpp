/*
 * Holds two counts of places where a scan met a filesystem boundary and derives the coverage
 * reasons from them. The JSON carries only the counts; reasons() works the set out afresh on each
 * call, so the two cannot disagree after decoding.
 */
#include "core/scanner/ScanFilesystemBoundaryCoverage.h"

#include <algorithm>

#include "platform/json/JsonReader.h"

namespace quorrel {

ScanFilesystemBoundaryCoverage ScanFilesystemBoundaryCoverage::make(std::int64_t mountBoundaryCount,
                                                                    std::int64_t identityUnavailableCount) noexcept {
  // Negative counts become zero: make(-2, 3) gives 0 and 3.
  return {std::max<std::int64_t>(mountBoundaryCount, 0), std::max<std::int64_t>(identityUnavailableCount, 0)};
}

std::set<ScanCoverageBoundaryReason> ScanFilesystemBoundaryCoverage::reasons() const {
  std::set<ScanCoverageBoundaryReason> reasons;
  // Only whether a count reaches 1 matters here, not its size: counts of 0 and 3 give just
  // filesystemIdentityUnavailable, and two zeros give an empty set.
  if (mountBoundaryCount >= 1) {
    reasons.insert(ScanCoverageBoundaryReason::mountBoundary);
  }
  if (identityUnavailableCount >= 1) {
    reasons.insert(ScanCoverageBoundaryReason::filesystemIdentityUnavailable);
  }
  return reasons;
}

nlohmann::ordered_json ScanFilesystemBoundaryCoverage::toJson() const {
  nlohmann::ordered_json json;
  json["mountBoundaryCount"] = mountBoundaryCount;
  json["identityUnavailableCount"] = identityUnavailableCount;
  return json;
}

std::expected<ScanFilesystemBoundaryCoverage, JsonDecodeError> ScanFilesystemBoundaryCoverage::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto mountBoundaryCount = object->required("mountBoundaryCount", decodeJsonInt64);
  if (!mountBoundaryCount) {
    return std::unexpected(mountBoundaryCount.error());
  }
  auto identityUnavailableCount = object->required("identityUnavailableCount", decodeJsonInt64);
  if (!identityUnavailableCount) {
    return std::unexpected(identityUnavailableCount.error());
  }
  // Decoded counts do not pass through make(), so nothing is clamped here. reasons() would treat a
  // negative count like zero, since it tests for at least 1.
  return ScanFilesystemBoundaryCoverage{*mountBoundaryCount, *identityUnavailableCount};
}

}  // namespace quorrel
