#include "Quorrel/viewermodel/TreemapRenderCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorrel {
namespace {

// The picture itself does not matter here: the render's key tells renders apart.
struct RenderCacheTestRender {
  TreemapLayoutKey key;
  RenderCacheTestRender withKey(TreemapLayoutKey newKey) const { return {std::move(newKey)}; }
};
using RenderCacheTestCache = TreemapRenderCache<RenderCacheTestRender>;

IndexNode renderCacheTestFolder(std::string_view name) {
  return IndexNode(name, 0, Timestamp{}, NodeKind::directory, std::nullopt);
}

// A render told apart by its width (part of the cache key) and index version (not part of it).
RenderCacheTestRender renderCacheTestRender(std::int64_t width, std::uint64_t indexVersion = 1,
                                    SemanticColorMode mode = SemanticColorMode::fileKind,
                                    std::optional<std::string> revision = std::nullopt) {
  RenderCacheTestRender render;
  render.key.rootPath = "/r";
  render.key.zoomedPath = "/r";
  render.key.indexVersion = indexVersion;
  render.key.pixelWidth = width;
  render.key.pixelHeight = 100;
  render.key.semanticColorMode = mode;
  render.key.semanticBaselineRevisionID = std::move(revision);
  return render;
}

std::vector<std::int64_t> renderCacheTestWidths(const RenderCacheTestCache& cache) {
  std::vector<std::int64_t> widths;
  for (const RenderCacheTestCache::Entry& entry : cache.entries()) {
    widths.push_back(entry.render.key.pixelWidth);
  }
  return widths;
}

// Scripts over one subtree: "s3" stores width 3, "s3@9" stores it from index version 9, "l3" looks
// width 3 up (a hit makes it the most recent).
TEST(TreemapRenderCacheTest, KeepsTheSixMostRecentlyStoredOrUsedRenders) {
  struct Case {
    std::string name;
    std::vector<std::string> steps;
    std::vector<std::int64_t> widths;  // least recent first
    std::uint64_t versionOfWidth1 = 0; // 0: not checked
  };
  const std::vector<Case> cases{
      {"seven stores leave six, the first evicted", {"s1", "s2", "s3", "s4", "s5", "s6", "s7"}, {2, 3, 4, 5, 6, 7}},
      {"a hit touches, so the next store evicts another",
       {"s1", "s2", "s3", "s4", "s5", "s6", "l1", "s7"},
       {3, 4, 5, 6, 1, 7}},
      {"a miss touches nothing", {"s1", "s2", "l9", "s3"}, {1, 2, 3}},
      {"a re-store replaces the render and evicts nothing",
       {"s1", "s2", "s3", "s4", "s5", "s6", "s1@9"},
       {2, 3, 4, 5, 6, 1},
       9},
  };
  const IndexNode subtree = renderCacheTestFolder("r");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderCacheTestCache cache;
    for (const std::string& step : c.steps) {
      const std::size_t at = step.find('@');
      const std::int64_t width = std::stoll(step.substr(1, at - 1));
      if (step[0] == 's') {
        cache.store(subtree, renderCacheTestRender(width, at == std::string::npos ? 1 : std::stoull(step.substr(at + 1))));
      } else {
        cache.lookup(subtree, renderCacheTestRender(width).key);
      }
    }
    EXPECT_EQ(renderCacheTestWidths(cache), c.widths);
    if (c.versionOfWidth1 != 0) {
      EXPECT_EQ(cache.lookup(subtree, renderCacheTestRender(1).key)->key.indexVersion, 1u) << "relabelled";
      EXPECT_EQ(cache.entries().back().render.key.indexVersion, c.versionOfWidth1);
    }
  }
}

TEST(TreemapRenderCacheTest, MatchesTheSameSubtreeNodeAcrossIndexVersionsAndNoOtherNode) {
  RenderCacheTestCache cache;
  const IndexNode kept = renderCacheTestFolder("r");
  cache.store(kept, renderCacheTestRender(1, 1));
  cache.store(renderCacheTestFolder("r"), renderCacheTestRender(2, 1));  // a subtree that is freed at once

  TreemapLayoutKey request = renderCacheTestRender(1, 5).key;
  request.rootPath = "/elsewhere";
  const std::optional<RenderCacheTestRender> hit = cache.lookup(kept, request);
  ASSERT_TRUE(hit.has_value()) << "a new index version that keeps the node finds the render";
  EXPECT_EQ(hit->key, request) << "the render is handed out under the request's key";

  // A replaced subtree: same name and path, another node. A fresh node may sit where the freed
  // one did, so an address-only identity would wrongly hit here.
  for (int attempt = 0; attempt < 8; ++attempt) {
    EXPECT_FALSE(cache.lookup(renderCacheTestFolder("r"), renderCacheTestRender(2).key).has_value());
    EXPECT_FALSE(cache.lookup(renderCacheTestFolder("r"), renderCacheTestRender(1).key).has_value());
  }
}

TEST(TreemapRenderCacheTest, GrowthInvalidationDropsOnlyRendersColouredAgainstARevision) {
  RenderCacheTestCache cache;
  const IndexNode subtree = renderCacheTestFolder("r");
  cache.store(subtree, renderCacheTestRender(1, 1, SemanticColorMode::growthDelta, "rev-a"));
  cache.store(subtree, renderCacheTestRender(2, 1, SemanticColorMode::growthDelta));
  cache.store(subtree, renderCacheTestRender(3, 1, SemanticColorMode::modifiedAge, "rev-a"));
  cache.store(subtree, renderCacheTestRender(4, 1, SemanticColorMode::fileKind));
  cache.store(subtree, renderCacheTestRender(5, 1, SemanticColorMode::growthDelta, "rev-b"));

  cache.removeGrowthRenders();
  EXPECT_EQ(renderCacheTestWidths(cache), (std::vector<std::int64_t>{2, 3, 4}));

  cache.clear();
  EXPECT_TRUE(cache.entries().empty());
}

}  // namespace
}  // namespace quorrel
