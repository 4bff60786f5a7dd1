#include "core/index/tree/NodeName.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory/MallocGoodSize.h"

namespace quorrel {
namespace {

TEST(NodeNameTest, ShortNamesLiveInTheHandleAndLongOnesAreSharedByCopies) {
  const NodeName empty;
  EXPECT_EQ(empty.view(), "");
  const NodeName seven("1234567");
  EXPECT_FALSE(seven.isHeapBacked());
  EXPECT_EQ(seven.view(), "1234567");

  const NodeName eight("12345678");
  EXPECT_TRUE(eight.isHeapBacked());
  const NodeName copy = eight;
  EXPECT_TRUE(copy.sharesStorageWith(eight));
  EXPECT_FALSE(NodeName("12345678").sharesStorageWith(eight));
  EXPECT_EQ(copy, eight);
}

TEST(NodeNameTest, NamesAreBytesComparedExactly) {
  const std::string composed = "caf\xC3\xA9";     // é as one code point
  const std::string decomposed = "cafe\xCC\x81";  // e followed by a combining accent
  EXPECT_NE(NodeName(composed), NodeName(decomposed));
  const std::string notUtf8 = std::string("bad\xFF\xFE", 5) + std::string(1, '\0') + "tail";
  EXPECT_EQ(NodeName(notUtf8).view(), notUtf8);
  EXPECT_LT(NodeName("Z"), NodeName("a"));
}

TEST(NodeNameTest, AssignmentKeepsTheSharedBlockAlive) {
  NodeName name("a-long-component-name");
  NodeName other("another-long-name");
  other = name;
  name = NodeName("x");
  EXPECT_EQ(other.view(), "a-long-component-name");
  other = other;  // self-assignment keeps the name
  EXPECT_EQ(other.view(), "a-long-component-name");
}

TEST(NodeNameTest, HeapRuleFollowsTheRepresentation) {
  EXPECT_EQ(NodeName::estimatedHeapBytes(0), 0U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(NodeName::kInlineCapacity), 0U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(8), mallocGoodSize(16));
  EXPECT_EQ(NodeName::estimatedHeapBytes(20), mallocGoodSize(28));
}

}  // namespace
}  // namespace quorrel
