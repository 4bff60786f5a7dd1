#include "core/index/tree/ScanComponentNamePool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

std::string longName(int number) { return "long-component-" + std::to_string(number); }

TEST(ScanComponentNamePoolTest, InlineNamesPassUntouchedAndUncounted) {
  ScanComponentNamePool pool;
  const NodeName name = pool.intern(std::string(NodeName::kInlineCapacity, 'x'));
  EXPECT_FALSE(name.isHeapBacked());
  EXPECT_EQ(pool.counters(), ScanComponentNamePool::Counters{});
  pool.intern(std::string(NodeName::kInlineCapacity + 1, 'x'));
  EXPECT_EQ(pool.counters().heapBackedObservationCount, 1U);
}

TEST(ScanComponentNamePoolTest, TheFirstCopyIsSharedAndPromotedOnTheThirdSighting) {
  ScanComponentNamePool pool;
  const std::string text(20, 'a');
  const NodeName first = pool.intern(NodeName(text));
  const NodeName second = pool.intern(text);
  const NodeName third = pool.intern(text);
  EXPECT_TRUE(second.sharesStorageWith(first));
  EXPECT_TRUE(third.sharesStorageWith(first));
  EXPECT_FALSE(pool.isCandidate(text));
  EXPECT_TRUE(pool.isCanonical(text));
  EXPECT_EQ(pool.counters().canonicalReuseCount, 2U);
  EXPECT_EQ(pool.counters().candidateRetainedUTF8ByteCount, 0U);
  EXPECT_EQ(pool.counters().canonicalRetainedUTF8ByteCount, 20U);
  EXPECT_EQ(pool.counters().heapBackedObservationEstimatedBytes, 3 * NodeName::estimatedHeapBytes(20));
  EXPECT_TRUE(pool.intern(text).sharesStorageWith(first));
}

TEST(ScanComponentNamePoolTest, ObservingANodesNameCountsAndRemembersItAsInterningWould) {
  // The same sightings, interned by name into one pool and observed as nodes' names in the other:
  // short names, a name seen three times, enough names to empty the candidates wholesale, and a
  // name answered by intern after it was observed.
  std::vector<std::string> sightings = {"short", "a-repeated-long-name", "a-repeated-long-name", "x",
                                       "a-repeated-long-name"};
  for (int index = 0; index < static_cast<int>(ScanComponentNamePool::kCandidateLimit) + 10; ++index) {
    sightings.push_back(longName(index));
  }
  sightings.push_back("a-repeated-long-name");
  sightings.push_back(longName(5));
  ScanComponentNamePool interned;
  ScanComponentNamePool observed;
  for (const std::string& name : sightings) {
    interned.intern(name);
    observed.observe(file(name, 1));
  }
  EXPECT_EQ(observed.counters(), interned.counters());
  EXPECT_EQ(observed.candidateCount(), interned.candidateCount());
  EXPECT_EQ(observed.canonicalCount(), interned.canonicalCount());
  EXPECT_TRUE(observed.isCanonical("a-repeated-long-name"));
  EXPECT_TRUE(observed.isCandidate(longName(5)));

  // Names kept by their nodes are answered with one shared copy from then on.
  const NodeName first = observed.intern(std::string("a-repeated-long-name"));
  EXPECT_EQ(first, "a-repeated-long-name");
  EXPECT_TRUE(observed.intern(std::string("a-repeated-long-name")).sharesStorageWith(first));
  const NodeName callersCopy(longName(5));
  const NodeName candidate = observed.intern(callersCopy);
  EXPECT_TRUE(candidate.sharesStorageWith(callersCopy));  // a caller's copy is kept, not copied again
  EXPECT_TRUE(observed.intern(longName(5)).sharesStorageWith(candidate));
  interned.intern(std::string("a-repeated-long-name"));
  interned.intern(std::string("a-repeated-long-name"));
  interned.intern(longName(5));
  interned.intern(longName(5));
  EXPECT_EQ(observed.counters(), interned.counters());
}

TEST(ScanComponentNamePoolTest, ANameAnsweredRightAfterItsNodeWasObservedCountsAsAnyOther) {
  // As a scan names a file's first owner: the builder observes the new node's name and the
  // registry asks for it at once. Against a pool that interns every sighting by name: names seen
  // once, promoted, seen after their promotion, and after each table was emptied wholesale.
  std::vector<std::string> names;
  for (int index = 0; index < 2 * static_cast<int>(ScanComponentNamePool::kCanonicalLimit) + 10; ++index) {
    names.push_back(longName(index / 2));
    if (index % 5 == 0) {
      names.push_back("seen-once-" + std::to_string(index));
    }
  }
  ScanComponentNamePool interned;
  ScanComponentNamePool observed;
  std::vector<NodeName> answers;
  for (const std::string& name : names) {
    interned.intern(name);
    const NodeName expected = interned.intern(name);
    const IndexNode node = file(name, 1);
    observed.observe(node);
    answers.push_back(observed.intern(node.name()));
    ASSERT_EQ(answers.back(), expected);
  }
  EXPECT_EQ(observed.counters(), interned.counters());
  EXPECT_EQ(observed.candidateCount(), interned.candidateCount());
  EXPECT_EQ(observed.canonicalCount(), interned.canonicalCount());
  EXPECT_LT(observed.canonicalCount(), ScanComponentNamePool::kCanonicalLimit);  // emptied on the way
  EXPECT_TRUE(observed.isCanonical(names.back()));
  EXPECT_TRUE(observed.intern(names.back()).sharesStorageWith(answers.back()));
}

TEST(ScanComponentNamePoolTest, FullTablesAreEmptiedWholesale) {
  ScanComponentNamePool pool;
  for (int index = 0; index < static_cast<int>(ScanComponentNamePool::kCandidateLimit); ++index) {
    pool.intern(longName(index));
  }
  EXPECT_EQ(pool.candidateCount(), ScanComponentNamePool::kCandidateLimit);
  const std::string next = "one-more-long-name";
  pool.intern(next);
  EXPECT_EQ(pool.candidateCount(), 1U);
  EXPECT_EQ(pool.counters().candidateRetainedUTF8ByteCount, next.size());

  ScanComponentNamePool promoted;
  for (int index = 0; index <= static_cast<int>(ScanComponentNamePool::kCanonicalLimit); ++index) {
    for (int sighting = 0; sighting < 3; ++sighting) {
      promoted.intern(longName(index));
    }
  }
  EXPECT_EQ(promoted.canonicalCount(), 1U);
  EXPECT_EQ(promoted.counters().canonicalRetainedUTF8ByteCount,
            longName(static_cast<int>(ScanComponentNamePool::kCanonicalLimit)).size());
}

TEST(ScanComponentNamePoolTest, SeededNamesAnswerFirstAndLeaveTheTablesAlone) {
  const auto makeTree = [] {
    IndexNode root = directory("/a-root-name-that-is-long");
    IndexNode folder = directory("a-long-folder-name");
    folder.addChild(file("a-long-file-name.txt", 1));
    folder.addChild(file("short", 1));
    root.addChild(folder);
    return root;
  };
  IndexNode root = makeTree();

  ScanComponentNamePool pool;
  pool.intern(std::string("a-long-file-name.txt"));  // a candidate already
  pool.seedCanonicalNames(root, 100);
  EXPECT_EQ(pool.seededCount(), 2U);  // the root's own name is not collected
  root = directory("/dropped");  // the seeded names are the pool's tree's bytes: the pool keeps it
  const NodeName answered = pool.intern(std::string("a-long-file-name.txt"));
  EXPECT_EQ(answered, "a-long-file-name.txt");
  EXPECT_EQ(pool.counters().seededReuseCount, 1U);
  EXPECT_EQ(pool.counters().canonicalReuseCount, 0U);
  EXPECT_TRUE(pool.isCandidate("a-long-file-name.txt"));

  pool.seedCanonicalNames(directory("/dropped"), 0);
  pool.seedCanonicalNames(directory("empty"), 10);
  EXPECT_EQ(pool.seededCount(), 2U);  // nothing collected: the earlier seeding stays

  ScanComponentNamePool limited;
  limited.seedCanonicalNames(makeTree(), 1);
  EXPECT_EQ(limited.seededCount(), 1U);
}

// Seeding takes the names in its walk's order however the walk is shared out: a folder's
// children's names first, then the folders pushed last before those pushed first. Here the limit
// is reached below the folders, so which of their names are seeded shows the order.
TEST(ScanComponentNamePoolTest, SeedingALargeTreeKeepsTheWalksOrderUpToTheLimit) {
  constexpr int kFolders = 20'000;
  IndexNode root = directory("/root");
  for (int index = 0; index < kFolders; ++index) {
    IndexNode inner = directory("inner-" + longName(index));
    inner.addChild(file("file-" + longName(index), 1));
    IndexNode folder = directory("folder-" + longName(index));
    folder.addChild(inner);
    root.addChild(folder);
  }
  const auto seeded = [](ScanComponentNamePool& pool, std::string_view name) {
    const std::uint64_t before = pool.counters().seededReuseCount;
    pool.intern(std::string(name));
    return pool.counters().seededReuseCount == before + 1;
  };

  ScanComponentNamePool whole;
  whole.seedCanonicalNames(root, 4'000'000);
  EXPECT_EQ(whole.seededCount(), 3U * kFolders);
  EXPECT_TRUE(seeded(whole, "file-" + longName(0)));

  // Every folder's name, then the two names below each of the folders walked first. A limit
  // below the tree's size walks it on one thread; one at its size shares the walk out.
  const std::vector<IndexNodeView> folders(root.children().begin(), root.children().end());
  const auto fileBelow = [](IndexNodeView folder) { return folder.children()[0].children()[0].name(); };
  for (const std::size_t reached : {std::size_t{1'000}, std::size_t{1'250}}) {
    SCOPED_TRACE(reached);
    ScanComponentNamePool limited;
    limited.seedCanonicalNames(root, static_cast<std::int64_t>(kFolders + 2 * reached));
    EXPECT_EQ(limited.seededCount(), kFolders + 2 * reached);
    EXPECT_TRUE(seeded(limited, folders.front().name()));
    EXPECT_TRUE(seeded(limited, fileBelow(folders.back())));
    EXPECT_TRUE(seeded(limited, fileBelow(folders[folders.size() - reached])));
    EXPECT_FALSE(seeded(limited, fileBelow(folders[folders.size() - reached - 1])));
  }
}

}  // namespace
}  // namespace quorrel
