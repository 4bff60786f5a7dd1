/*
 * Checks the mapping between recovery triggers and their raw text: lists are sorted by that text,
 * and decoding accepts the text alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "core/volume/records/WatchRecoveryTrigger.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

using ::testing::ElementsAre;
using Trigger = WatchRecoveryTrigger;

TEST(WatchRecoveryTrigger, StatusListsASetInRawValueOrder) {
  // An unordered_set has no defined iteration order, so the fixed order expected below must come
  // from the sort.
  const std::unordered_set<Trigger> pending{Trigger::targetedScopeOverflow, Trigger::kernelDropped};
  EXPECT_THAT(sortedByRawValue(pending), ElementsAre(Trigger::kernelDropped, Trigger::targetedScopeOverflow));

  // Declaration order is not raw-value order.
  const auto every = allCases<Trigger>();
  const auto sorted = sortedByRawValue(every);
  EXPECT_EQ(sorted.front(), Trigger::legacyClientBufferOverflow);  // "fsevent_client_buffer_overflow"
  EXPECT_EQ(sorted.back(), Trigger::watchEnabledReconciliation);
  // Compares neighbours by raw value across all cases; the size check after it shows that sorting
  // dropped none.
  EXPECT_TRUE(std::ranges::is_sorted(sorted, {}, [](Trigger trigger) { return rawValue(trigger); }));
  EXPECT_EQ(sorted.size(), every.size());
}

TEST(WatchRecoveryTrigger, DecodesOnlyItsRawValues) {
  EXPECT_EQ(JsonDecoder<Trigger>::decode("fsevent_client_buffer_overflow"), Trigger::legacyClientBufferOverflow);
  EXPECT_EQ(JsonDecoder<Trigger>::decode("initial_mutation_fence_memory_overflow"),
            Trigger::initialMutationFenceOverflow);
  // The enumerator's own name and an upper-case spelling are both refused. The decoder reports a
  // typed error where fromRawValue gives nullopt.
  for (const char* text : {"legacyClientBufferOverflow", "FSEVENT_KERNEL_DROPPED", ""}) {
    const auto decoded = JsonDecoder<Trigger>::decode(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().code, JsonDecodeErrorCode::unknownRawValue);
    EXPECT_EQ(fromRawValue<Trigger>(text), std::nullopt);
  }
}

}  // namespace
}  // namespace quorrel
