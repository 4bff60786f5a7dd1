#include "core/index/tree/IndexNodeChildren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
#include <unordered_map>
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
using Layout = IndexNodeChildren::Layout;

std::vector<std::string> namesOf(const IndexNodeChildren& children) {
  std::vector<std::string> names;
  for (const IndexNodeView child : children) {
    const std::optional<IndexNodeView> found = children.find(child.name());
    names.push_back(found && found->isSameNode(child) ? std::string(child.name()) : "?");
  }
  return names;
}

// A large block keeps its header and the address of the rest in 16 carved bytes, and its entries
// in a malloc block: its capacity fills that block's size class.
TEST(IndexNodeChildrenTest, SmallBlocksHoldExactlyTheirCountAndLargeOnesFillMallocsSizeClass) {
  struct Case {
    Layout layout;
    std::size_t count;
    std::size_t capacity;  // 0 past the carved sizes: malloc's size class decides
    std::uint64_t bytes;
  };
  const std::vector<Case> cases{
      {Layout::wide, 0, 0, 8},         {Layout::wide, 1, 1, 12},        {Layout::wide, 3, 3, 20},
      {Layout::wide, 13, 13, 60},      {Layout::wide, 62, 62, 256},     {Layout::wide, 63, 0, 0},
      {Layout::wide, 1000, 0, 0},      {Layout::narrow, 0, 0, 4},       {Layout::narrow, 1, 4, 12},
      {Layout::narrow, 5, 6, 16},      {Layout::narrow, 7, 8, 20},      {Layout::narrow, 9, 10, 24},
      {Layout::narrow, 125, 126, 256}, {Layout::narrow, 126, 126, 256},
      // A narrow block with its base in its header: 4 bytes more, and it may grow out of line.
      {Layout::narrowWithBase, 0, 0, 8},       {Layout::narrowWithBase, 1, 2, 12},
      {Layout::narrowWithBase, 3, 4, 16},      {Layout::narrowWithBase, 9, 10, 28},
      {Layout::narrowWithBase, 123, 124, 256}, {Layout::narrowWithBase, 124, 124, 256},
      {Layout::narrowWithBase, 125, 0, 0},     {Layout::narrowWithBase, 1000, 0, 0},
  };
  for (const Case& test : cases) {
    const std::size_t capacity = IndexNodeChildren::capacityForAtLeast(test.count, test.layout);
    const char* layout = test.layout == Layout::narrow ? " narrow" : test.layout == Layout::wide ? " wide" : " with base";
    if (test.bytes != 0) {
      EXPECT_EQ(capacity, test.capacity) << test.count << layout;
      EXPECT_EQ(IndexNodeChildren::blockBytes(capacity, test.layout), test.bytes) << test.count << layout;
    } else {
      const std::size_t entryBytes = test.layout == Layout::wide ? 4 : 2;
      const std::uint64_t outOfLine = mallocGoodSize(entryBytes * test.count);
      EXPECT_GE(capacity, test.count);
      EXPECT_EQ(capacity, outOfLine / entryBytes) << test.count << layout;
      EXPECT_EQ(IndexNodeChildren::blockBytes(capacity, test.layout), 16 + outOfLine) << test.count << layout;
    }
  }
  // The estimate knows a capacity only: it prices the wide layout, the most a block takes.
  EXPECT_EQ(estimatedChildDictionaryBytes(13), 60);
  EXPECT_EQ(estimatedChildDictionaryBytes(1000), static_cast<std::int64_t>(16 + mallocGoodSize(4000)));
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

std::uint32_t referenceOf(IndexNodeView node) { return IndexNodeAddressSpace::referenceOfReached(&node.storage()); }

// Files of the given names whose storages lie within a narrow block's reach of one another from
// wherever its base's window starts, so that a block of them keeps its layout: storages freed by
// earlier tests may be carved anywhere, so runs that lie apart are kept aside (not freed to be
// carved again) until one lies together.
std::vector<IndexNode> filesTogether(const std::vector<std::string>& names) {
  std::vector<std::vector<IndexNode>> apart;
  while (true) {
    std::vector<IndexNode> run;
    for (const std::string& name : names) {
      run.push_back(file(name, 1));
    }
    const auto [lowest, highest] = std::ranges::minmax(run | std::views::transform([](const IndexNode& node) {
                                                         return referenceOf(node);
                                                       }));
    if (highest - lowest <= IndexNodeChildren::kNarrowReach - IndexNodeChildren::kWindowUnits) {
      return run;
    }
    apart.push_back(std::move(run));
  }
}

// A block with room keeps its capacity in its first free slot, which every insertion and removal
// moves: the capacity and the entries must both survive that until the block is full.
TEST(IndexNodeChildrenTest, ABlockWithRoomKeepsItsCapacityAndEntriesUntilItIsFull) {
  std::vector<IndexNode> files = filesTogether({"a", "b", "c", "d", "e", "f"});
  const auto take = [&](char name) { return std::move(files[static_cast<std::size_t>(name - 'a')]); };
  // Reserved once the base is known, so the room stays whichever header the block has.
  IndexNodeChildren children;
  children.insertOrReplace(take('d'));
  children.reserve(4);
  ASSERT_EQ(children.capacity(), 4U);
  for (const char name : {'b', 'c'}) {
    children.insertOrReplace(take(name));
    EXPECT_EQ(children.capacity(), 4U);
  }
  EXPECT_EQ(children.remove("c")->name(), "c");
  EXPECT_EQ(children.capacity(), 4U);
  children.insertOrReplace(take('a'));
  children.insertOrReplace(take('e'));
  EXPECT_EQ(children.capacity(), 4U);
  EXPECT_EQ(namesOf(children), (std::vector<std::string>{"a", "b", "d", "e"}));
  const IndexNodeChildren full = children;
  children.insertOrReplace(take('f'));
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
    const Layout layout = changed.layout();
    EXPECT_EQ(changed.capacity(), IndexNodeChildren::capacityForAtLeast(test.names.size(), layout)) << test.what;
    EXPECT_EQ(namesOf(base), (std::vector<std::string>{"b", "d", "f"})) << test.what;
  }

  const IndexNodeChildren first = IndexNodeChildren::withChanges(base, std::vector<Change>{{"a", &a}});
  const IndexNodeChildren replaced = IndexNodeChildren::withChanges(first, std::vector<Change>{{"a", &a2}});
  EXPECT_EQ(replaced.find("a")->size(), 2);
  EXPECT_EQ(first.find("a")->size(), 1);
  EXPECT_TRUE(replaced.find("d")->isSameNode(*base.find("d")));  // children themselves are shared
  EXPECT_EQ(IndexNodeChildren::withChanges(IndexNodeChildren(), std::vector<Change>{{"c", &c}}).size(), 1U);
}

// A block's word counts up to 2^8 - 2 holders and a process-wide table the rest: every crossing,
// either way, on one thread or many at once, keeps the count right and lets go of the children once,
// with the last holder.
TEST(IndexNodeChildrenTest, HoldersBeyondTheWordsLimitAreCountedExactly) {
  const IndexNode child = file("child", 1);
  {
    std::vector<IndexNodeChildren> holders{IndexNodeChildren::fromNodes({child})};
    for (const std::size_t count : {600, 300, 255, 127, 126, 254, 255, 256, 2, 1000, 1}) {
      SCOPED_TRACE(::testing::Message() << count << " holders");
      const IndexNodeChildren first = holders.front();
      holders.resize(count, first);
      EXPECT_TRUE(holders.back().sharesStorageWith(holders.front()));
      EXPECT_EQ(holders.back().find("child")->size(), 1);
    }
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < 8; ++thread) {
      threads.emplace_back([&holders, thread] {
        std::vector<IndexNodeChildren> held;
        for (int round = 0; round < 50; ++round) {
          held.assign(40 + 30 * thread, holders.front());
          held.clear();
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    EXPECT_FALSE(child.storage().isUniquelyReferenced());
    IndexNodeChildren last = holders.front();
    holders.clear();
    EXPECT_TRUE(last.remove("child").has_value());
  }
  EXPECT_TRUE(child.storage().isUniquelyReferenced());
}

TEST(IndexNodeChildrenTest, FromNodesSizesTheBlockForItsNodes) {
  std::vector<IndexNode> nodes;
  for (int index = 0; index < 7; ++index) {
    nodes.push_back(file("f" + std::to_string(6 - index), index));
  }
  const IndexNodeChildren children = IndexNodeChildren::fromNodes(std::move(nodes));
  const Layout layout = children.layout();
  EXPECT_EQ(children.capacity(), IndexNodeChildren::capacityForAtLeast(7, layout, children.farSlots()));
  EXPECT_EQ(namesOf(children).front(), "f0");
}

// Only a folder's node, carved in the shared range, refers to its block, and only a block carved
// there holds the address of a large block's entries: a tree still alive when the process exits is
// no leak.
TEST(IndexNodeChildrenTest, TheBlocksOfALiveTreeAreNoLeak) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only AddressSanitizer builds check for leaks";
#else
  IndexNode inner = directory("inner");
  for (int index = 0; index < 300; ++index) {
    inner.addChild(file("f" + std::to_string(index), 1));
  }
  IndexNode root = directory("root");
  root.addChild(std::move(inner));
  root.addChild(file("c", 3));
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// Files carved one after another in storages of 16 to 32 bytes, so that their references lie at
// every distance from one another, and a second run of them under the same names, carved after the
// first: the children the cases below pick by where they lie.
struct ReachPool {
  static constexpr std::size_t kCount = 40000;  // about 1 MiB of storages a run, four times the reach
  std::vector<IndexNode> first;
  std::vector<IndexNode> namesakes;
  std::unordered_map<std::uint32_t, std::size_t> byReference;

  ReachPool() {
    for (std::size_t index = 0; index < kCount; ++index) {
      first.push_back(file("n" + std::to_string(index) + std::string(index % 5 * 4, 'x'), 1));
      byReference.emplace(referenceOf(first.back()), index);
    }
    for (std::size_t index = 0; index < kCount; ++index) {
      namesakes.push_back(file(std::string(first[index].name()), 2));
    }
  }
  std::uint32_t reference(std::size_t index) const { return referenceOf(first[index]); }
  // Two nodes of the first run `distance` units apart, the lower one first. AddressSanitizer builds
  // carve blocks in steps of 8 bytes, where an odd distance has no pair: the next distance in
  // `direction` (+1 or -1) stands in for it.
  std::pair<std::size_t, std::size_t> apart(std::uint32_t distance, int direction, bool lowerNamedFirst) const {
    for (const std::uint32_t tried : {distance, distance + direction}) {
      for (const auto& [lower, index] : byReference) {
        const auto higher = byReference.find(lower + tried);
        if (higher != byReference.end() && (first[index].name() < first[higher->second].name()) == lowerNamedFirst) {
          return {index, higher->second};
        }
      }
    }
    ADD_FAILURE() << "no two nodes " << distance << " units apart";
    return {0, 1};
  }
  // A node of the first run whose reference satisfies `wanted`.
  template <typename Wanted>
  std::size_t where(Wanted wanted) const {
    for (const auto& [reference, index] : byReference) {
      if (wanted(reference)) {
        return index;
      }
    }
    ADD_FAILURE() << "no node lies there";
    return 0;
  }
  // Whether nothing but the pool holds its nodes: every block let go of each child exactly once.
  bool holdsItsNodesAlone() const {
    const auto alone = [](const IndexNode& node) { return node.storage().isUniquelyReferenced(); };
    return std::ranges::all_of(first, alone) && std::ranges::all_of(namesakes, alone);
  }
};

// Every read agrees with `expected` (the children in name order): by position, by name, forwards
// and backwards; and the block is priced in the layout it has.
void expectReads(const IndexNodeChildren& children, std::vector<IndexNodeView> expected, const std::string& what) {
  std::ranges::sort(expected, [](IndexNodeView left, IndexNodeView right) { return left.name() < right.name(); });
  ASSERT_EQ(children.size(), expected.size()) << what;
  EXPECT_EQ(children.end() - children.begin(), static_cast<std::ptrdiff_t>(expected.size())) << what;
  std::size_t position = 0;
  for (const IndexNodeView child : children) {
    EXPECT_TRUE(expected[position].isSameNode(child)) << what << " at " << position;
    EXPECT_TRUE(expected[position].isSameNode(children[position])) << what << " at " << position;
    EXPECT_EQ(children.indexOf(expected[position].name()), position) << what;
    EXPECT_TRUE(expected[position].isSameNode(*children.find(expected[position].name()))) << what;
    ++position;
  }
  for (const IndexNodeView child : children | std::views::reverse) {
    EXPECT_TRUE(expected[--position].isSameNode(child)) << what << " backwards at " << position;
  }
  EXPECT_FALSE(children.find("absent").has_value()) << what;
  const Layout layout = children.layout();
  EXPECT_EQ(children.allocatedBytes(), IndexNodeChildren::blockBytes(children.capacity(), layout, children.farSlots())) << what;
}

// Children within reach above the lowest of them are kept narrow, whichever of them sorts first by
// name; one unit further, the block is wide. Either way it is read alike and lets go of each child
// once.
TEST(IndexNodeChildrenTest, ABlockIsNarrowExactlyWhenItsChildrenLieWithinReachOfTheLowest) {
  const ReachPool pool;
  struct Case {
    const char* what;
    std::uint32_t distance;
    bool lowerNamedFirst;
    bool narrow;
  };
  const std::vector<Case> cases{
      {"near, lower named first", 8, true, true},
      {"near, higher named first", 8, false, true},
      {"at the reach, lower named first", IndexNodeChildren::kNarrowReach, true, true},
      {"at the reach, higher named first", IndexNodeChildren::kNarrowReach, false, true},
      {"one beyond, lower named first", IndexNodeChildren::kNarrowReach + 1, true, false},
      {"one beyond, higher named first", IndexNodeChildren::kNarrowReach + 1, false, false},
  };
  for (const Case& test : cases) {
    const auto [lower, higher] = pool.apart(test.distance, test.narrow ? -1 : 1, test.lowerNamedFirst);
    {
      const IndexNodeChildren children = IndexNodeChildren::fromNodes({pool.first[higher], pool.first[lower]});
      EXPECT_EQ(children.isNarrow(), test.narrow) << test.what;
      expectReads(children, {pool.first[lower], pool.first[higher]}, test.what);
      EXPECT_FALSE(pool.holdsItsNodesAlone()) << test.what;
    }
    EXPECT_TRUE(pool.holdsItsNodesAlone()) << test.what;
  }
}

// A narrow block takes in a child below its base by lowering it, and a block of a few children
// turns wide when an edit brings in a child out of reach, above or below, by insertion, replacement
// or a batch of changes; a shared block is copied first and left as it was.
TEST(IndexNodeChildrenTest, EditsKeepABlockNarrowWhileItsChildrenStayWithinReach) {
  const ReachPool pool;
  const auto [lowest, highest] = std::ranges::minmax(pool.byReference | std::views::keys);
  constexpr std::uint32_t kReach = IndexNodeChildren::kNarrowReach;
  // Blocks freed by earlier tests may put a namesake anywhere: `low` is one whose namesake lies out of reach.
  const std::size_t low = pool.where([&](std::uint32_t reference) {
    const std::uint32_t namesake = referenceOf(pool.namesakes[pool.byReference.at(reference)]);
    return reference - lowest > 2 * kReach && highest - reference > 2 * kReach && pool.byReference.contains(reference + 1000) &&
           (namesake > reference + 1000 + kReach || namesake + kReach < reference);
  });
  const std::uint32_t base = pool.reference(low);
  const std::size_t high = pool.byReference.at(base + 1000);
  const auto at = [&](auto wanted) -> const IndexNode& { return pool.first[pool.where(wanted)]; };
  const IndexNode& belowWithin = at([&](std::uint32_t reference) { return reference < base && base - reference < 30000; });
  const IndexNode& aboveWithin = at([&](std::uint32_t reference) { return reference > base + 1000 && reference < base + 30000; });
  const IndexNode& belowBeyond = at([&](std::uint32_t reference) { return reference + kReach < base; });
  const IndexNode& aboveBeyond = at([&](std::uint32_t reference) { return reference > base + kReach; });
  const IndexNode& farNamesake = pool.namesakes[low];
  const std::uint32_t namesake = referenceOf(farNamesake);
  ASSERT_TRUE(namesake > base + 1000 + kReach || namesake + kReach < base) << "the second run lies elsewhere";

  using Change = IndexNodeChildren::Change;
  const auto inOrder = [](std::vector<Change> changes) {
    std::ranges::sort(changes, {}, &Change::name);
    return changes;
  };
  struct Case {
    const char* what;
    std::function<void(IndexNodeChildren&)> edit;
    std::vector<IndexNodeView> result;
    bool narrow;
  };
  const IndexNode& lowNode = pool.first[low];
  const IndexNode& highNode = pool.first[high];
  const std::vector<Case> cases{
      {"insert above, within", [&](auto& children) { children.insertOrReplace(aboveWithin); },
       {lowNode, highNode, aboveWithin}, true},
      {"insert below, within", [&](auto& children) { children.insertOrReplace(belowWithin); },
       {lowNode, highNode, belowWithin}, true},
      {"insert above, beyond", [&](auto& children) { children.insertOrReplace(aboveBeyond); },
       {lowNode, highNode, aboveBeyond}, false},
      {"insert below, beyond", [&](auto& children) { children.insertOrReplace(belowBeyond); },
       {lowNode, highNode, belowBeyond}, false},
      {"replace by one beyond", [&](auto& children) { EXPECT_TRUE(children.insertOrReplace(farNamesake).has_value()); },
       {farNamesake, highNode}, false},
      {"remove", [&](auto& children) { EXPECT_TRUE(children.remove(lowNode.name()).has_value()); }, {highNode}, true},
      {"changes within",
       [&](auto& children) {
         const std::vector<Change> changes{{belowWithin.name(), &belowWithin}, {lowNode.name(), nullptr}};
         children = IndexNodeChildren::withChanges(children, inOrder(changes));
       },
       {highNode, belowWithin}, true},
      {"changes bringing one beyond",
       [&](auto& children) {
         const std::vector<Change> changes{{lowNode.name(), nullptr}, {belowBeyond.name(), &belowBeyond}};
         children = IndexNodeChildren::withChanges(children, inOrder(changes));
       },
       {highNode, belowBeyond}, false},
  };
  for (const Case& test : cases) {
    for (const bool shared : {false, true}) {
      const std::string what = std::string(test.what) + (shared ? ", shared" : "");
      {
        IndexNodeChildren children = IndexNodeChildren::fromNodes({lowNode, highNode});
        ASSERT_TRUE(children.isNarrow());
        const IndexNodeChildren copy = shared ? children : IndexNodeChildren();
        test.edit(children);
        EXPECT_EQ(children.isNarrow(), test.narrow) << what;
        expectReads(children, test.result, what);
        if (shared) {
          EXPECT_TRUE(copy.isNarrow()) << what;
          expectReads(copy, {lowNode, highNode}, what + ", the copy");
        }
      }
      EXPECT_TRUE(pool.holdsItsNodesAlone()) << what;
    }
  }
}

// A narrow block keeps the few children that lie out of its base's reach in far slots, where that
// takes fewer bytes than the wide form: reads see them in place, edits bring far children in and
// out (reusing a freed slot, else laying the block out anew), and copies are left as they were.
TEST(IndexNodeChildrenTest, ANarrowBlockKeepsAFewFarChildren) {
  const ReachPool pool;
  constexpr std::uint32_t kReach = IndexNodeChildren::kNarrowReach;
  std::vector<std::uint32_t> ascending;
  for (const std::uint32_t reference : pool.byReference | std::views::keys) {
    ascending.push_back(reference);
  }
  std::ranges::sort(ascending);
  // Twelve children near the middle of the pool, and others far above and below them.
  const std::uint32_t middle = ascending[ascending.size() / 2];
  const auto nodesWhere = [&](std::size_t count, auto wanted) {
    std::vector<IndexNodeView> nodes;
    for (const std::uint32_t reference : ascending) {
      if (nodes.size() < count && wanted(reference)) {
        nodes.push_back(pool.first[pool.byReference.at(reference)]);
      }
    }
    EXPECT_EQ(nodes.size(), count) << "the pool has too few nodes there";
    return nodes;
  };
  const std::vector<IndexNodeView> near =
      nodesWhere(40, [&](std::uint32_t reference) { return reference >= middle && reference < middle + 20000; });
  const std::vector<IndexNodeView> farAbove =
      nodesWhere(IndexNodeChildren::kMostFarChildren + 1, [&](std::uint32_t reference) { return reference > middle + 2 * kReach; });
  const std::vector<IndexNodeView> farBelow =
      nodesWhere(2, [&](std::uint32_t reference) { return reference + 2 * kReach < middle; });
  const auto nearPlus = [&](std::vector<IndexNodeView> others, std::size_t nearCount = 12) {
    others.insert(others.end(), near.begin(), near.begin() + static_cast<std::ptrdiff_t>(nearCount));
    return others;
  };
  // The pool's nodes are held by the blocks under test alone.
  const auto held = [](const std::vector<IndexNodeView>& views) {
    std::vector<IndexNode> nodes;
    for (const IndexNodeView view : views) {
      nodes.emplace_back(view);
    }
    return nodes;
  };

  struct Made {
    const char* what;
    std::vector<IndexNodeView> nodes;
    bool narrow;
    std::size_t farSlots;
  };
  const std::vector<Made> made{
      {"one far above", nearPlus({farAbove[0]}), true, 1},
      {"far above and below", nearPlus({farAbove[0], farBelow[0], farBelow[1]}), true, 3},
      {"as many far as a block keeps", nearPlus({farAbove.begin(), farAbove.end() - 1}, 40), true, IndexNodeChildren::kMostFarChildren},
      {"more far than a block keeps", nearPlus(farAbove, 40), false, 0},
      {"too few near to gain", nearPlus({farAbove[0]}, 2), false, 0},
  };
  for (const Made& test : made) {
    {
      const IndexNodeChildren children = IndexNodeChildren::fromNodes(held(test.nodes));
      EXPECT_EQ(children.isNarrow(), test.narrow) << test.what;
      EXPECT_EQ(children.farSlots(), test.farSlots) << test.what;
      expectReads(children, test.nodes, test.what);
      if (test.narrow) {
        const std::size_t count = test.nodes.size();
        EXPECT_LT(children.allocatedBytes(),
                  IndexNodeChildren::blockBytes(IndexNodeChildren::capacityForAtLeast(count, Layout::wide), Layout::wide))
            << test.what;
      }
    }
    EXPECT_TRUE(pool.holdsItsNodesAlone()) << test.what;
  }

  const IndexNodeView farNamesake = pool.namesakes[pool.byReference.at(referenceOf(near[0]))];
  ASSERT_FALSE(referenceOf(farNamesake) >= referenceOf(near[0]) - kReach / 2 &&
               referenceOf(farNamesake) <= referenceOf(near[0]) + kReach)
      << "the second run lies elsewhere";
  using Change = IndexNodeChildren::Change;
  struct Edit {
    const char* what;
    std::function<void(IndexNodeChildren&)> edit;
    std::vector<IndexNodeView> result;
    std::size_t farSlots;
  };
  const std::vector<IndexNodeView> unchanged = nearPlus({farAbove[0]});
  const auto with = [&](std::vector<IndexNodeView> added, std::vector<std::string_view> removed = {}) {
    std::vector<IndexNodeView> result;
    for (const IndexNodeView node : unchanged) {
      if (std::ranges::find(removed, node.name()) == removed.end()) {
        result.push_back(node);
      }
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
  };
  const std::vector<Edit> edits{
      {"insert near", [&](auto& children) { children.insertOrReplace(IndexNode(near[12])); }, with({near[12]}), 1},
      {"insert far", [&](auto& children) { children.insertOrReplace(IndexNode(farBelow[0])); }, with({farBelow[0]}), 2},
      {"remove the far one, then insert another far one",
       [&](auto& children) {
         EXPECT_TRUE(children.remove(farAbove[0].name()).has_value());
         children.insertOrReplace(IndexNode(farAbove[1]));
       },
       with({farAbove[1]}, {farAbove[0].name()}), 1},
      {"replace a near one by a far namesake",
       [&](auto& children) { EXPECT_TRUE(children.insertOrReplace(IndexNode(farNamesake)).has_value()); },
       with({farNamesake}, {near[0].name()}), 2},
      {"changes bringing one far in and taking one out",
       [&](auto& children) {
         const IndexNode brought(farBelow[1]);
         std::vector<Change> changes{{farAbove[0].name(), nullptr}, {brought.name(), &brought}};
         std::ranges::sort(changes, {}, &Change::name);
         children = IndexNodeChildren::withChanges(children, changes);
       },
       with({farBelow[1]}, {farAbove[0].name()}), 1},
  };
  for (const Edit& test : edits) {
    for (const bool shared : {false, true}) {
      const std::string what = std::string(test.what) + (shared ? ", shared" : "");
      {
        IndexNodeChildren children = IndexNodeChildren::fromNodes(held(unchanged));
        ASSERT_EQ(children.farSlots(), 1U);
        const IndexNodeChildren copy = shared ? children : IndexNodeChildren();
        test.edit(children);
        EXPECT_TRUE(children.isNarrow()) << what;
        EXPECT_EQ(children.farSlots(), test.farSlots) << what;
        expectReads(children, test.result, what);
        if (shared) {
          expectReads(copy, unchanged, what + ", the copy");
        }
      }
      EXPECT_TRUE(pool.holdsItsNodesAlone()) << what;
    }
  }
}

// A block too large to carve keeps its entries out of line. It is read, edited, shared and freed
// like a carved one: grown one child at a time out of a carved block, narrow or wide, and with more
// children than a narrow block can count.
TEST(IndexNodeChildrenTest, BlocksTooLargeToCarveAreReadEditedAndFreedAlike) {
  constexpr std::size_t kMany = 70000;
  std::vector<IndexNode> files;
  for (std::size_t index = 0; index < kMany; ++index) {
    files.push_back(file("f" + std::to_string(index), 1));
  }
  std::ranges::sort(files, {}, [](const IndexNode& node) { return referenceOf(node); });
  // 200 files within a narrow block's reach (blocks freed by earlier tests may lie anywhere).
  std::size_t near = 0;
  while (referenceOf(files[near + 199]) - referenceOf(files[near]) > IndexNodeChildren::kNarrowReach) {
    ++near;
  }
  ASSERT_GT(referenceOf(files[kMany - IndexNodeChildren::kMostFarChildren - 1]) - referenceOf(files[near]),
            2 * IndexNodeChildren::kNarrowReach);
  const auto filesFrom = [&](std::size_t begin, std::size_t end) {
    return std::vector<IndexNode>(files.begin() + static_cast<std::ptrdiff_t>(begin), files.begin() + static_cast<std::ptrdiff_t>(end));
  };
  struct Case {
    const char* what;
    std::size_t firstBegin;  // the block is made of the files from here
    std::size_t firstEnd;    // to here
    std::size_t far;         // and this many of the last ones, out of their reach
    std::size_t addedEnd;    // then the files from firstEnd to this come in one at a time
    bool narrow;
  };
  const std::vector<Case> cases{
      {"narrow, grown out of line", near, near + 60, 0, near + 200, true},
      {"narrow with a far child, grown out of line", near, near + 60, 1, near + 200, true},
      {"wide, grown out of line", near, near + 60, IndexNodeChildren::kMostFarChildren + 1, near + 200, false},
      {"beyond a narrow block's count", 0, kMany - 1, 0, kMany, false},
  };
  for (const Case& test : cases) {
    {
      std::vector<IndexNode> first = filesFrom(test.firstBegin, test.firstEnd);
      first.insert(first.end(), files.end() - static_cast<std::ptrdiff_t>(test.far), files.end());
      const std::vector<IndexNode> added = filesFrom(test.firstEnd, test.addedEnd);
      IndexNodeChildren children = IndexNodeChildren::fromNodes(first);
      const IndexNodeChildren published = children;
      for (const IndexNode& each : added) {
        children.insertOrReplace(each);
      }
      EXPECT_EQ(children.isNarrow(), test.narrow) << test.what;
      std::vector<IndexNodeView> all(first.begin(), first.end());
      all.insert(all.end(), added.begin(), added.end());
      expectReads(children, all, test.what);
      expectReads(published, {first.begin(), first.end()}, std::string(test.what) + ", the published");
      EXPECT_GT(children.allocatedBytes(), IndexNodeChildren::kLargestCarvedBlockBytes) << test.what;

      const IndexNode& dropped = added.back();
      IndexNodeChildren edited = children;
      ASSERT_TRUE(edited.remove(dropped.name()).has_value()) << test.what;
      EXPECT_TRUE(edited.insertOrReplace(file(std::string(first.front().name()), 7)).has_value()) << test.what;
      EXPECT_EQ(edited.size(), all.size() - 1) << test.what;
      EXPECT_EQ(edited.find(first.front().name())->size(), 7) << test.what;
      EXPECT_FALSE(edited.find(dropped.name()).has_value()) << test.what;
      expectReads(children, all, std::string(test.what) + ", before the edits");
    }
    EXPECT_TRUE(std::ranges::all_of(files, [](const IndexNode& node) { return node.storage().isUniquelyReferenced(); }))
        << "every block let go of each child once";
  }
}

// A narrow block tells its base by where it lies, within 128 windows of its own: one carved further
// from its children keeps its base in its header, and is read, edited and freed alike. Here the
// block is carved where one freed before 20 MiB of other storages lay (unless blocks that earlier
// tests freed come first, which may lie anywhere), and its children after them.
TEST(IndexNodeChildrenTest, ABlockCarvedFarFromItsChildrenKeepsItsBase) {
  std::optional<IndexNodeChildren> before = IndexNodeChildren::fromNodes({file("a", 1)});  // 12 bytes in any layout
  std::vector<IndexNode> between;
  for (std::size_t index = 0; index < 100'000; ++index) {
    between.push_back(file(std::to_string(index) + std::string(200, 'x'), 1));  // 220 bytes each
  }
  const std::vector<IndexNode> files = filesTogether({"d", "e", "f", "g"});
  before.reset();
  {
    IndexNodeChildren children = IndexNodeChildren::fromNodes({files[0], files[2], files[3]});
    std::uint32_t block = 0;
    std::memcpy(&block, &children, sizeof block);  // the handle is its block's reference alone
    const auto windowOf = [](std::uint32_t reference) { return std::int64_t{reference >> IndexNodeChildren::kWindowShift}; };
    ASSERT_TRUE(children.isNarrow());
    if (std::abs(windowOf(block) - windowOf(referenceOf(files[0]))) > 128) {
      EXPECT_EQ(children.layout(), Layout::narrowWithBase);
    }
    expectReads(children, {files[0], files[2], files[3]}, "far");
    const IndexNodeChildren published = children;
    children.insertOrReplace(files[1]);
    EXPECT_TRUE(children.remove("g").has_value());
    expectReads(children, {files[0], files[1], files[2]}, "far, edited");
    expectReads(published, {files[0], files[2], files[3]}, "far, the published");
  }
  EXPECT_TRUE(std::ranges::all_of(files, [](const IndexNode& node) { return node.storage().isUniquelyReferenced(); }))
      << "every block let go of each child once";
}

TEST(IndexNodeChildrenDeathTest, TwoChildrenOfOneNameStopTheProcess) {
  EXPECT_DEATH(IndexNodeChildren::fromNodes({file("same", 1), file("same", 2)}), "two children of one name");
}

}  // namespace
}  // namespace quorrel
