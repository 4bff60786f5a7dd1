/*
 * Checks formatDate and parseDate against fixed texts, then against each other. Timestamps are
 * built from nanoseconds since 1970, so each expected value is exact. Parsing is strict: a
 * malformed or impossible date gives nullopt.
 */
#include "platform/format/DateText.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

Timestamp at(std::int64_t nanosecondsSince1970) { return Timestamp(std::chrono::nanoseconds(nanosecondsSince1970)); }

// Nanoseconds in a second; multiplying by it turns a count of seconds such as kExample into what
// at() takes.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kExample = 1'797'235'342;  // 2026-12-14T08:02:22Z

TEST(DateText, FormatsUTCWithTrimmedFraction) {
  struct Case {
    std::int64_t nanoseconds;
    std::string_view text;
  };
  // Times before 1970 round down to the second and keep a positive fraction: -1 is second -1 plus
  // 999,999,999 ns, shown as 23:59:59.999999999.
  for (const Case c : {Case{kExample * kSecond, "2026-12-14T08:02:22Z"},
                       {kExample * kSecond + 500'000'000, "2026-12-14T08:02:22.5Z"},
                       {kExample * kSecond + 123, "2026-12-14T08:02:22.000000123Z"},
                       {0, "1970-01-01T00:00:00Z"},
                       {-1, "1969-12-31T23:59:59.999999999Z"},
                       {-kSecond / 2, "1969-12-31T23:59:59.5Z"},
                       {951'782'400 * kSecond, "2000-02-29T00:00:00Z"}}) {
    EXPECT_EQ(formatDate(at(c.nanoseconds)), c.text);
  }
}

TEST(DateText, ParsesOffsetsAndFractions) {
  struct Case {
    std::string_view text;
    std::int64_t nanoseconds;
  };
  // The offset is subtracted to reach UTC: 09:02:22+01:00 and 02:32:22-05:30 are both 08:02:22Z.
  // Fraction digits count from the left, so .1 is 100,000,000 ns.
  for (const Case c : {Case{"2026-12-14T08:02:22Z", kExample * kSecond},
                       {"2026-12-14T09:02:22+01:00", kExample * kSecond},
                       {"2026-12-14T02:32:22-05:30", kExample * kSecond},
                       {"2026-12-14T08:02:22.1Z", kExample * kSecond + 100'000'000},
                       {"2026-12-14T08:02:22.000000001Z", kExample * kSecond + 1},
                       {"2026-12-14T08:02:22.000+00:00", kExample * kSecond},
                       {"1969-12-31T23:59:59.5Z", -kSecond / 2}}) {
    EXPECT_EQ(parseDate(c.text), at(c.nanoseconds)) << c.text;
  }
}

TEST(DateText, RejectsMalformedText) {
  // Years 9999 and 1000 are well formed, but a signed 64-bit nanosecond count spans only about 292
  // years either side of 1970. Nine fraction digits are the limit, so ten are refused.
  for (const std::string_view bad :
       {"", "2026", "2026-12-14", "2026-12-14T08:02:22", "2026-12-14 08:02:22Z", "2026-12-14t08:02:22Z",
        "2026-12-14T08:02:22z", "2026-12-14T08:02:22.Z", "2026-12-14T08:02:22.1234567890Z",
        "2026-12-14T08:02:22+0100", "2026-12-14T08:02:22+01", "2026-12-14T08:02:22+24:00",
        "2026-12-14T08:02:22ZZ", "2026-13-14T08:02:22Z", "2026-02-30T08:02:22Z", "2025-02-29T00:00:00Z",
        "2026-12-14T24:00:00Z", "2026-12-14T08:60:00Z", "2026-12-14T08:02:60Z", "+2026-12-14T08:02:22Z",
        "2026-1-14T08:02:22Z", "２026-12-14T08:02:22Z", "9999-12-31T23:59:59Z", "1000-01-01T00:00:00Z",
        " 2026-12-14T08:02:22Z", "2026/12-14T08:02:22Z", "2026-12/14T08:02:22Z", "2026-12-14T08.02:22Z",
        "2026-12-14T08:02.22Z", "2x26-12-14T08:02:22Z", "2026-1x-14T08:02:22Z", "2026-12-1xT08:02:22Z",
        "2026-12-14Tx8:02:22Z", "2026-12-14T08:x2:22Z", "2026-12-14T08:02:2xZ", "2026-12-14T08:02:2"}) {
    EXPECT_EQ(parseDate(bad), std::nullopt) << bad;
  }
}

TEST(DateText, RoundTripsExactlyAcrossTheWholeRange) {
  // The minimum is the delicate one: with 64-bit nanoseconds it lies in second -9,223,372,037,
  // whose own start is already out of range until the fraction is added.
  for (const Timestamp date : {at(0), at(kExample * kSecond + 987'654'321), at(-1), at(-kSecond - 1), Timestamp::max(),
                               Timestamp::min(), at(4'102'444'800 * kSecond + 10)}) {
    const std::string text = formatDate(date);
    EXPECT_EQ(parseDate(text), date) << text;
  }
}

}  // namespace
}  // namespace quorrel
