/*
 * Checks a set of path strings against std::set, which serves as the model of right behaviour.
 * Small cases pin down the results of insert, erase and comparison, and a long run of mixed calls
 * compares the two sets step by step. Iteration has no order the tests rely on, so contents are
 * first copied into a sorted set.
 */
#include "Quorrel/viewerwindow/SelectionPathSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorrel {
namespace {

std::set<std::string> selectionSetContents(const SelectionPathSet& paths) {
  std::set<std::string> contents;
  for (const std::string_view path : paths) {
    // A std::set would silently swallow a path the iteration yields twice, so the result of each
    // emplace is checked.
    EXPECT_TRUE(contents.emplace(path).second) << "listed twice: " << path;
  }
  return contents;
}

TEST(SelectionPathSet, HoldsEachPathOnceByItsBytes) {
  SelectionPathSet paths;
  EXPECT_TRUE(paths.empty());
  EXPECT_TRUE(paths.insert("/r/a"));
  EXPECT_FALSE(paths.insert("/r/a"));
  EXPECT_TRUE(paths.insert("/r/A"));
  EXPECT_TRUE(paths.insert("/r/cafe\xCC\x81"));  // decomposed, not the same bytes as the composed one
  EXPECT_TRUE(paths.insert("/r/caf\xC3\xA9"));
  EXPECT_TRUE(paths.insert(""));
  EXPECT_EQ(paths.size(), 5u);
  EXPECT_TRUE(paths.contains("/r/A"));
  EXPECT_FALSE(paths.contains("/r/b"));
  EXPECT_EQ(selectionSetContents(paths),
            (std::set<std::string>{"", "/r/A", "/r/a", "/r/cafe\xCC\x81", "/r/caf\xC3\xA9"}));
}

// Erasing leaves holes that later inserts and growth must step over: after thousands of each,
// the set holds exactly what a plain set holds.
TEST(SelectionPathSet, ErasesAndGrowsThroughManyChanges) {
  SelectionPathSet paths;
  std::set<std::string> expected;
  for (int round = 0; round < 20'000; ++round) {
    const std::string path = "/r/" + std::to_string(round % 3'000);
    if (round % 3 == 2) {
      // The model's erase returns a count, so it is compared with 1 to match the bool.
      EXPECT_EQ(paths.erase(path), expected.erase(path) == 1) << path;
    } else {
      EXPECT_EQ(paths.insert(path), expected.insert(path).second) << path;
    }
  }
  EXPECT_EQ(paths.size(), expected.size());
  EXPECT_EQ(selectionSetContents(paths), expected);
  for (int index = 0; index < 3'000; ++index) {
    const std::string path = "/r/" + std::to_string(index);
    EXPECT_EQ(paths.contains(path), expected.contains(path)) << path;
  }
  paths.clear();
  EXPECT_TRUE(paths.empty());
  EXPECT_FALSE(paths.contains("/r/1"));
}

TEST(SelectionPathSet, ACopyKeepsItsPathsWhenTheOriginalChanges) {
  SelectionPathSet original{"/r/a", "/r/b"};
  const SelectionPathSet copy = original;
  // The copy is compared before the original changes. Had the two shared storage, the erase and
  // insert below would show in the copy.
  EXPECT_EQ(copy, original);
  original.erase("/r/a");
  original.insert("/r/c");
  EXPECT_EQ(selectionSetContents(copy), (std::set<std::string>{"/r/a", "/r/b"}));
  EXPECT_EQ(selectionSetContents(original), (std::set<std::string>{"/r/b", "/r/c"}));
  EXPECT_NE(copy, original);
  EXPECT_EQ(SelectionPathSet({"/r/c", "/r/b"}), original) << "equal whatever the order";
}

}  // namespace
}  // namespace quorrel
