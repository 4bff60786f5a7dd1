#include "core/volume/actor/ReplacedTreeRelease.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorrel {
namespace {

IndexNode node(const std::string& name, NodeKind kind) { return IndexNode(name, 1, Timestamp{}, kind, std::nullopt); }

// A folder holding `files` files.
IndexNode folder(const std::string& name, int files) {
  IndexNode made = node(name, NodeKind::directory);
  for (int index = 0; index < files; ++index) {
    made.addChild(node("f" + std::to_string(index), NodeKind::file));
  }
  return made;
}

TEST(ReplacedTreeReleaseTest, CountsOnlyTheStoragesTheRootAloneKeepsAlive) {
  // root, a with 2 files, b with 3 files: 8 storages.
  IndexNode a = folder("a", 2);
  IndexNode b = folder("b", 3);
  IndexNode root = node("root", NodeKind::directory);
  root.addChild(a);
  root.addChild(b);

  // While `a` and `b` are held here too, only the root would go.
  EXPECT_TRUE(ReplacedTreeRelease::freesAtMost(root, 1));
  EXPECT_FALSE(ReplacedTreeRelease::freesAtMost(root, 0));

  // Once the root alone holds `b`, b and its files would go too; a newer tree sharing `a` (as a
  // publication shares its unchanged folders) still keeps a and its files.
  b = node("other", NodeKind::file);
  EXPECT_TRUE(ReplacedTreeRelease::freesAtMost(root, 5));
  EXPECT_FALSE(ReplacedTreeRelease::freesAtMost(root, 4));

  a = node("other", NodeKind::file);
  EXPECT_TRUE(ReplacedTreeRelease::freesAtMost(root, 8));
  EXPECT_FALSE(ReplacedTreeRelease::freesAtMost(root, 7));
}

TEST(ReplacedTreeReleaseTest, ARootHeldElsewhereFreesNothingNow) {
  const IndexNode root = folder("root", 3);
  const IndexNode reader = root;
  EXPECT_TRUE(ReplacedTreeRelease::freesAtMost(root, 0));
}

TEST(ReplacedTreeReleaseTest, SeesThePassedBudgetWithinOneWideFolder) {
  const IndexNode root = folder("root", 10000);
  EXPECT_FALSE(ReplacedTreeRelease::freesAtMost(root, 100));
  EXPECT_TRUE(ReplacedTreeRelease::freesAtMost(root, 10001));
}

}  // namespace
}  // namespace quorrel
