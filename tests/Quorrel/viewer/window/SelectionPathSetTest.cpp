#include "Quorrel/viewer/window/SelectionPathSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorrel {
namespace {

std::set<std::string> selectionSetContents(const SelectionPathSet& paths) {
  std::set<std::string> contents;
  for (const std::string_view path : paths) {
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
  // A range at once over the holes: paths held already, one twice, the rest new.
  const std::vector<std::string> range{"/r/1", "/r/new", "/r/2", "/r/new", "/r/2999", "/r/other"};
  paths.insert(range.begin(), range.end());
  expected.insert(range.begin(), range.end());
  EXPECT_EQ(paths.size(), expected.size());
  EXPECT_EQ(selectionSetContents(paths), expected);
  paths.clear();
  EXPECT_TRUE(paths.empty());
  EXPECT_FALSE(paths.contains("/r/1"));
}

// The paths lie in blocks of a mebibyte: many paths fill several, and one longer than a block
// gets one of its own, in a copy too.
TEST(SelectionPathSet, PathsSpanBlocksAndOneLongerThanABlock) {
  const std::string longest = "/r/" + std::string(std::size_t{3} << 20, 'x');
  std::vector<std::string> paths;
  for (int index = 0; index < 20'000; ++index) {
    paths.push_back("/r/" + std::string(100, 'p') + std::to_string(index));
  }
  SelectionPathSet set(paths.begin(), paths.end());
  EXPECT_TRUE(set.insert(longest));
  EXPECT_TRUE(set.insert("/r/after"));
  const SelectionPathSet copy = set;
  set.clear();
  EXPECT_EQ(copy.size(), paths.size() + 2);
  EXPECT_TRUE(copy.contains(longest));
  EXPECT_TRUE(copy.contains("/r/after"));
  for (const std::string& path : paths) {
    ASSERT_TRUE(copy.contains(path)) << path;
  }
  std::size_t bytes = 0;
  for (const std::string_view path : copy) {
    bytes += path.size();
  }
  std::size_t expected = longest.size() + std::string_view("/r/after").size();
  for (const std::string& path : paths) {
    expected += path.size();
  }
  EXPECT_EQ(bytes, expected);
}

TEST(SelectionPathSet, ACopyKeepsItsPathsWhenTheOriginalChanges) {
  SelectionPathSet original{"/r/a", "/r/b"};
  const SelectionPathSet copy = original;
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
