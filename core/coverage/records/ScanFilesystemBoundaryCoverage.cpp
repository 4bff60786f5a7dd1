/*
 * Holds the two boundary counts, turns them into a set of reasons and converts them to and from
 * JSON. Only make() raises negatives to 0; decoding fills the fields directly.
 */
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"

#include <algorithm>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

ScanFilesystemBoundaryCoverage ScanFilesystemBoundaryCoverage::make(std::int64_t mountBoundaryCount,
                                                                    std::int64_t identityUnavailableCount) noexcept {
  // make(-3, 2) gives counts 0 and 2. The explicit type is needed because the literal 0 is an int
  // and would not match the 64-bit argument.
  return {std::max<std::int64_t>(mountBoundaryCount, 0), std::max<std::int64_t>(identityUnavailableCount, 0)};
}

std::set<ScanCoverageBoundaryReason> ScanFilesystemBoundaryCoverage::reasons() const {
  std::set<ScanCoverageBoundaryReason> reasons;
  // Testing for at least 1, not for non-zero, keeps a decoded negative count from adding a reason:
  // counts -3 and 2 yield filesystemIdentityUnavailable alone.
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
  JsonRecordReader fields(json);
  const ScanFilesystemBoundaryCoverage coverage{fields.required<std::int64_t>("mountBoundaryCount"),
                                                fields.required<std::int64_t>("identityUnavailableCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
