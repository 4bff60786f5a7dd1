/*
 * Converts the app's analytics inspection data into the types the CLI protocol sends. snapshot()
 * gives the totals and records() the single events, and both write dates through timestamp() so
 * that they look alike. Malformed event text never fails a conversion; it is replaced by a
 * placeholder instead.
 */
#include "Quorrel/cliservice/QuorrelCLIAnalyticsPayloads.h"

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/format/DateText.h"
#include "platform/format/LossyUTF8.h"
#include "platform/text/UnicodeCharacters.h"

namespace quorrel::QuorrelCLIAnalyticsPayloads {
namespace {

constexpr std::string_view kEventNamePrefix = "Quorrel.";
constexpr std::size_t kLongestEventName = 128;
constexpr std::string_view kUnknownEventName = "unknown";

QuorrelCLIAnalyticsConfigurationState configurationStateOf(AnalyticsConfigurationState state) {
  return state == AnalyticsConfigurationState::configured ? QuorrelCLIAnalyticsConfigurationState::configured
                                                          : QuorrelCLIAnalyticsConfigurationState::notConfigured;
}

std::optional<std::string> timestampIfAny(const std::optional<Timestamp>& date) {
  return date ? std::optional(timestamp(*date)) : std::nullopt;
}

// The size is that of the stored text, even where "{}" is sent in its place. Text that is valid
// UTF-8 but not valid JSON is passed on as it is, under the name "unknown".
QuorrelCLIAnalyticsRecord analyticsRecordOf(const AnalyticsSpoolItem& item, QuorrelCLIAnalyticsRecordState state) {
  QuorrelCLIAnalyticsRecord record;
  record.state = state;
  record.eventName = eventName(item.canonicalJSON);
  record.createdTimestamp = timestamp(item.createdAt);
  record.acceptedTimestamp = timestampIfAny(item.acceptedAt);
  record.byteSize = static_cast<std::int64_t>(item.canonicalJSON.size());
  record.retryCount = item.retryCount;
  record.rawJSON = isValidUTF8(item.canonicalJSON) ? item.canonicalJSON : "{}";
  return record;
}

}  // namespace

std::string timestamp(Timestamp date) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the fraction from 0 to 999 for dates before 1970 too: a
  // quarter second before the epoch is second -1 plus 750 ms.
  const auto wholeSeconds = floor<seconds>(date);
  const auto milliseconds = floor<std::chrono::milliseconds>(date - wholeSeconds).count();
  std::string text = formatDate(wholeSeconds);  // "...:SSZ": no fraction for whole seconds
  // The fraction goes in before the final "Z": 7 ms turns "12:00:05Z" into "12:00:05.007Z", and a
  // whole second gets ".000".
  text.insert(text.size() - 1, fmt::format(".{:03}", milliseconds));
  return text;
}

QuorrelCLIAnalyticsSnapshot snapshot(const AnalyticsInspectionSnapshot& inspected) {
  QuorrelCLIAnalyticsSnapshot converted;
  converted.enabled = inspected.enabled;
  converted.configurationState = configurationStateOf(inspected.configurationState);
  // The value crosses by its raw name, so both enums must spell an environment alike.
  converted.environment = fromRawValue<QuorrelCLIAnalyticsEnvironment>(rawValue(inspected.deploymentEnvironment));
  converted.pendingCount = static_cast<std::int64_t>(inspected.pending.size());
  converted.pendingBytes = inspected.pendingBytes;
  converted.recentlySentCount = static_cast<std::int64_t>(inspected.recentlySent.size());
  converted.recentlySentBytes = inspected.recentlySentBytes;
  converted.oldestPendingTimestamp = timestampIfAny(inspected.oldestPendingAt);
  converted.lastAcceptedTimestamp = timestampIfAny(inspected.lastAcceptedAt);
  converted.destinationHostname = inspected.destinationHost;
  return converted;
}

std::vector<QuorrelCLIAnalyticsRecord> records(const AnalyticsInspectionSnapshot& inspected,
                                               QuorrelCLIAnalyticsRecordState state, std::int64_t limit) {
  using State = QuorrelCLIAnalyticsRecordState;
  // A negative limit becomes 0 and gives an empty list; cast directly, it would turn into a huge
  // count.
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
  std::vector<QuorrelCLIAnalyticsRecord> kept;
  // Both calls fill the same `kept`, so they share one limit: with a limit of 20, 15 pending and
  // 10 sent events give 15 pending and 5 sent records.
  const auto take = [&](const std::vector<AnalyticsSpoolItem>& items, State mark) {
    for (const AnalyticsSpoolItem& item : items) {
      if (kept.size() == wanted) {
        return;
      }
      kept.push_back(analyticsRecordOf(item, mark));
    }
  };
  if (state != State::sent) {
    take(inspected.pending, State::pending);
  }
  if (state != State::pending) {
    take(inspected.recentlySent, State::sent);
  }
  return kept;
}

std::string eventName(std::string_view canonicalJSON) {
  // With exceptions turned off, unparsable text gives a discarded value, which is not an object
  // and so ends as "unknown".
  const nlohmann::json parsed = nlohmann::json::parse(canonicalJSON, nullptr, false);
  if (!parsed.is_object()) {
    return std::string(kUnknownEventName);
  }
  const auto type = parsed.find("type");
  if (type == parsed.end() || !type->is_string()) {
    return std::string(kUnknownEventName);
  }
  const auto& name = type->get_ref<const std::string&>();
  // The bound passed is 129, as a count cut off at 128 could not tell a name of exactly 128
  // characters from a longer one.
  if (!name.starts_with(kEventNamePrefix) || characterCount(name, kLongestEventName + 1) > kLongestEventName) {
    return std::string(kUnknownEventName);
  }
  return name;
}

}  // namespace quorrel::QuorrelCLIAnalyticsPayloads
