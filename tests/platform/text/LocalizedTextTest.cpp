/*
 * Checks a label order that compares digit runs by value, and integers written with group
 * separators.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/LocalizedInteger.h"
#include "platform/text/LocalizedStandardOrder.h"

namespace quorrel {
namespace {

TEST(LocalizedStandardOrderTest, IgnoresCaseAndReadsDigitRunsAsNumbers) {
  const LocalizedStandardOrder order;
  std::vector<std::string> labels{"file 10", "File 9", "beta", "Alpha", "file 9b"};
  // Labels that differ only in case are equivalent, and `< 0` gives the strict order that sort
  // needs.
  std::ranges::sort(labels, [&](const std::string& a, const std::string& b) { return order.compare(a, b) < 0; });
  // 9 precedes 10 by value, although the character 1 sorts before 9.
  EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "File 9", "file 9b", "file 10"}));
  EXPECT_EQ(order.compare("Photos", "photos"), std::weak_ordering::equivalent);
  EXPECT_NE(order.compare("resume", "r\xC3\xA9sum\xC3\xA9"), std::weak_ordering::equivalent) << "accents count";
}

TEST(LocalizedIntegerTest, GroupsDigitsLikeRunningText) {
  EXPECT_EQ(localizedInteger(2), "2");
  EXPECT_EQ(localizedInteger(1234), "1,234");
  EXPECT_EQ(localizedInteger(-1234567), "-1,234,567");
}

}  // namespace
}  // namespace quorrel
