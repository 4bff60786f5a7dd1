#include "core/coverage/snapshots/LocalSnapshotNameParser.h"

#include <fmt/format.h>

#include "platform/format/DateText.h"

namespace quorrel {
namespace {

constexpr std::string_view kPrefix = "com.apple.TimeMachine.";
constexpr std::string_view kLocalSnapshotSuffix = ".local";

// "yyyy-MM-dd-HHmmss": ASCII digits with dashes after the year, month and day.
bool hasTimestampShape(std::string_view text) {
  if (text.size() != 17) {
    return false;
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    const bool dash = index == 4 || index == 7 || index == 10;
    const char character = text[index];
    if (dash ? character != '-' : (character < '0' || character > '9')) {
      return false;
    }
  }
  return true;
}

// The date of a timestamp in the Gregorian calendar, UTC. A text that names no real moment (month
// 13, 30 February, hour 24, second 60, year 0) gives nothing, so every date given formats back to
// exactly the same text. So does a date beyond the range of a Timestamp (before 1677, after 2262).
std::optional<Timestamp> timestampDate(std::string_view text) {
  if (!hasTimestampShape(text) || text.starts_with("0000")) {
    return std::nullopt;
  }
  return parseDate(fmt::format("{}T{}:{}:{}Z", text.substr(0, 10), text.substr(11, 2), text.substr(13, 2),
                               text.substr(15, 2)));
}

std::optional<std::string_view> timestampText(std::string_view name) {
  if (name.size() < kPrefix.size() + kLocalSnapshotSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kLocalSnapshotSuffix)) {
    return std::nullopt;
  }
  return name.substr(kPrefix.size(), name.size() - kPrefix.size() - kLocalSnapshotSuffix.size());
}

}  // namespace

std::optional<std::string> LocalSnapshotNameParser::parse(std::string_view name) {
  const std::optional<std::string_view> timestamp = timestampText(name);
  if (!timestamp || !timestampDate(*timestamp)) {
    return std::nullopt;
  }
  return std::string(*timestamp);
}

std::optional<Timestamp> LocalSnapshotNameParser::creationDate(std::string_view name) {
  const std::optional<std::string_view> timestamp = timestampText(name);
  return timestamp ? timestampDate(*timestamp) : std::nullopt;
}

bool LocalSnapshotNameParser::classify(std::string_view name) { return creationDate(name).has_value(); }

}  // namespace quorrel
