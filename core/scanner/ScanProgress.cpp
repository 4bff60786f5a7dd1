/*
 * Builds scan progress records and converts them to and from JSON. Direct construction and
 * decoding both pass through the same two helpers: one settles the skip counts so that the total
 * agrees with its parts, the other fills in the record. They differ in how they treat counts too
 * large to add up: the direct path treats that as a broken invariant, while decoding returns an
 * error to its caller.
 */
#include "core/scanner/ScanProgress.h"

#include <algorithm>

#include "platform/json/JsonReader.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// Both ways of filling this in keep skipped equal to excluded + unreadable.
struct SkipCounts {
  std::int64_t excluded = 0;
  std::int64_t unreadable = 0;
  std::int64_t skipped = 0;
};

// Nothing when excluded + unreadable does not fit in 64 bits.
std::optional<SkipCounts> reconcileSkipped(std::optional<std::int64_t> skipped, std::int64_t excluded,
                                           std::int64_t unreadable) {
  // A total with no breakdown is counted wholly as unreadable: a total of 7 with 0 and 0 gives
  // excluded 0, unreadable 7, skipped 7. Once either part is non-zero, the given total is ignored.
  if (skipped && excluded == 0 && unreadable == 0) {
    return SkipCounts{0, *skipped, *skipped};  // an older progress that kept only the total
  }
  std::int64_t sum = 0;
  // The builtin reports overflow instead of running into the undefined behaviour of a plain signed
  // addition. With 2 excluded, 3 unreadable and a given total of 9, the result is 5.
  if (__builtin_add_overflow(excluded, unreadable, &sum)) {
    return std::nullopt;
  }
  return SkipCounts{excluded, unreadable, sum};
}

// Negative mount-boundary and identity counts are raised to 0, so -3 is stored as 0; the other
// numbers go in as given.
ScanProgress assemble(std::string currentPath, std::int64_t filesSeen, SkipCounts skip,
                      std::optional<std::int64_t> expectedSystemUnreadableCount,
                      std::optional<std::int64_t> otherUnreadableCount, std::int64_t mountBoundaryCount,
                      std::int64_t identityUnavailableCount, std::int64_t bytesSeen, double elapsed) {
  // The values are matched by position and many share one type, so swapping two of them would
  // still compile and put counts in the wrong fields.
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
  // Has to come before the dereference below, which is valid only when the sum fitted.
  requireInvariant(skip.has_value(), "scan progress: excluded + unreadable count overflows");
  return assemble(std::move(currentPath), filesSeen, *skip, expectedSystemUnreadableCount, otherUnreadableCount,
                  mountBoundaryCount, identityUnavailableCount, bytesSeen, elapsed);
}

nlohmann::ordered_json ScanProgress::toJson() const {
  // The ordered variant keeps keys in insertion order, so the order of these assignments is the
  // order of the output.
  nlohmann::ordered_json json;
  json["currentPath"] = currentPath;
  json["filesSeen"] = filesSeen;
  json["excludedCount"] = excludedCount;
  json["unreadableCount"] = unreadableCount;
  // An absent count leaves its key out instead of writing null or 0, so unknown stays distinct
  // from none.
  if (expectedSystemUnreadableCount) {
    json["expectedSystemUnreadableCount"] = *expectedSystemUnreadableCount;
  }
  if (otherUnreadableCount) {
    json["otherUnreadableCount"] = *otherUnreadableCount;
  }
  json["mountBoundaryCount"] = mountBoundaryCount;
  json["identityUnavailableCount"] = identityUnavailableCount;
  json["skippedCount"] = skippedCount;
  json["bytesSeen"] = bytesSeen;
  json["elapsed"] = elapsed;
  return json;
}

// Stops at the first field that fails and returns its error, so the reading order decides which
// error is reported when several fields are bad.
std::expected<ScanProgress, JsonDecodeError> ScanProgress::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto currentPath = object->required("currentPath", decodeJsonString);
  if (!currentPath) {
    return std::unexpected(currentPath.error());
  }
  auto filesSeen = object->required("filesSeen", decodeJsonInt64);
  if (!filesSeen) {
    return std::unexpected(filesSeen.error());
  }
  auto bytesSeen = object->required("bytesSeen", decodeJsonInt64);
  if (!bytesSeen) {
    return std::unexpected(bytesSeen.error());
  }
  auto elapsed = object->required("elapsed", decodeJsonNumber);
  if (!elapsed) {
    return std::unexpected(elapsed.error());
  }
  // Two layers: the outer one holds a decoding error, the inner one is empty when there is no
  // count. Only the outer is checked here; the inner goes on to reconcileSkipped.
  auto skipped = object->optional("skippedCount", decodeJsonInt64);
  if (!skipped) {
    return std::unexpected(skipped.error());
  }
  // Falls back to 0, which lets input carrying only a total reach the total-only case of
  // reconcileSkipped.
  auto excluded = object->orDefault("excludedCount", decodeJsonInt64, std::int64_t{0});
  if (!excluded) {
    return std::unexpected(excluded.error());
  }
  auto unreadable = object->orDefault("unreadableCount", decodeJsonInt64, std::int64_t{0});
  if (!unreadable) {
    return std::unexpected(unreadable.error());
  }
  auto expectedSystem = object->optional("expectedSystemUnreadableCount", decodeJsonInt64);
  if (!expectedSystem) {
    return std::unexpected(expectedSystem.error());
  }
  auto other = object->optional("otherUnreadableCount", decodeJsonInt64);
  if (!other) {
    return std::unexpected(other.error());
  }
  auto mountBoundary = object->orDefault("mountBoundaryCount", decodeJsonInt64, std::int64_t{0});
  if (!mountBoundary) {
    return std::unexpected(mountBoundary.error());
  }
  auto identityUnavailable = object->orDefault("identityUnavailableCount", decodeJsonInt64, std::int64_t{0});
  if (!identityUnavailable) {
    return std::unexpected(identityUnavailable.error());
  }
  const auto skip = reconcileSkipped(*skipped, *excluded, *unreadable);
  // The sum comes from the input, so an overflow is an ordinary decoding error, reported under the
  // key of the total.
  if (!skip) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::valueOutOfRange, "skippedCount", {}, {}});
  }
  return assemble(std::move(*currentPath), *filesSeen, *skip, *expectedSystem, *other, *mountBoundary,
                  *identityUnavailable, *bytesSeen, *elapsed);
}

}  // namespace quorrel
