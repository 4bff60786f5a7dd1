#include "core/index/tree/NodeName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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
  const NodeName& same = other;
  other = same;  // self-assignment keeps the name
  EXPECT_EQ(other.view(), "a-long-component-name");
}

// A name in a malloc block is the same name as a carved one, shared by its copies, and each kind
// goes back to its own allocator whichever handle drops it last.
TEST(NodeNameTest, NamesInMallocBlocksEqualCarvedOnesAndAreSharedByCopies) {
  for (std::size_t length = 1; length <= 80; ++length) {
    const std::string text(length, static_cast<char>('a' + length % 26));
    NodeName carved(text);
    NodeName fromMalloc = NodeName::inMallocBlock(text);
    EXPECT_EQ(fromMalloc.view(), text);
    EXPECT_EQ(fromMalloc, carved);
    EXPECT_EQ(fromMalloc.isHeapBacked(), length > NodeName::kInlineCapacity);
    NodeName copy = fromMalloc;
    EXPECT_EQ(copy.sharesStorageWith(fromMalloc), length > NodeName::kInlineCapacity);
    EXPECT_FALSE(copy.sharesStorageWith(carved));
    fromMalloc = carved;
    carved = std::move(copy);
    EXPECT_EQ(carved.view(), text);
    EXPECT_EQ(fromMalloc.view(), text);
  }
}

TEST(NodeNameTest, HeapRuleFollowsTheRepresentation) {
  EXPECT_EQ(NodeName::estimatedHeapBytes(0), 0U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(NodeName::kInlineCapacity), 0U);
  // Header and bytes, rounded up to 8 up to a 64-byte block; beyond, malloc's rule.
  EXPECT_EQ(NodeName::estimatedHeapBytes(8), 16U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(20), 32U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(56), 64U);
  EXPECT_EQ(NodeName::estimatedHeapBytes(57), mallocGoodSize(65));
}

// Names of every block size, long and short, made, shared and dropped on several threads at once:
// each keeps its bytes, and blocks freed on one thread serve names made on another.
TEST(NodeNameTest, NamesOfEverySizeSurviveBeingMadeAndDroppedOnManyThreads) {
  std::vector<NodeName> shared;
  for (std::size_t length = 1; length <= 80; ++length) {
    shared.emplace_back(std::string(length, static_cast<char>('a' + length % 26)));
  }
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&shared, thread] {
      std::vector<NodeName> own;
      for (int round = 0; round < 200; ++round) {
        for (std::size_t length = 1; length <= 80; ++length) {
          own.emplace_back(std::string(length, static_cast<char>('A' + (length + thread) % 26)));
          own.push_back(shared[length - 1]);
        }
        if (round % 3 == 2) {
          own.clear();
        }
      }
      for (std::size_t index = 0; index < own.size(); index += 2) {
        const std::size_t length = own[index].size();
        EXPECT_EQ(own[index].view(), std::string(length, static_cast<char>('A' + (length + thread) % 26)));
        EXPECT_EQ(own[index + 1].view(), shared[length - 1].view());
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

}  // namespace
}  // namespace quorrel
