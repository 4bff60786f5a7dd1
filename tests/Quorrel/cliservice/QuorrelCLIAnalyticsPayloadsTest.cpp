/*
 * Builds analytics spool items in memory and checks how the payload functions turn them into
 * command-line records, counts, event names and timestamp text. Items go into an inspection
 * snapshot as pending or recently sent, and the same snapshot is then read through both the record
 * listing and the counting function. Event names and timestamps are also checked directly, at the
 * edges of length, encoding and rounding.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIAnalyticsPayloads.h"

namespace quorrel::testing {
namespace {

using State = QuorrelCLIAnalyticsRecordState;
namespace Payloads = QuorrelCLIAnalyticsPayloads;

Timestamp at(std::chrono::milliseconds sinceEpoch) { return Timestamp(sinceEpoch); }

// Times are milliseconds since the epoch. Leaving out the third argument keeps acceptedAt empty,
// which is how the pending items here are made.
AnalyticsSpoolItem spooled(std::string json, std::int64_t createdMilliseconds,
                           std::optional<std::int64_t> acceptedMilliseconds = std::nullopt) {
  AnalyticsSpoolItem item;
  item.createdAt = at(std::chrono::milliseconds(createdMilliseconds));
  item.canonicalJSON = std::move(json);
  if (acceptedMilliseconds) {
    item.acceptedAt = at(std::chrono::milliseconds(*acceptedMilliseconds));
  }
  return item;
}

std::string typed(const std::string& type) { return R"({"type":")" + type + R"("})"; }

TEST(QuorrelCLIAnalyticsPayloads, InspectKeepsThePendingEventsFirstAndStopsAtTheLimit) {
  AnalyticsInspectionSnapshot inspected;
  // Each index doubles as the creation time, so a record's timestamp shows which item it came
  // from: pending item 14 reads .014Z.
  for (int index = 0; index < 15; ++index) {
    inspected.pending.push_back(spooled(typed("Quorrel.pending"), index));
  }
  for (int index = 0; index < 10; ++index) {
    inspected.recentlySent.push_back(spooled(typed("Quorrel.sent"), 100 + index, 200 + index));
  }
  // With a limit of 20, the 15 pending items fill places 0 to 14 and the first 5 sent ones fill 15
  // to 19. The last is sent item 4, accepted at 204 ms.
  const std::vector<QuorrelCLIAnalyticsRecord> all = Payloads::records(inspected, State::all, 20);
  ASSERT_EQ(all.size(), 20u);
  EXPECT_EQ(all[14].state, State::pending);
  EXPECT_EQ(all[14].createdTimestamp, "1970-01-01T00:00:00.014Z");
  EXPECT_FALSE(all[14].acceptedTimestamp.has_value());
  EXPECT_EQ(all[15].state, State::sent);
  EXPECT_EQ(all[15].createdTimestamp, "1970-01-01T00:00:00.100Z") << "the sent ones in their own order";
  EXPECT_EQ(all[19].acceptedTimestamp, "1970-01-01T00:00:00.204Z");
  EXPECT_EQ(Payloads::records(inspected, State::sent, 100).size(), 10u);
  EXPECT_EQ(Payloads::records(inspected, State::pending, 1).front().eventName, "Quorrel.pending");

  const QuorrelCLIAnalyticsSnapshot counted = Payloads::snapshot(inspected);
  EXPECT_EQ(counted.pendingCount, 15) << "every item counts, not only those listed";
  EXPECT_EQ(counted.recentlySentCount, 10);
  // The oldest time is not derived from the listed items: it stays empty although 15 of them carry
  // creation times.
  EXPECT_FALSE(counted.oldestPendingTimestamp.has_value());
}

TEST(QuorrelCLIAnalyticsPayloads, AMalformedEventIsListedAsUnknownAndItsTextKeptWhenReadable) {
  // The prefix has 8 characters, so 120 more reach 128, the longest name accepted; one more gives
  // "unknown".
  const std::string longest = "Quorrel." + std::string(120, 'x');
  // 8 + 60 + 60 accented letters is also 128 characters but 188 bytes, so a byte count would
  // wrongly reject it.
  std::string accented = "Quorrel." + std::string(60, 'x');
  for (int index = 0; index < 60; ++index) {
    accented += "\xC3\xA9";  // characters, not bytes, are counted
  }
  struct Case {
    const char* name;
    std::string json;
    std::string eventName;
  };
  for (const Case& tested : {Case{"a Quorrel name", typed("Quorrel.scanStarted"), "Quorrel.scanStarted"},
                             Case{"128 characters", typed(longest), longest},
                             Case{"128 characters in more bytes", typed(accented), accented},
                             Case{"129 characters", typed(longest + "y"), "unknown"},
                             Case{"another prefix", typed("Other.scanStarted"), "unknown"},
                             Case{"a type that is no text", R"({"type":7})", "unknown"},
                             Case{"no type", R"({"kind":"Quorrel.x"})", "unknown"},
                             Case{"an array", R"(["Quorrel.x"])", "unknown"}, Case{"not JSON", "{", "unknown"}}) {
    EXPECT_EQ(Payloads::eventName(tested.json), tested.eventName) << tested.name;
  }

  AnalyticsInspectionSnapshot inspected;
  const std::string notUTF8 = "{\"type\":\"Quorrel.\xFF\"}";
  inspected.pending.push_back(spooled(notUTF8, 0));
  const QuorrelCLIAnalyticsRecord record = Payloads::records(inspected, State::all, 20).front();
  EXPECT_EQ(record.rawJSON, "{}") << "bytes that are not UTF-8";
  // The size comes from the stored text, not from the two-byte "{}" that replaces it.
  EXPECT_EQ(record.byteSize, static_cast<std::int64_t>(notUTF8.size())) << "counted as stored";
  EXPECT_EQ(record.eventName, "unknown");
}

TEST(QuorrelCLIAnalyticsPayloads, DatesHaveExactlyThreeDecimals) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(Payloads::timestamp(Timestamp(nanoseconds(1'765'000'000'000'000'000))), "2025-12-06T05:46:40.000Z");
  // Extra digits are cut, not rounded up to .124.
  EXPECT_EQ(Payloads::timestamp(Timestamp(nanoseconds(1'765'000'000'123'999'999))), "2025-12-06T05:46:40.123Z");
  // Before the epoch the cut goes towards the earlier millisecond; cutting towards zero would give
  // 1970-01-01T00:00:00.000Z.
  EXPECT_EQ(Payloads::timestamp(Timestamp(nanoseconds(-1))), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace quorrel::testing
