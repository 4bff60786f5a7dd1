/*
 * Pins the exact texts of localized decimals and dates by fixing ICU's default locale and time
 * zone for a scope. The formatters take neither as an argument, so each expectation depends on the
 * ScopedUserLocale alive around it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/text/LocalizedDateTime.h"
#include "platform/text/LocalizedDecimal.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

TEST(LocalizedDecimalTest, RoundsToTheFractionDigitsAndGroupsInTheUsersLocale) {
  {
    const testing::ScopedUserLocale english("en_US", u"UTC");
    // Rounding comes before grouping: 999.999 becomes 1000.0, which gains a separator and drops
    // its zero.
    EXPECT_EQ(localizedDecimal(999.999, 1), "1,000");
    EXPECT_EQ(localizedDecimal(4.096, 1), "4.1");
    EXPECT_EQ(localizedDecimal(1.0, 1), "1") << "no trailing zero";
    EXPECT_EQ(localizedDecimal(1234567.25, 0), "1,234,567");
  }
  const testing::ScopedUserLocale german("de_DE", u"UTC");
  EXPECT_EQ(localizedDecimal(1234.56, 1), "1.234,6");
}

TEST(LocalizedDateTimeTest, WritesAnAbbreviatedDateWithAShortTimeInTheUsersZone) {
  const Timestamp date = Timestamp(std::chrono::seconds(1'765'823'400));  // 2025-12-15 18:30 UTC
  {
    const testing::ScopedUserLocale english("en_US", u"UTC");
    EXPECT_EQ(localizedAbbreviatedDateTime(date), "Dec 15, 2025, 6:30\u202FPM");
    EXPECT_EQ(localizedAbbreviatedDateStandardTime(date + std::chrono::seconds(5)), "Dec 15, 2025, 6:30:05\u202FPM");
  }
  const testing::ScopedUserLocale berlin("de_DE", u"Europe/Berlin");
  // Berlin is an hour ahead of UTC in December, so 18:30 reads 19:30.
  EXPECT_EQ(localizedAbbreviatedDateTime(date), "15.12.2025, 19:30");
}

}  // namespace
}  // namespace quorrel
