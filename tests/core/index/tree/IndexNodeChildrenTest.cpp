#include "core/index/tree/IndexNodeChildren.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <ranges>
#include <string>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"
#include "core/index/tree/IndexNode.h"
#include "platform/memory/MallocGoodSize.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

std::vector<std::string> namesOf(const IndexNodeChildren& children) {
  std::vector<std::string> names;
  for (const IndexNodeView child : children) {
    const std::optional<IndexNodeView> found = children.find(child.name());
    names.push_back(found && found->isSameNode(child) ? std::string(child.name()) : "?");
  }
  return names;
}

TEST(IndexNodeChildrenTest, SmallBlocksHoldExactlyTheirCountAndLargeOnesFillMallocsSizeClass) {
  EXPECT_EQ(IndexNodeChildren::capacityForAtLeast(0), 0U);
  EXPECT_EQ(IndexNodeChildren::capacityForAtLeast(1), 2U) << "the smallest carved block holds two";
  for (std::size_t count : {2, 3, 7, 12, 13, 62}) {  // 62 entries: 256 bytes, the largest carved
    EXPECT_EQ(IndexNodeChildren::capacityForAtLeast(count), count);
    EXPECT_EQ(estimatedChildDictionaryBytes(static_cast<std::int64_t>(count)),
              static_cast<std::int64_t>(8 + 4 * count));
  }
  for (std::size_t count : {63, 64, 1000}) {
    const std::size_t capacity = IndexNodeChildren::capacityForAtLeast(count);
    EXPECT_GE(capacity, count);
    EXPECT_EQ(mallocGoodSize(IndexNodeChildren::blockBytes(capacity)),
              mallocGoodSize(IndexNodeChildren::blockBytes(count)))
        << count;
    EXPECT_EQ(estimatedChildDictionaryBytes(static_cast<std::int64_t>(capacity)),
              static_cast<std::int64_t>(mallocGoodSize(IndexNodeChildren::blockBytes(capacity))));
  }
  EXPECT_EQ(estimatedChildDictionaryBytes(0), 0);
  EXPECT_EQ(estimatedChildDictionaryBytes(std::numeric_limits<std::int64_t>::max()), -1);
}

TEST(IndexNodeChildrenTest, EntriesStaySortedByNameBytesWhateverTheInsertionOrder) {
  IndexNodeChildren children;
  for (const char* name : {"m", "b", "Z", "zz", "a-much-longer-name", "\xC3\xA9"}) {
    EXPECT_FALSE(children.insertOrReplace(file(name, 1)).has_value());
  }
  EXPECT_EQ(namesOf(children), (std::vector<std::string>{"Z", "a-much-longer-name", "b", "m", "zz", "\xC3\xA9"}));
  EXPECT_EQ(children.find("zz")->size(), 1);
  EXPECT_FALSE(children.find("z").has_value());
  EXPECT_GE(children.capacity(), children.size());

  const auto replaced = children.insertOrReplace(file("m", 5));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->size(), 1);
  EXPECT_EQ(children.find("m")->size(), 5);
  EXPECT_EQ(children.remove("b")->name(), "b");
  EXPECT_FALSE(children.remove("b").has_value());
  EXPECT_EQ(children.size(), 5U);
}

// A block with room keeps its capacity in its first free slot, which every insertion and removal
// moves: the capacity and the entries must both survive that until the block is full.
TEST(IndexNodeChildrenTest, ABlockWithRoomKeepsItsCapacityAndEntriesUntilItIsFull) {
  IndexNodeChildren children;
  children.reserve(4);
  ASSERT_EQ(children.capacity(), 4U);
  for (const char* name : {"d", "b", "c"}) {
    children.insertOrReplace(file(name, 1));
    EXPECT_EQ(children.capacity(), 4U);
  }
  EXPECT_EQ(children.remove("c")->name(), "c");
  EXPECT_EQ(children.capacity(), 4U);
  children.insertOrReplace(file("a", 1));
  children.insertOrReplace(file("e", 1));
  EXPECT_EQ(children.capacity(), 4U);
  EXPECT_EQ(namesOf(children), (std::vector<std::string>{"a", "b", "d", "e"}));
  const IndexNodeChildren full = children;
  children.insertOrReplace(file("f", 1));
  EXPECT_GT(children.capacity(), 5U);
  EXPECT_EQ(namesOf(children), (std::vector<std::string>{"a", "b", "d", "e", "f"}));
  EXPECT_EQ(full.capacity(), 4U);
  EXPECT_EQ(namesOf(full), (std::vector<std::string>{"a", "b", "d", "e"}));
}

// Readers reach children by position and by name only, forwards and backwards, and keep one past
// its tree by taking a handle of their own.
TEST(IndexNodeChildrenTest, ChildrenAreReadByPositionAndNameInEitherDirection) {
  static_assert(std::random_access_iterator<IndexNodeChildren::Iterator>);
  IndexNode folder = directory("folder");
  for (const char* name : {"c", "a", "b"}) {
    folder.addChild(file(name, name[0]));
  }
  const IndexNodeChildren& children = folder.children();
  ASSERT_EQ(children.size(), 3U);
  for (std::size_t position = 0; position < children.size(); ++position) {
    EXPECT_EQ(children.indexOf(children[position].name()), position);
    EXPECT_TRUE(children.find(children[position].name())->isSameNode(children[position]));
    EXPECT_EQ(children.begin()[static_cast<std::ptrdiff_t>(position)].name(), children[position].name());
  }
  std::vector<std::string> backwards;
  for (const IndexNodeView child : children | std::views::reverse) {
    backwards.emplace_back(child.name());
  }
  EXPECT_EQ(backwards, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(children.end() - children.begin(), 3);
  EXPECT_FALSE(children.find("d").has_value());
  EXPECT_FALSE(children.indexOf("").has_value());
  EXPECT_FALSE(IndexNodeChildren().find("a").has_value());

  const IndexNode kept(*children.find("b"));
  folder = directory("replaced");  // the last other holder of "b" lets go
  EXPECT_EQ(kept.name(), "b");
  EXPECT_EQ(kept.size(), 'b');
  EXPECT_TRUE(kept.storage().isUniquelyReferenced());
}

TEST(IndexNodeChildrenTest, CopiesShareTheBlockUntilOneWrites) {
  const IndexNodeChildren original = IndexNodeChildren::fromNodes({file("a", 1), file("b", 2)});
  IndexNodeChildren copy = original;
  EXPECT_TRUE(copy.sharesStorageWith(original));
  EXPECT_FALSE(copy.remove("missing").has_value());
  EXPECT_TRUE(copy.sharesStorageWith(original));  // nothing to remove, nothing copied

  copy.insertOrReplace(file("c", 3));
  EXPECT_FALSE(copy.sharesStorageWith(original));
  EXPECT_EQ(original.size(), 2U);
  EXPECT_EQ(copy.size(), 3U);
  EXPECT_TRUE(copy.find("a")->isSameNode(*original.find("a")));  // children themselves are shared
}

// A published folder's block is shared with the next version being built: the changes land in a
// new block sized for the result, and the published one still lists exactly what it did.
TEST(IndexNodeChildrenTest, ChangesAppliedInOnePassLeaveTheSharedBlockAsItWas) {
  const IndexNode a = file("a", 1);
  const IndexNode a2 = file("a", 2);
  const IndexNode c = file("c", 3);
  const IndexNode e = file("e", 5);
  const IndexNode z = file("z", 9);
  const IndexNodeChildren base = IndexNodeChildren::fromNodes({file("b", 1), file("d", 1), file("f", 1)});
  using Change = IndexNodeChildren::Change;
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {"nothing", {}, {"b", "d", "f"}},
      {"before the first", {{"a", &a}}, {"a", "b", "d", "f"}},
      {"between and after the last", {{"c", &c}, {"e", &e}, {"z", &z}}, {"b", "c", "d", "e", "f", "z"}},
      {"out and in", {{"b", nullptr}, {"c", &c}, {"f", nullptr}}, {"c", "d"}},
      {"out of an absent name", {{"a", nullptr}, {"e", nullptr}}, {"b", "d", "f"}},
      {"everything out", {{"b", nullptr}, {"d", nullptr}, {"f", nullptr}}, {}},
  };
  for (const Case& test : cases) {
    const IndexNodeChildren changed = IndexNodeChildren::withChanges(base, test.changes);
    EXPECT_EQ(namesOf(changed), test.names) << test.what;
    EXPECT_EQ(changed.capacity(), IndexNodeChildren::capacityForAtLeast(test.names.size())) << test.what;
    EXPECT_EQ(namesOf(base), (std::vector<std::string>{"b", "d", "f"})) << test.what;
  }

  const IndexNodeChildren first = IndexNodeChildren::withChanges(base, std::vector<Change>{{"a", &a}});
  const IndexNodeChildren replaced = IndexNodeChildren::withChanges(first, std::vector<Change>{{"a", &a2}});
  EXPECT_EQ(replaced.find("a")->size(), 2);
  EXPECT_EQ(first.find("a")->size(), 1);
  EXPECT_TRUE(replaced.find("d")->isSameNode(*base.find("d")));  // children themselves are shared
  EXPECT_EQ(IndexNodeChildren::withChanges(IndexNodeChildren(), std::vector<Change>{{"c", &c}}).size(), 1U);
}

TEST(IndexNodeChildrenTest, FromNodesSizesTheBlockForItsNodes) {
  std::vector<IndexNode> nodes;
  for (int index = 0; index < 7; ++index) {
    nodes.push_back(file("f" + std::to_string(6 - index), index));
  }
  const IndexNodeChildren children = IndexNodeChildren::fromNodes(std::move(nodes));
  EXPECT_EQ(children.capacity(), IndexNodeChildren::capacityForAtLeast(7));
  EXPECT_EQ(namesOf(children).front(), "f0");
}

// Only a folder's node, carved in the shared range, holds the address of its block: a tree still
// alive when the process exits is no leak.
TEST(IndexNodeChildrenTest, TheBlocksOfALiveTreeAreNoLeak) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only AddressSanitizer builds check for leaks";
#else
  IndexNode inner = directory("inner");
  inner.addChild(file("a", 1));
  inner.addChild(file("b", 2));
  IndexNode root = directory("root");
  root.addChild(std::move(inner));
  root.addChild(file("c", 3));
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(IndexNodeChildrenDeathTest, TwoChildrenOfOneNameStopTheProcess) {
  EXPECT_DEATH(IndexNodeChildren::fromNodes({file("same", 1), file("same", 2)}), "two children of one name");
}

}  // namespace
}  // namespace quorrel
