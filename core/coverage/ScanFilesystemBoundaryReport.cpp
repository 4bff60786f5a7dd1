/*
 * Builds the capped list of filesystem boundaries from raw observations and counts, and carries it
 * to and from JSON. The counts given to make decide how many entries may be listed, so they are
 * clamped before the loop runs, and what does not fit is reported as a number.
 */
#include "core/coverage/ScanFilesystemBoundaryReport.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

ScanFilesystemBoundaryReport ScanFilesystemBoundaryReport::make(
    const std::vector<ScanFilesystemBoundaryObservation>& observations, std::int64_t mountBoundaryCount,
    std::int64_t identityUnavailableCount) {
  const std::int64_t mounts = std::max<std::int64_t>(mountBoundaryCount, 0);
  const std::int64_t identities = std::max<std::int64_t>(identityUnavailableCount, 0);
  // Each count fits in 63 bits, so their sum fits in an unsigned 64-bit value.
  const std::uint64_t total = static_cast<std::uint64_t>(mounts) + static_cast<std::uint64_t>(identities);
  const std::uint64_t limit = std::min<std::uint64_t>(total, maximumObservationCount);

  // With counts of 1 and 1 and the observations /a mount, /b mount, /b identity, /c identity, the
  // limit is 2: /a is listed, /b is dropped because mounts are full, its second entry is a repeat,
  // and /c is listed.
  ScanFilesystemBoundaryReport report;
  // The views point into the caller's observations, which outlive this set, so no path is copied
  // for the lookup.
  std::unordered_set<std::string_view> seenPaths;
  std::int64_t listedMounts = 0;
  std::int64_t listedIdentities = 0;
  for (const ScanFilesystemBoundaryObservation& observation : observations) {
    if (report.observations.size() >= limit) {
      break;
    }
    if (!seenPaths.insert(observation.path).second) {
      continue;
    }
    const bool mount = observation.reason == ScanCoverageBoundaryReason::mountBoundary;
    // A reference, so the increment below reaches the counter of the reason being handled.
    std::int64_t& listed = mount ? listedMounts : listedIdentities;
    if (listed >= (mount ? mounts : identities)) {
      continue;
    }
    ++listed;
    report.observations.push_back(observation);
  }
  report.mountBoundaryCount = mounts;
  report.identityUnavailableCount = identities;
  // Two counts near the 64-bit limit could leave more omitted than a signed count holds: saturate.
  const std::uint64_t omitted = total - report.observations.size();
  // The subtraction above cannot wrap, because the list stops at a limit no larger than the total.
  // With 720 counted and 500 listed, 220 are omitted.
  report.omittedObservationCount =
      static_cast<std::int64_t>(std::min<std::uint64_t>(omitted, std::numeric_limits<std::int64_t>::max()));
  return report;
}

nlohmann::ordered_json ScanFilesystemBoundaryReport::toJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ScanFilesystemBoundaryObservation& observation : observations) {
    list.push_back(observation.toJson());
  }
  nlohmann::ordered_json json;
  json["observations"] = std::move(list);
  json["mountBoundaryCount"] = mountBoundaryCount;
  json["identityUnavailableCount"] = identityUnavailableCount;
  json["omittedObservationCount"] = omittedObservationCount;
  return json;
}

std::expected<ScanFilesystemBoundaryReport, JsonDecodeError> ScanFilesystemBoundaryReport::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Fills the members in declaration order without calling make, so the list is not deduplicated
  // or cut again.
  ScanFilesystemBoundaryReport report{fields.required<std::vector<ScanFilesystemBoundaryObservation>>("observations"),
                                      fields.required<std::int64_t>("mountBoundaryCount"),
                                      fields.required<std::int64_t>("identityUnavailableCount"),
                                      fields.required<std::int64_t>("omittedObservationCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return report;
}

}  // namespace quorrel
