#include "Quorrel/viewer/model/TreemapRenderCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace quorrel {
namespace {

// The picture itself does not matter here: the render's key tells renders apart.
struct RenderCacheTestRender {
  TreemapLayoutKey key;
  // What the byte budget is computed from; empty in renders made by renderCacheTestRender, so
  // those tests exercise the entry limit alone.
  std::vector<ViewerRetainedAllocationEstimate> retainedAllocations;
  // Returns a copy under another key that keeps the same allocations, which lets a hit be
  // relabelled for its request while the stored entry stays as it was.
  RenderCacheTestRender withKey(TreemapLayoutKey newKey) const { return {std::move(newKey), retainedAllocations}; }
};
using RenderCacheTestCache = TreemapRenderCache<RenderCacheTestRender>;

// Each call makes a separate node. Two folders of the same name are therefore different subtrees
// to the cache, and a test that wants a hit must pass the same node again.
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

// Follows the order of cache.entries(), least recent first, so one comparison checks both which
// renders remain and how recently they were used.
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
    // The stored entry's index version, compared in rows where width 1 is stored again.
    std::uint64_t versionOfWidth1 = 0; // 0: not checked
    std::vector<std::int64_t> released;  // what the stores gave back, in order
  };
  const std::vector<Case> cases{
      {"seven stores leave six, the first evicted",
       {"s1", "s2", "s3", "s4", "s5", "s6", "s7"},
       {2, 3, 4, 5, 6, 7},
       0,
       {1}},
      {"a hit touches, so the next store evicts another",
       {"s1", "s2", "s3", "s4", "s5", "s6", "l1", "s7"},
       {3, 4, 5, 6, 1, 7},
       0,
       {2}},
      {"a miss touches nothing", {"s1", "s2", "l9", "s3"}, {1, 2, 3}, 0, {}},
      {"a re-store replaces the render, giving back the old one and evicting nothing",
       {"s1", "s2", "s3", "s4", "s5", "s6", "s1@9"},
       {2, 3, 4, 5, 6, 1},
       9,
       {1}},
  };
  const IndexNode subtree = renderCacheTestFolder("r");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderCacheTestCache cache;
    std::vector<std::int64_t> released;
    for (const std::string& step : c.steps) {
      const std::size_t at = step.find('@');
      // For "s1@9" the sign is at 2, so substr(1, 1) gives "1" and the rest after it gives version
      // 9. Without a sign, npos - 1 is a huge count that substr cuts to the end of the string.
      const std::int64_t width = std::stoll(step.substr(1, at - 1));
      if (step[0] == 's') {
        // A store returns the evicted renders and also the one it replaced under the same key, so
        // "s1@9" after "s1" releases width 1 although nothing was evicted.
        for (const RenderCacheTestRender& gone : cache.store(
                 subtree, renderCacheTestRender(width, at == std::string::npos ? 1 : std::stoull(step.substr(at + 1))))) {
          released.push_back(gone.key.pixelWidth);
        }
      } else {
        // The result is not needed here; the lookup is made for its effect on the order, which a
        // miss such as "l9" must not have.
        cache.lookup(subtree, renderCacheTestRender(width).key);
      }
    }
    EXPECT_EQ(renderCacheTestWidths(cache), c.widths);
    EXPECT_EQ(released, c.released);
    if (c.versionOfWidth1 != 0) {
      // The lookup asks with version 1 while the entry was stored from version 9. The copy handed
      // out carries the request's version, and the next line checks that the entry itself still
      // says 9.
      EXPECT_EQ(cache.lookup(subtree, renderCacheTestRender(1).key)->key.indexVersion, 1u) << "relabelled";
      EXPECT_EQ(cache.entries().back().render.key.indexVersion, c.versionOfWidth1);
    }
  }
}

TEST(TreemapRenderCacheTest, MatchesTheSameSubtreeNodeAcrossIndexVersionsAndNoOtherNode) {
  RenderCacheTestCache cache;
  // This node has to live through the whole test, because the render stored for it is to be found
  // again by node.
  const IndexNode kept = renderCacheTestFolder("r");
  std::ignore = cache.store(kept, renderCacheTestRender(1, 1));
  std::ignore = cache.store(renderCacheTestFolder("r"), renderCacheTestRender(2, 1));  // a subtree that is freed at once

  TreemapLayoutKey request = renderCacheTestRender(1, 5).key;
  // The root path and the index version both differ from the stored key, yet neither may prevent
  // the hit as long as the node is the same.
  request.rootPath = "/elsewhere";
  const std::optional<RenderCacheTestRender> hit = cache.lookup(kept, request);
  ASSERT_TRUE(hit.has_value()) << "a new index version that keeps the node finds the render";
  EXPECT_EQ(hit->key, request) << "the render is handed out under the request's key";

  // A replaced subtree: same name and path, another node. A fresh node may sit where the freed
  // one did, so an address-only identity would wrongly hit here.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Width 2 was stored for the node already freed, and width 1 below for one still alive.
    // Repeating the pair gives the allocator several chances to reuse the freed address.
    EXPECT_FALSE(cache.lookup(renderCacheTestFolder("r"), renderCacheTestRender(2).key).has_value());
    EXPECT_FALSE(cache.lookup(renderCacheTestFolder("r"), renderCacheTestRender(1).key).has_value());
  }
}

TEST(TreemapRenderCacheTest, GrowthInvalidationDropsOnlyRendersColouredAgainstARevision) {
  RenderCacheTestCache cache;
  const IndexNode subtree = renderCacheTestFolder("r");
  std::ignore = cache.store(subtree, renderCacheTestRender(1, 1, SemanticColorMode::growthDelta, "rev-a"));
  std::ignore = cache.store(subtree, renderCacheTestRender(2, 1, SemanticColorMode::growthDelta));
  std::ignore = cache.store(subtree, renderCacheTestRender(3, 1, SemanticColorMode::modifiedAge, "rev-a"));
  std::ignore = cache.store(subtree, renderCacheTestRender(4, 1, SemanticColorMode::fileKind));
  std::ignore = cache.store(subtree, renderCacheTestRender(5, 1, SemanticColorMode::growthDelta, "rev-b"));

  cache.removeGrowthRenders();
  // Widths 1 and 5 go, since they have both the growth mode and a revision. Width 2 has no
  // revision and width 3 has one under another mode, so both stay.
  EXPECT_EQ(renderCacheTestWidths(cache), (std::vector<std::int64_t>{2, 3, 4}));

  cache.clear();
  EXPECT_TRUE(cache.entries().empty());
}

// A render of width `width` holding `bytes` of its own plus, when given, a shared allocation.
RenderCacheTestRender renderCacheTestSizedRender(std::int64_t width, std::uint64_t bytes,
                                                 const std::shared_ptr<const void>& shared = nullptr) {
  RenderCacheTestRender render = renderCacheTestRender(width);
  ViewerRetainedAllocationEstimate own;
  // A fresh identity for each render keeps its own bytes from being counted as shared with another
  // render.
  own.identity = std::make_shared<int>(0);
  own.estimatedRetainedBytes = bytes;
  render.retainedAllocations.push_back(own);
  if (shared) {
    // Copied from the render's own estimate to take over its other fields; identity and size are
    // then replaced, so renders given the same pointer describe one allocation of 50 bytes.
    ViewerRetainedAllocationEstimate common = own;
    common.identity = shared;
    common.estimatedRetainedBytes = 50;
    render.retainedAllocations.push_back(common);
  }
  return render;
}

TEST(TreemapRenderCacheTest, TheOldestGoBeyondTheByteBudgetButTheNewestAlwaysStays) {
  const IndexNode subtree = renderCacheTestFolder("r");
  RenderCacheTestCache cache(100);
  EXPECT_TRUE(cache.store(subtree, renderCacheTestSizedRender(1, 60)).empty());
  EXPECT_TRUE(cache.store(subtree, renderCacheTestSizedRender(2, 40)).empty()) << "exactly the budget";
  EXPECT_EQ(cache.retainedBytes(), 100u);
  // 60 + 40 + 10 = 110 exceeds the budget of 100, so the oldest render goes, which leaves 50.
  const std::vector<RenderCacheTestRender> released = cache.store(subtree, renderCacheTestSizedRender(3, 10));
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].key.pixelWidth, 1);
  EXPECT_EQ(renderCacheTestWidths(cache), (std::vector<std::int64_t>{2, 3}));

  // Dropping widths 2 and 3 still leaves 500 bytes against a budget of 100. Eviction has to stop
  // at the entry just stored, or a large render could not be cached at all.
  std::ignore = cache.store(subtree, renderCacheTestSizedRender(4, 500));
  EXPECT_EQ(renderCacheTestWidths(cache), (std::vector<std::int64_t>{4})) << "alone over the budget, still kept";

  // Two renders sharing an allocation of 50 bytes hold 50 + 20 + 20, within the budget.
  const auto shared = std::make_shared<int>(0);
  // This store pushes out the render of 500 bytes and leaves 20 + 50 = 70.
  std::ignore = cache.store(subtree, renderCacheTestSizedRender(5, 20, shared));
  // Counting the shared allocation twice would give 140 and evict width 5; counted once, the total
  // is 90 and both stay.
  std::ignore = cache.store(subtree, renderCacheTestSizedRender(6, 20, shared));
  EXPECT_EQ(renderCacheTestWidths(cache), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(cache.retainedBytes(), 90u);
}

}  // namespace
}  // namespace quorrel
