/*
 * Checks how two scans of a tree are compared and how the outcome becomes lists of what grew and
 * what shrank. The older side first goes through the baseline encoder and decoder, so the
 * comparison works on what a stored file holds. The result is a tree of nodes with a status and
 * two sizes, from which entries are drawn with paths under a given root. Fixed cases pin trees,
 * order, limits and the deepest nesting; random edits check that the entries add up to the total
 * change.
 */
#include "core/documents/growth/GrowthDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;
using Status = GrowthNode::Status;

IndexNode folder(const std::string& name, std::vector<IndexNode> children) {
  IndexNode node = directory(name);
  for (IndexNode& child : children) {
    node.addChild(std::move(child));
  }
  return node;
}

// The starting scan of `tree` as the loader would read it: written and read back.
BaselineNode baselineOf(const IndexNode& tree) {
  // Expectations and not assertions, since gtest's fatal ones need a function returning void.
  // After a failure the fallbacks let the caller go on with an empty node.
  auto bytes = BaselineCodec::encode(tree, "k", Timestamp{}, "1", FilesystemMetadataSnapshot::empty());
  EXPECT_TRUE(bytes);
  auto document = BaselineCodec::decode(bytes.value_or(""));
  EXPECT_TRUE(document);
  return document ? document->root : BaselineNode{};
}

// For any node expected without children, folders included: one added or removed whole, or one
// unchanged throughout.
GrowthNode leaf(std::string name, NodeKind kind, Status status, std::int64_t before, std::int64_t after) {
  return {std::move(name), kind, status, before, after, {}};
}

GrowthEntry entry(std::string path, std::string name, std::int64_t delta, std::int64_t currentSize, Status status) {
  return {std::move(path), std::move(name), delta, currentSize, status};
}

struct Scenario {
  const char* what;
  IndexNode before;
  IndexNode after;
  GrowthNode diff;
  std::vector<GrowthEntry> growers;
  std::vector<GrowthEntry> shrinkers;
};

std::vector<Scenario> scenarios() {
  const NodeKind dir = NodeKind::directory;
  const NodeKind fil = NodeKind::file;
  std::vector<Scenario> list;
  list.push_back({"identical trees",
                  folder("r", {file("a", 5), folder("d", {file("b", 7)})}),
                  folder("r", {file("a", 5), folder("d", {file("b", 7)})}),
                  {"r", dir, Status::unchanged, 12, 12, {}},
                  {},
                  {}});
  // The move leaves the root unchanged at 31 bytes, yet it keeps its children because they
  // changed. Only the file makes entries, +30 and -30; entries for the folders, 0 to 30 and 31 to
  // 1, would count the same bytes again. Children are expected by name, `new` before `old`.
  list.push_back({"a file moved between sibling folders",
                  folder("r", {folder("old", {file("f", 30), file("keep", 1)}), folder("new", {})}),
                  folder("r", {folder("new", {file("f", 30)}), folder("old", {file("keep", 1)})}),
                  {"r",
                   dir,
                   Status::unchanged,
                   31,
                   31,
                   {{"new", dir, Status::grown, 0, 30, {leaf("f", fil, Status::added, 0, 30)}},
                    {"old",
                     dir,
                     Status::shrunk,
                     31,
                     1,
                     {leaf("f", fil, Status::removed, 30, 0), leaf("keep", fil, Status::unchanged, 1, 1)}}}},
                  {entry("/r/new/f", "f", 30, 30, Status::added)},
                  {entry("/r/old/f", "f", -30, 0, Status::removed)}});
  // A folder and a file of one name are not matched, so `x` appears twice, the added file before
  // the removed folder. Both entries have the same path, and 3 - 8 = -5 is the change of the root.
  list.push_back({"a folder replaced by a file of its name",
                  folder("r", {folder("x", {file("in", 8)})}),
                  folder("r", {file("x", 3)}),
                  {"r",
                   dir,
                   Status::shrunk,
                   8,
                   3,
                   {leaf("x", fil, Status::added, 0, 3), leaf("x", dir, Status::removed, 8, 0)}},
                  {entry("/r/x", "x", 3, 3, Status::added)},
                  {entry("/r/x", "x", -8, 0, Status::removed)}});
  // A new name is an addition and a removal, +4 and -4, even though the sizes are equal; nothing
  // pairs them up.
  list.push_back({"a rename",
                  folder("r", {file("before", 4)}),
                  folder("r", {file("after", 4)}),
                  {"r",
                   dir,
                   Status::unchanged,
                   4,
                   4,
                   {leaf("after", fil, Status::added, 0, 4), leaf("before", fil, Status::removed, 4, 0)}},
                  {entry("/r/after", "after", 4, 4, Status::added)},
                  {entry("/r/before", "before", -4, 0, Status::removed)}});
  // The folder stands for everything below it, 10 + 20 + 5 = 35, and its node carries no children.
  list.push_back({"a new folder of many files is one entry",
                  folder("r", {file("a", 1)}),
                  folder("r", {file("a", 1), folder("n", {file("1", 10), file("2", 20), folder("s", {file("3", 5)})})}),
                  {"r",
                   dir,
                   Status::grown,
                   1,
                   36,
                   {leaf("a", fil, Status::unchanged, 1, 1), leaf("n", dir, Status::added, 0, 35)}},
                  {entry("/r/n", "n", 35, 35, Status::added)},
                  {}});
  // A folder present on both sides takes its status from its size, so the root is unchanged at 1
  // byte, but the added node still makes it keep its children. A change of 0 belongs to neither
  // list.
  list.push_back({"an added empty file is a node but no entry",
                  folder("r", {file("a", 1)}),
                  folder("r", {file("a", 1), file("z", 0)}),
                  {"r",
                   dir,
                   Status::unchanged,
                   1,
                   1,
                   {leaf("a", fil, Status::unchanged, 1, 1), leaf("z", fil, Status::added, 0, 0)}},
                  {},
                  {}});
  list.push_back({"an unchanged folder with nothing changed below keeps no children",
                  folder("r", {folder("same", {file("s", 2)}), file("g", 1)}),
                  folder("r", {folder("same", {file("s", 2)}), file("g", 9)}),
                  {"r",
                   dir,
                   Status::grown,
                   3,
                   11,
                   {leaf("g", fil, Status::grown, 1, 9), leaf("same", dir, Status::unchanged, 2, 2)}},
                  {entry("/r/g", "g", 8, 9, Status::grown)},
                  {}});
  return list;
}

TEST(GrowthDiff, Scenarios) {
  for (const Scenario& s : scenarios()) {
    const GrowthNode diff = GrowthDiff::diff(baselineOf(s.before), s.after);
    EXPECT_EQ(diff, s.diff) << s.what;
    const GrowthDiff::Entries entries = GrowthDiff::entries(diff, "/r", 25);
    EXPECT_EQ(entries.growers, s.growers) << s.what;
    EXPECT_EQ(entries.shrinkers, s.shrinkers) << s.what;
  }
}

TEST(GrowthDiff, AMissingSideIsAnEmptyNode) {
  // The caller stands in an empty node for a zoomed path that exists on one side only.
  const GrowthNode diff = GrowthDiff::diff(BaselineNode{}, folder("z", {file("a", 2), folder("d", {file("b", 3)})}));
  // The two roots are compared as a pair although their names differ, so the root is grown and not
  // added. Its children are the added ones, with `d` as a whole at 3 bytes.
  EXPECT_EQ(diff.status, Status::grown);
  EXPECT_EQ(diff.children, (std::vector<GrowthNode>{leaf("a", NodeKind::file, Status::added, 0, 2),
                                                     leaf("d", NodeKind::directory, Status::added, 0, 3)}));
}

TEST(GrowthDiff, EntriesOrderTiesByPathAndCutAtTheLimit) {
  // The changes are +5 for `a` and `b`, +20 for `c`, and -10 for `m` and `n`. Growers are
  // therefore expected as `c`, `a`, `b`: the largest change first, then by path.
  const IndexNode before = folder("/", {file("b", 10), file("a", 10), file("c", 10), file("m", 50), file("n", 50)});
  const IndexNode after = folder("/", {file("b", 15), file("a", 15), file("c", 30), file("m", 40), file("n", 40)});
  const GrowthNode diff = GrowthDiff::diff(baselineOf(before), after);

  // A root path of "/" must not double the slash: the entry is "/c", not "//c".
  const GrowthDiff::Entries all = GrowthDiff::entries(diff, "/", 10);
  EXPECT_EQ(all.growers, (std::vector<GrowthEntry>{entry("/c", "c", 20, 30, Status::grown),
                                                   entry("/a", "a", 5, 15, Status::grown),
                                                   entry("/b", "b", 5, 15, Status::grown)}));
  EXPECT_EQ(all.shrinkers, (std::vector<GrowthEntry>{entry("/m", "m", -10, 40, Status::shrunk),
                                                     entry("/n", "n", -10, 40, Status::shrunk)}));

  const GrowthDiff::Entries two = GrowthDiff::entries(diff, "/", 2);
  EXPECT_EQ(two.growers, (std::vector<GrowthEntry>(all.growers.begin(), all.growers.begin() + 2)));
  EXPECT_EQ(two.shrinkers, all.shrinkers);
  for (const std::int64_t limit : {0, -1, -1000}) {
    EXPECT_EQ(GrowthDiff::entries(diff, "/", limit), GrowthDiff::Entries{}) << limit;
  }
  // Paths below a root path that does not end in "/", and one that is empty.
  EXPECT_EQ(GrowthDiff::entries(diff, "/Volumes/x", 1).growers[0].path, "/Volumes/x/c");
  EXPECT_EQ(GrowthDiff::entries(diff, "", 1).growers[0].path, "/c");
}

TEST(GrowthDiff, ComparesTheDeepestStartingScanAFileMayHold) {
  const auto chain = [](std::int64_t leafSize) {
    IndexNode node = file("leaf", leafSize);
    // Wraps the leaf once per level, so it ends at depth kMaximumDepth, with the outermost folder
    // as the root at depth 0.
    for (std::int64_t level = 0; level < BaselineCodec::kMaximumDepth; ++level) {
      node = folder("d", {std::move(node)});
    }
    return node;
  };
  const GrowthNode diff = GrowthDiff::diff(baselineOf(chain(1)), chain(5));
  EXPECT_EQ(diff.delta(), 4);
  const GrowthDiff::Entries entries = GrowthDiff::entries(diff, "", 25);
  ASSERT_EQ(entries.growers.size(), 1U);
  // The expected length, 2 * 1023 + 5 = 2051, holds for a maximum depth of 1024; changing that
  // constant means changing this number too.
  EXPECT_EQ(entries.growers[0].path.size(), 2 * 1023 + 5);  // "/d" 1023 times below the root, then "/leaf"
}

// --- Property: random edits against the totals ------------------------------------------------

class RandomTree {
 public:
  explicit RandomTree(std::uint32_t seed) : random_(seed) {}

  // Draws up to five children, or at most one from depth 4 on. No fixed limit stops the recursion;
  // it dies out because one child in three is a folder, which leaves a node at those depths with
  // one sixth of a subfolder on average.
  IndexNode make(const std::string& name, int depth) {
    IndexNode node = directory(name);
    const int count = pick(depth > 3 ? 2 : 6);
    for (int i = 0; i < count; ++i) {
      const std::string childName = std::string(1, static_cast<char>('a' + pick(8)));
      // Siblings need distinct names, so a repeated draw is skipped and the folder gets fewer
      // children than `count`.
      if (node.children().find(childName).has_value()) {
        continue;
      }
      node.addChild(pick(3) == 0 ? make(childName, depth + 1) : file(childName, pick(100)));
    }
    return node;
  }

  // A copy of `node` with random additions, removals, resizes and kind changes.
  IndexNode edit(IndexNodeView node, int depth) {
    IndexNode copy = directory(std::string(node.name()));
    for (const IndexNodeView child : node.children()) {
      switch (pick(10)) {
        case 0:  // removed
          break;
        case 1:  // a file resized, or a folder replaced by a file
          // The new size may happen to equal the old one, so this draw does not always make a
          // change.
          copy.addChild(file(std::string(child.name()), pick(100)));
          break;
        case 2:  // a file replaced by a folder, or a folder by another
          // If the child was a folder, both sides have a folder of that name and are compared
          // inside it; if it was a file, the diff holds a removal and an addition.
          copy.addChild(make(std::string(child.name()), depth + 1));
          break;
        default:
          copy.addChild(child.kind() == NodeKind::directory ? edit(child, depth + 1) : IndexNode(child));
      }
    }
    if (pick(3) == 0) {
      // Longer than the one-letter names of `make`, so an addition cannot take the place of a
      // child removed above.
      const std::string name = "new" + std::to_string(pick(3));
      if (!copy.children().find(name)) {
        copy.addChild(pick(2) == 0 ? file(name, pick(100)) : make(name, depth + 1));
      }
    }
    return copy;
  }

 private:
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  std::mt19937 random_;
};

std::int64_t sumOfDeltas(const std::vector<GrowthEntry>& entries) {
  // The start value is an std::int64_t because accumulate keeps the sum in that type; a plain 0
  // would narrow it to int at each step.
  return std::accumulate(entries.begin(), entries.end(), std::int64_t{0},
                         [](std::int64_t sum, const GrowthEntry& e) { return sum + e.delta; });
}

// Folders have no size of their own here, so every byte of change sits in exactly one entry.
TEST(GrowthDiff, EntriesAccountForTheWholeChangeOfRandomTrees) {
  std::size_t entryCount = 0;
  for (const std::uint32_t seed : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 8U, 9U, 10U, 11U, 12U}) {
    RandomTree random(seed);
    const IndexNode before = random.make("r", 0);
    const IndexNode after = random.edit(before, 0);
    const GrowthNode diff = GrowthDiff::diff(baselineOf(before), after);
    EXPECT_EQ(diff.baselineSize, before.size()) << seed;
    EXPECT_EQ(diff.currentSize, after.size()) << seed;
    // The limit is far above what these trees yield, since a cut list would make the sum below
    // fall short.
    const GrowthDiff::Entries entries = GrowthDiff::entries(diff, "/r", 1'000'000);
    // For example, a file of 8 bytes replaced by a folder of 3 gives -8 and +3, together the -5
    // seen in the totals.
    EXPECT_EQ(sumOfDeltas(entries.growers) + sumOfDeltas(entries.shrinkers), diff.delta()) << seed;
    entryCount += entries.growers.size() + entries.shrinkers.size();
    EXPECT_TRUE(std::ranges::all_of(entries.growers, [](const GrowthEntry& e) { return e.delta > 0; }));
    EXPECT_TRUE(std::ranges::all_of(entries.shrinkers, [](const GrowthEntry& e) { return e.delta < 0; }));
    // And a tree compared with itself says nothing.
    EXPECT_EQ(GrowthDiff::diff(baselineOf(after), after),
              (GrowthNode{"r", NodeKind::directory, Status::unchanged, after.size(), after.size(), {}}))
        << seed;
  }
  EXPECT_GT(entryCount, 20U);  // the edits did change something
}

}  // namespace
}  // namespace quorrel
