/*
 * Compares formatted byte counts with exact texts, for plain sizes and for signed changes. Units
 * step by 1,000, not 1,024.
 */
#include "platform/format/ByteCountFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quorrel {
namespace {

TEST(ByteCountFormatter, WritesFileSizesWithTheUnitThatKeepsTheFigureUnderAThousand) {
  // Rounding can move a figure to the next unit: 999,999 would round to 1000 KB, so it becomes 1
  // MB, and 999,960,000 is 999.96 MB, which becomes 1 GB. KB has no decimals, MB up to one and GB
  // up to two, with trailing zeros dropped.
  const struct {
    std::int64_t bytes;
    std::string text;
  } cases[] = {
      {0, "Zero KB"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {999, "999 bytes"},
      {1'000, "1 KB"},
      {1'499, "1 KB"},
      {1'500, "2 KB"},
      {999'499, "999 KB"},
      {999'999, "1 MB"},
      {1'000'000, "1 MB"},
      {1'550'000, "1.6 MB"},
      {67'108'864, "67.1 MB"},
      {999'960'000, "1 GB"},
      {1'230'000'000, "1.23 GB"},
      {1'200'000'000, "1.2 GB"},
      {1'000'000'000'000, "1 TB"},
      {-67'108'864, "-67.1 MB"},
      {-1, "-1 byte"},
      {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
      {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(formatFileByteCount(testCase.bytes), testCase.text) << testCase.bytes;
  }
}

TEST(ByteCountFormatter, WritesChangesWithAPlusOrTheMinusSignAndZeroUnsigned) {
  // Decreases carry U+2212 here, not the ASCII hyphen that plain sizes use. The smallest value has
  // no positive counterpart in 64 bits.
  const struct {
    std::int64_t delta;
    std::string text;
  } cases[] = {
      {0, "Zero KB"},
      {1, "+1 byte"},
      {20'000, "+20 KB"},
      {-20'000, "\u221220 KB"},
      {std::numeric_limits<std::int64_t>::min(), "\u22129.22 EB"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(formatSignedFileByteCount(testCase.delta), testCase.text) << testCase.delta;
  }
}

}  // namespace
}  // namespace quorrel
