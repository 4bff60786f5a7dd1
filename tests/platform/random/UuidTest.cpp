/*
 * Checks that random UUIDs carry the right version and variant bits, and that text and bytes
 * convert both ways, strict about form but not about case.
 */
#include "platform/random/Uuid.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(Uuid, RandomUuidsAreVersion4InUpperCaseStandardForm) {
  const Uuid first = Uuid::random();
  const Uuid second = Uuid::random();
  EXPECT_NE(first, second);
  // The version is the upper half of byte 6, and the variant the top two bits of byte 8, binary
  // 10.
  EXPECT_EQ(first.bytes[6] >> 4, 4);
  EXPECT_EQ(first.bytes[8] >> 6, 2);

  const std::string text = first.text();
  ASSERT_EQ(text.size(), 36U);
  // Byte 6 begins after 12 digits and 2 dashes, at index 14.
  EXPECT_EQ(text[14], '4');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    EXPECT_TRUE(dash ? text[i] == '-' : std::isxdigit(static_cast<unsigned char>(text[i])) && !std::islower(text[i]))
        << text;
  }
  EXPECT_EQ(Uuid::fromText(text), first);
}

TEST(Uuid, ParsesAnyCaseAndRejectsOtherForms) {
  const auto upper = Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(upper->bytes[0], 0xE6);
  EXPECT_EQ(upper->bytes[15], 0x5F);
  EXPECT_EQ(Uuid::fromText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), upper);
  EXPECT_EQ(upper->text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

  // The last text still has 36 characters, with a blank for its final digit, so a length check
  // alone would let it through.
  for (const std::string_view bad :
       {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
        "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5 "}) {
    EXPECT_EQ(Uuid::fromText(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quorrel
