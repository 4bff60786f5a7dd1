/*
 * Pins down how raw measurements turn into coarse analytics buckets, how the text form of each
 * listed enumeration is read back, and when two events are equal. The bucket tests are tables that
 * pair an input with its expected bucket, chosen on both sides of the limits where an off-by-one
 * would show. One template runs the same round trip over each enumeration, so the enumeration test
 * is only a list of types and their sizes. The tests share no state and can run in any order.
 */
#include "Quorrel/analytics/AnalyticsEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsReleaseChannel.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

using Event = AnalyticsEvent;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(AnalyticsEventTest, DurationBucketsSplitAtEachBoundaryAndPutNaNAndNegativesLowest) {
  using enum Event::DurationBucket;
  // A limit belongs to the bucket above it: 59.999 is still under one minute, while 60 already
  // counts as under five. NaN compares false with everything, so it needs its own rows; it must
  // land in the lowest bucket and not fall through to the longest.
  const std::pair<double, Event::DurationBucket> cases[] = {
      {0.999, underOneSecond},    {1.0, underTenSeconds},      {59.999, underOneMinute}, {60, underFiveMinutes},
      {299.9, underFiveMinutes},  {300, underThirtyMinutes},   {1800, longer},           {-5, underOneSecond},
      {std::nan(""), underOneSecond}, {-kInfinity, underOneSecond}, {kInfinity, longer},
  };
  for (const auto& [seconds, bucket] : cases) {
    EXPECT_EQ(Event::durationBucket(seconds), bucket) << seconds;
  }
}

TEST(AnalyticsEventTest, CountBucketsSplitAtEachBoundary) {
  using enum Event::CountBucket;
  // Here the upper end is inclusive: 10 stays in one to ten and 11 starts the next bucket.
  // Negative counts share the bucket of zero, and the largest 64-bit value must still map to
  // millions.
  const std::pair<std::int64_t, Event::CountBucket> cases[] = {
      {-3, zero},
      {0, zero},
      {1, oneToTen},
      {10, oneToTen},
      {11, elevenToOneHundred},
      {100, elevenToOneHundred},
      {101, hundreds},
      {999, hundreds},
      {1000, thousands},
      {9999, thousands},
      {10000, tensOfThousands},
      {99999, tensOfThousands},
      {100000, hundredsOfThousands},
      {999999, hundredsOfThousands},
      {1000000, millions},
      {std::numeric_limits<std::int64_t>::max(), millions},
  };
  for (const auto& [count, bucket] : cases) {
    EXPECT_EQ(Event::countBucket(count), bucket) << count;
  }
}

TEST(AnalyticsEventTest, SizeBucketsUseBinaryUnits) {
  using enum Event::SizeBucket;
  // Limits are powers of 1024, not of 1000: 1'048'576 is 1024 * 1024, and 10'737'418'240 is ten
  // times 1'073'741'824. One byte less falls in the bucket below. The values beyond 32 bits would
  // be cut short if a size passed through an int.
  const std::pair<std::int64_t, Event::SizeBucket> cases[] = {
      {std::numeric_limits<std::int64_t>::min(), underOneMegabyte},
      {-1, underOneMegabyte},
      {1'048'575, underOneMegabyte},
      {1'048'576, underOneGigabyte},
      {1'073'741'824, underTenGigabytes},
      {10'737'418'239, underTenGigabytes},
      {10'737'418'240, underOneHundredGigabytes},
      {107'374'182'400, underOneTerabyte},
      {1'099'511'627'775, underOneTerabyte},
      {1'099'511'627'776, larger},
      {std::numeric_limits<std::int64_t>::max(), larger},
  };
  for (const auto& [bytes, bucket] : cases) {
    EXPECT_EQ(Event::sizeBucket(bytes), bucket) << bytes;
  }
}

TEST(AnalyticsEventTest, RenderAndUtilizationBuckets) {
  using Render = Event::RenderDurationBucket;
  // The argument is in seconds, so 0.0039 is 3.9 ms and 0.004 is exactly the first limit, which
  // belongs to the next bucket.
  EXPECT_EQ(Event::renderDurationBucket(0.0039), Render::underFourMilliseconds);
  EXPECT_EQ(Event::renderDurationBucket(0.004), Render::underEightMilliseconds);
  EXPECT_EQ(Event::renderDurationBucket(0.033), Render::underOneHundredMilliseconds);
  EXPECT_EQ(Event::renderDurationBucket(0.1), Render::slower);
  EXPECT_EQ(Event::renderDurationBucket(std::nan("")), Render::underFourMilliseconds);
  EXPECT_EQ(Event::renderDurationBucket(-0.2), Render::underFourMilliseconds);
  // The slow flag has to agree with the bucket: 0.1 s is both slow and in the slowest bucket,
  // while negative and NaN durations are neither.
  EXPECT_TRUE(Event::isSlowRender(0.1));
  EXPECT_FALSE(Event::isSlowRender(-0.2));
  EXPECT_FALSE(Event::isSlowRender(std::nan("")));

  using Utilization = Event::UtilizationBucket;
  // The argument is a percentage, not a fraction: 0.99 means just under one percent, and 1 opens
  // the next bucket.
  EXPECT_EQ(Event::utilizationBucket(0.99), Utilization::underOnePercent);
  EXPECT_EQ(Event::utilizationBucket(1), Utilization::underFivePercent);
  EXPECT_EQ(Event::utilizationBucket(39.99), Utilization::underFortyPercent);
  EXPECT_EQ(Event::utilizationBucket(40), Utilization::fortyPercentOrMore);
  EXPECT_EQ(Event::utilizationBucket(std::nan("")), Utilization::underOnePercent);
}

// Every case's raw value builds it again; the same text in another case, with a character more
// or less, or empty, builds nothing.
template <RawValueEnum E>
void expectRawValuesRoundTrip(std::size_t expectedCount) {
  // The count is written out by hand, so adding or removing a case fails here until the number in
  // the calling test is changed as well.
  EXPECT_EQ(allCases<E>().size(), expectedCount);
  for (const E value : allCases<E>()) {
    const std::string raw(rawValue(value));
    EXPECT_EQ(fromRawValue<E>(raw), value) << raw;
    std::string capitalised = raw;
    // This assumes a raw value that starts with a lower-case letter; with a digit or capital
    // first, the text would stay the same and the next check would fail. The cast to unsigned char
    // is needed because toupper is undefined for negative char values.
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    EXPECT_EQ(fromRawValue<E>(capitalised), std::nullopt) << capitalised;
    EXPECT_EQ(fromRawValue<E>(raw + "."), std::nullopt) << raw;
  }
  EXPECT_EQ(fromRawValue<E>(""), std::nullopt);
}

TEST(AnalyticsEventTest, EveryEnumerationRoundTripsItsRawValuesCaseSensitively) {
  expectRawValuesRoundTrip<Event::ScanSource>(3);
  expectRawValuesRoundTrip<Event::ScanTarget>(3);
  expectRawValuesRoundTrip<Event::ScanTier>(2);
  expectRawValuesRoundTrip<Event::FileSystemFamily>(4);
  expectRawValuesRoundTrip<Event::ScanOutcome>(4);
  expectRawValuesRoundTrip<Event::Visualization>(6);
  expectRawValuesRoundTrip<Event::Panel>(2);
  expectRawValuesRoundTrip<Event::ActionCategory>(5);
  expectRawValuesRoundTrip<Event::Outcome>(3);
  expectRawValuesRoundTrip<Event::StableErrorCategory>(7);
  expectRawValuesRoundTrip<Event::UtilizationBucket>(5);
  expectRawValuesRoundTrip<Event::CLICommand>(23);
  expectRawValuesRoundTrip<Event::CLIOutcome>(5);
  expectRawValuesRoundTrip<Event::SafeSetting>(9);
  expectRawValuesRoundTrip<Event::SettingValueCategory>(14);
  expectRawValuesRoundTrip<Event::DurationBucket>(6);
  expectRawValuesRoundTrip<Event::CountBucket>(8);
  expectRawValuesRoundTrip<Event::SizeBucket>(6);
  expectRawValuesRoundTrip<Event::RenderDurationBucket>(6);
  expectRawValuesRoundTrip<Event::DuplicateAnalysisState>(4);
  expectRawValuesRoundTrip<AnalyticsReleaseChannel>(4);

  // Decoding from JSON has to be as strict about case as the plain text lookup.
  EXPECT_EQ(decodeJsonRawValue<Event::Visualization>(nlohmann::json("sunburst")), Event::Visualization::sunburst);
  EXPECT_FALSE(decodeJsonRawValue<Event::Visualization>(nlohmann::json("Sunburst")));
}

TEST(AnalyticsEventTest, EventsAreEqualByCaseAndEveryField) {
  Event::CLICommandOutcome outcome{Event::CLICommand::status, Event::CLIOutcome::succeeded,
                                   Event::DurationBucket::underOneSecond, 3};
  const Event first{outcome};
  // Changing the local after the first event was built leaves that event with 3, so the comparison
  // is 3 against 4 with every other field the same.
  outcome.count = 4;
  EXPECT_NE(first, Event{outcome});
  EXPECT_EQ(Event{Event::AppLaunched{}}, Event{Event::AppLaunched{}});
  EXPECT_NE(Event{Event::AppLaunched{}}, Event{Event::CLIUsed{}});
}

}  // namespace
}  // namespace quorrel
