/*
 * Builds, stores and restores a scan's progress figures while keeping the skipped total in step
 * with its parts. Both make() and fromJson() first pass the counts through reconcileSkipped and
 * then through assemble, so a decoded progress follows the same rules as a fresh one. They differ
 * on overflow of the total: make() treats it as a broken invariant, fromJson() returns a decode
 * error.
 */
#include "core/coverage/records/ScanProgress.h"

#include <algorithm>

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// The three skip figures after reconciliation: skipped equals excluded plus unreadable, whichever
// path filled them.
struct SkipCounts {
  std::int64_t excluded = 0;
  std::int64_t unreadable = 0;
  std::int64_t skipped = 0;
};

// Nothing when excluded + unreadable does not fit in 64 bits.
std::optional<SkipCounts> reconcileSkipped(std::optional<std::int64_t> skipped, std::int64_t excluded,
                                           std::int64_t unreadable) {
  // A total without a breakdown is counted as unreadable in full: skipped 7 with 0 and 0 becomes
  // excluded 0, unreadable 7, skipped 7. Once either part is non-zero the given total is ignored:
  // skipped 9 with 2 and 3 becomes 2, 3 and 5. With no total and no parts, all three are 0.
  if (skipped && excluded == 0 && unreadable == 0) {
    return SkipCounts{0, *skipped, *skipped};  // an older progress that kept only the total
  }
  std::int64_t sum = 0;
  // Signed overflow is undefined in plain addition, so the built-in detects it and the caller
  // decides how to report it.
  if (__builtin_add_overflow(excluded, unreadable, &sum)) {
    return std::nullopt;
  }
  return SkipCounts{excluded, unreadable, sum};
}

// The one place where the figures become a ScanProgress. Boundary counts below 0 are raised to 0,
// so -1 becomes 0; the other figures are passed on unchanged. The values are positional and many
// share a type, so their order must follow the struct's fields.
ScanProgress assemble(std::string currentPath, std::int64_t filesSeen, SkipCounts skip,
                      std::optional<std::int64_t> expectedSystemUnreadableCount,
                      std::optional<std::int64_t> otherUnreadableCount, std::int64_t mountBoundaryCount,
                      std::int64_t identityUnavailableCount, std::int64_t bytesSeen, double elapsed) {
  return ScanProgress{std::move(currentPath),
                      filesSeen,
                      skip.excluded,
                      skip.unreadable,
                      expectedSystemUnreadableCount,
                      otherUnreadableCount,
                      std::max<std::int64_t>(mountBoundaryCount, 0),
                      std::max<std::int64_t>(identityUnavailableCount, 0),
                      skip.skipped,
                      bytesSeen,
                      elapsed};
}

}  // namespace

ScanProgress ScanProgress::make(std::string currentPath, std::int64_t filesSeen,
                                std::optional<std::int64_t> skippedCount, std::int64_t excludedCount,
                                std::int64_t unreadableCount, std::optional<std::int64_t> expectedSystemUnreadableCount,
                                std::optional<std::int64_t> otherUnreadableCount, std::int64_t mountBoundaryCount,
                                std::int64_t identityUnavailableCount, std::int64_t bytesSeen, double elapsed) {
  const auto skip = reconcileSkipped(skippedCount, excludedCount, unreadableCount);
  // The next statement dereferences skip, so this check has to stay in front of it.
  requireInvariant(skip.has_value(), "scan progress: excluded + unreadable count overflows");
  return assemble(std::move(currentPath), filesSeen, *skip, expectedSystemUnreadableCount, otherUnreadableCount,
                  mountBoundaryCount, identityUnavailableCount, bytesSeen, elapsed);
}

nlohmann::ordered_json ScanProgress::toJson() const {
  nlohmann::ordered_json json;
  writeFileName(json, "currentPath", currentPath);
  json["filesSeen"] = filesSeen;
  json["excludedCount"] = excludedCount;
  json["unreadableCount"] = unreadableCount;
  // An absent count is left out and not written as 0, so that reading it back still tells "not
  // known" from "none".
  if (expectedSystemUnreadableCount) {
    json["expectedSystemUnreadableCount"] = *expectedSystemUnreadableCount;
  }
  if (otherUnreadableCount) {
    json["otherUnreadableCount"] = *otherUnreadableCount;
  }
  json["mountBoundaryCount"] = mountBoundaryCount;
  json["identityUnavailableCount"] = identityUnavailableCount;
  // Writing the total beside its parts is consistent on reading: 0, 7 and 7 reconcile to the same
  // three values again.
  json["skippedCount"] = skippedCount;
  json["bytesSeen"] = bytesSeen;
  json["elapsed"] = elapsed;
  return json;
}

std::expected<ScanProgress, JsonDecodeError> ScanProgress::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  std::string currentPath = fields.fileName("currentPath");
  const auto filesSeen = fields.required<std::int64_t>("filesSeen");
  const auto bytesSeen = fields.required<std::int64_t>("bytesSeen");
  const auto elapsed = fields.required<double>("elapsed");
  // The total is optional and its parts default to 0, which lets a progress holding only
  // skippedCount reach the first branch of reconcileSkipped.
  const auto skipped = fields.optional<std::int64_t>("skippedCount");
  const auto excluded = fields.orDefault<std::int64_t>("excludedCount", 0);
  const auto unreadable = fields.orDefault<std::int64_t>("unreadableCount", 0);
  const auto expectedSystem = fields.optional<std::int64_t>("expectedSystemUnreadableCount");
  const auto other = fields.optional<std::int64_t>("otherUnreadableCount");
  const auto mountBoundary = fields.orDefault<std::int64_t>("mountBoundaryCount", 0);
  const auto identityUnavailable = fields.orDefault<std::int64_t>("identityUnavailableCount", 0);
  // Checked before reconciling, so a count that failed to read does not shape the total.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  const auto skip = reconcileSkipped(skipped, excluded, unreadable);
  if (!skip) {
    // The error names skippedCount because the sum is what does not fit, although excludedCount
    // and unreadableCount each read well.
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::valueOutOfRange, "skippedCount", {}, {}});
  }
  return assemble(std::move(currentPath), filesSeen, *skip, expectedSystem, other, mountBoundary, identityUnavailable,
                  bytesSeen, elapsed);
}

}  // namespace quorrel
