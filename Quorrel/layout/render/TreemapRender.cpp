/*
 * Builds a treemap render from a layout and derives changed renders from an existing one. A full
 * build goes from layout to picture and interaction index, made in parallel from the same
 * snapshot, whose arrays are then moved into shared constant vectors. The deriving methods copy
 * the render, which copies only pointers to the big parts, and replace the parts that differ. An
 * array that is replaced also gets a new identity token, and the memory estimate is recomputed
 * last because it reads the final arrays and tokens.
 */
#include "Quorrel/layout/render/TreemapRender.h"

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

TreemapRender TreemapRender::render(const TreemapLayoutKey& key, const IndexNode& node, std::string_view path,
                                    LayoutRect rect, std::optional<ColorMode> colorMode, double scale) {
  return drawn(key, TreemapLayoutEngine::layoutSnapshot(key, node, path, rect), rect, colorMode, scale);
}

TreemapRender TreemapRender::drawn(const TreemapLayoutKey& key, TreemapLayoutSnapshot snapshot, LayoutRect rect,
                                   std::optional<ColorMode> colorMode, double scale) {
  // The index and the picture only read the snapshot: a compute thread builds one while this one
  // draws the other, or this one does both when none is free.
  std::shared_ptr<const TreemapInteractionIndex> index;
  TreemapBitmap bitmap;
  // Each part writes a different local and both only read `snapshot`, so no lock is needed. The
  // code below relies on both parts having finished: it moves the arrays out of the snapshot they
  // read.
  ComputeExecutor::shared().parallelFor(2, [&](std::size_t part) {
    if (part == 0) {
      // An explicit colour mode affects the picture and legend only; the render's key keeps its
      // own mode, so the two can differ.
      bitmap = TreemapRasterizer::renderBitmap(snapshot, colorMode.value_or(key.colorMode), key.colorTheme, rect.width,
                                               rect.height, scale);
    } else {
      // The index receives the size of `rect` but not its origin.
      index = std::make_shared<const TreemapInteractionIndex>(snapshot.leaves, snapshot.containers, rect.width,
                                                              rect.height);
    }
  });
  TreemapRender made;
  made.key = key;
  made.interactionIndex = std::move(index);
  made.leaves = std::make_shared<const std::vector<Leaf>>(std::move(snapshot.leaves));
  made.containers = std::make_shared<const std::vector<Container>>(std::move(snapshot.containers));
  made.legendEntries = std::make_shared<const std::vector<SemanticColorDescriptor>>(std::move(bitmap.legendEntries));
  made.bitmap = std::move(bitmap.image);
  made.retentionIdentities = TreemapRenderRetentionIdentities::fresh();
  // Reads through `made`, since the snapshot's vectors have been moved from by now.
  made.retainedData = TreemapRenderRetainedData::estimate(*made.leaves, *made.containers, made.interactionIndex.get(),
                                                          *made.legendEntries, made.bitmap, made.retentionIdentities);
  return made;
}

TreemapRender TreemapRender::withoutIndex(TreemapLayoutKey key, std::vector<Leaf> leaves,
                                          std::vector<Container> containers,
                                          std::shared_ptr<const PointSizedImage> bitmap,
                                          std::vector<SemanticColorDescriptor> legendEntries) {
  // `interactionIndex` stays null here, so code using such a render must check it. The null passed
  // to the estimate leaves the index part empty, although `fresh` makes a token for it too.
  TreemapRender made;
  made.key = std::move(key);
  made.leaves = std::make_shared<const std::vector<Leaf>>(std::move(leaves));
  made.containers = std::make_shared<const std::vector<Container>>(std::move(containers));
  made.legendEntries = std::make_shared<const std::vector<SemanticColorDescriptor>>(std::move(legendEntries));
  made.bitmap = std::move(bitmap);
  made.retentionIdentities = TreemapRenderRetentionIdentities::fresh();
  made.retainedData = TreemapRenderRetainedData::estimate(*made.leaves, *made.containers, nullptr,
                                                          *made.legendEntries, made.bitmap, made.retentionIdentities);
  return made;
}

TreemapRender TreemapRender::redrawn(TreemapLayoutKey newKey, LayoutRect rect, double scale) const {
  // The snapshot takes its own copy of `newKey`, which is moved from only after the drawing has
  // read its mode and theme.
  const TreemapLayoutSnapshot snapshot{newKey, *leaves, *containers};
  TreemapBitmap drawing =
      TreemapRasterizer::renderBitmap(snapshot, newKey.colorMode, newKey.colorTheme, rect.width, rect.height, scale);
  // Keeps the old index along with the tiles, so `rect` must be the one they were laid out in, or
  // picture and index would disagree.
  TreemapRender copy = *this;
  copy.key = std::move(newKey);
  copy.legendEntries = std::make_shared<const std::vector<SemanticColorDescriptor>>(std::move(drawing.legendEntries));
  copy.bitmap = std::move(drawing.image);
  // Only the legend needs a new token: the estimate identifies the picture by its own pointer, and
  // the other arrays are still shared.
  copy.retentionIdentities.legend = std::make_shared<const ViewerRetainedAllocationIdentity>();
  copy.retainedData = TreemapRenderRetainedData::estimate(*copy.leaves, *copy.containers, copy.interactionIndex.get(),
                                                          *copy.legendEntries, copy.bitmap, copy.retentionIdentities);
  return copy;
}

TreemapRender TreemapRender::withKey(TreemapLayoutKey newKey) const {
  TreemapRender copy = *this;
  // The retained data needs no update, as the estimate does not depend on the key.
  copy.key = std::move(newKey);
  return copy;
}

TreemapRender TreemapRender::applyingDeltaTreemapFacts(
    const DeltaTreemapFacts& facts) const {
  // Works on a copy, because the current array may be shared with other renders.
  std::vector<Leaf> updated = *leaves;
  for (Leaf& leaf : updated) {
    // Cleared before any test, so a leaf that no longer matches does not keep a fact from an
    // earlier call.
    leaf.deltaTreemapFact.reset();
    if (TreemapLayoutEngine::isFreeSpacePath(leaf.path)) {
      continue;
    }
    std::optional<DeltaTreemapCurrentFact> found = facts.find(leaf.path);
    // A fact for the same path can describe another state of the item: with a leaf of size 500 and
    // a fact of size 480, the leaf stays without one.
    if (found && found->kind == leaf.kind && found->currentSize == leaf.currentSize) {
      leaf.deltaTreemapFact = std::make_shared<const DeltaTreemapCurrentFact>(std::move(*found));
    }
  }
  TreemapRender copy = *this;
  copy.leaves = std::make_shared<const std::vector<Leaf>>(std::move(updated));
  // The facts add their path strings to the leaves' estimate, so this array must not pass for the
  // old one under the same token.
  copy.retentionIdentities.leaves = std::make_shared<const ViewerRetainedAllocationIdentity>();
  copy.retainedData = TreemapRenderRetainedData::estimate(*copy.leaves, *copy.containers, copy.interactionIndex.get(),
                                                          *copy.legendEntries, copy.bitmap, copy.retentionIdentities);
  return copy;
}

// Stops at the first leaf lacking a fact; a render without leaves yields true.
bool TreemapRender::allLeavesHaveDeltaFacts() const {
  for (const Leaf& leaf : *leaves) {
    if (!leaf.deltaTreemapFact && !TreemapLayoutEngine::isSyntheticPath(leaf.path)) {
      return false;
    }
  }
  return true;
}

}  // namespace quorrel
