/*
 * Checks how laid-out treemap leaves become a delta treemap's visible items and captions. The
 * first test passes a mixed list through the item builder and checks what is kept and in which
 * order. The second asks for a caption twice, before and after a fact is attached to the leaf.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Quorrel/layout/DeltaTreemapLeaves.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

TreemapLayoutSnapshot::LaidOutLeaf growthLeaf(std::string_view path, std::string_view name, NodeKind kind,
                                              std::int64_t size) {
  TreemapLayoutSnapshot::LaidOutLeaf leaf;
  leaf.path = std::string(path);
  leaf.name = NodeName(name);
  leaf.kind = kind;
  leaf.currentSize = size;
  return leaf;
}

TEST(DeltaTreemapLeavesTest, ItemsFollowTheRealTilesInLeafOrder) {
  const std::vector<TreemapLayoutSnapshot::LaidOutLeaf> leaves{
      growthLeaf("/r/b", "b", NodeKind::directory, 30),
      growthLeaf(TreemapLayoutEngine::freeSpacePath, TreemapLayoutEngine::freeSpaceName, NodeKind::file, 900),
      growthLeaf("/r/a", "a", NodeKind::symlink, 1),
      growthLeaf(TreemapLayoutEngine::unscannedSpacePath, TreemapLayoutEngine::unscannedSpaceName, NodeKind::file, 5),
  };
  // The two leaves carrying the engine's free-space and unscanned-space names are dropped. The
  // others keep leaf order, so /r/b stays ahead of /r/a.
  EXPECT_EQ(deltaTreemapVisibleItems(leaves),
            (std::vector<DeltaTreemapVisibleItem>{{"/r/b", NodeKind::directory, 30}, {"/r/a", NodeKind::symlink, 1}}));
}

TEST(DeltaTreemapLeavesTest, CaptionOnlyForATileWithAFactUnderItsShownName) {
  // Fixes language and time zone, so the English status text below does not depend on the machine.
  const testing::ScopedUserLocale english("en_US", u"UTC");
  const Timestamp date(std::chrono::seconds(1'765'823'400));
  // A lone E9 byte starts a UTF-8 sequence that never continues, so the name is invalid UTF-8.
  TreemapLayoutSnapshot::LaidOutLeaf leaf = growthLeaf("/r/caf\xE9", "caf\xE9", NodeKind::file, 7);
  EXPECT_EQ(deltaTreemapTilePresentation(leaf, date), std::nullopt);

  leaf.deltaTreemapFact = std::make_shared<const DeltaTreemapCurrentFact>(
      DeltaTreemapCurrentFact{leaf.path, NodeKind::file, 7, 7, DeltaTreemapSignedBytes{},
                              DeltaTreemapChange::known(GrowthNode::Status::unchanged)});
  const auto caption = deltaTreemapTilePresentation(leaf, date);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->title, "caf\\x{E9}") << "a name that is not UTF-8 shows its bytes as escapes";
  EXPECT_EQ(caption->status, "Unchanged since starting scan");
}

}  // namespace
}  // namespace quorrel
