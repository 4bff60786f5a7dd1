/*
 * Estimates the memory a render holds, from lengths and record sizes rather than by measuring
 * allocations. Each array is walked once to add up its string bytes, which are then combined with
 * element count times record size; the index and the picture supply their own figures. Each part
 * carries an identity, a token or the picture's pointer, and a note of the evidence behind its
 * number. The sums use saturating helpers so that huge inputs do not wrap to small totals.
 */
#include "Quorrel/layout/render/TreemapRenderRetainedData.h"

#include <algorithm>

#include "Quorrel/layout/render/EstimatedBitmapBytes.h"
#include "Quorrel/diagnostics/SaturatingCount.h"

namespace quorrel {

namespace {

// Two flags joined in one value: array estimates rest both on record sizes and on string lengths.
constexpr ViewerRetainedEvidence kStrideAndStrings{ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8};

// An array of records: its strings plus one record size per element.
ViewerRetainedAllocationEstimate arrayEstimate(const RetainedAllocationToken& token,
                                               ViewerRetainedComponentKind component, std::uint64_t count,
                                               std::uint64_t recordSize, std::uint64_t stringBytes) {
  ViewerRetainedAllocationEstimate estimate;
  estimate.identity = token;
  estimate.retainedIdentity = token;
  estimate.component = component;
  estimate.elementCount = count;
  estimate.logicalStringUTF8Bytes = stringBytes;
  // For example, 3 records of 200 bytes with 50 bytes of strings give 3 * 200 + 50 = 650. Unused
  // vector capacity is not included.
  estimate.estimatedRetainedBytes = saturatingAdd(stringBytes, saturatingMultiply(count, recordSize));
  estimate.evidence = kStrideAndStrings;
  return estimate;
}

}  // namespace

TreemapRenderRetentionIdentities TreemapRenderRetentionIdentities::fresh() {
  // The order must follow the struct's fields: leaves, containers, index, legend. All four have
  // the same type, so the compiler would not notice a swap. Each needs its own allocation, as one
  // shared pointer would make different arrays look identical.
  return {std::make_shared<const ViewerRetainedAllocationIdentity>(),
          std::make_shared<const ViewerRetainedAllocationIdentity>(),
          std::make_shared<const ViewerRetainedAllocationIdentity>(),
          std::make_shared<const ViewerRetainedAllocationIdentity>()};
}

TreemapRenderRetainedData TreemapRenderRetainedData::estimate(
    const std::vector<TreemapLayoutSnapshot::LaidOutLeaf>& leaves,
    const std::vector<TreemapLayoutSnapshot::LaidOutContainer>& containers,
    const TreemapInteractionIndex* interactionIndex, const std::vector<SemanticColorDescriptor>& legendEntries,
    const std::shared_ptr<const PointSizedImage>& bitmap, const TreemapRenderRetentionIdentities& tokens) {
  TreemapRenderRetainedData data;

  std::uint64_t leafStrings = 0;
  std::uint64_t sharedStrings = 0;
  for (const auto& leaf : leaves) {
    leafStrings = saturatingAdd(leafStrings, leaf.path.size() + leaf.name.size());
    if (leaf.semanticTopFolder) {
      leafStrings = saturatingAdd(leafStrings, leaf.semanticTopFolder->size());
    }
    // The fact is optional, and of its contents only the path text is counted.
    if (leaf.deltaTreemapFact) {
      leafStrings = saturatingAdd(leafStrings, leaf.deltaTreemapFact->path.size());
    }
    sharedStrings = saturatingAdd(sharedStrings, leaf.sharedCoreStringUTF8Bytes);
  }
  data.leaves = arrayEstimate(tokens.leaves, ViewerRetainedComponentKind::treemapLeaves, leaves.size(),
                              sizeof(TreemapLayoutSnapshot::LaidOutLeaf), leafStrings);
  // Caps the shared part at the leaves' whole string total: with 120 string bytes and 150 reported
  // as shared, 120 is stored. It is recorded beside the estimate and not subtracted from it.
  data.leaves.sharedCoreStringUTF8Bytes = std::min(leafStrings, sharedStrings);

  std::uint64_t containerStrings = 0;
  for (const auto& container : containers) {
    containerStrings = saturatingAdd(containerStrings, container.path.size());
  }
  data.containers = arrayEstimate(tokens.containers, ViewerRetainedComponentKind::treemapContainers,
                                  containers.size(), sizeof(TreemapLayoutSnapshot::LaidOutContainer), containerStrings);

  // Without an index the optional stays empty, which keeps "no index" distinct from an index of
  // zero bytes.
  if (interactionIndex != nullptr) {
    ViewerRetainedAllocationEstimate index;
    index.identity = tokens.interactionIndex;
    index.retainedIdentity = tokens.interactionIndex;
    index.component = ViewerRetainedComponentKind::treemapInteractionIndex;
    index.elementCount = interactionIndex->retainedDataElementCount();
    index.estimatedRetainedBytes = interactionIndex->estimatedRetainedBytes();
    index.evidence = {ViewerRetainedEvidence::valueStride};
    data.interactionIndex = index;
  }

  std::uint64_t legendStrings = 0;
  for (const auto& entry : legendEntries) {
    legendStrings = saturatingAdd(legendStrings, entry.bucketID.size() + entry.label.size() + entry.symbolName.size());
  }
  data.legend = arrayEstimate(tokens.legend, ViewerRetainedComponentKind::treemapLegend, legendEntries.size(),
                              sizeof(SemanticColorDescriptor), legendStrings);

  // The picture's own pointer is its identity, so renders sharing a picture agree on it without a
  // token.
  data.bitmap.identity = bitmap;
  data.bitmap.component = ViewerRetainedComponentKind::treemapBitmap;
  data.bitmap.elementCount = 1;
  // No value results both for a null picture and for one whose size cannot be determined.
  const auto bitmapBytes = bitmap ? estimatedBitmapBytes(*bitmap) : std::nullopt;
  data.bitmap.knownBitmapBackingBytes = bitmapBytes.value_or(0);
  data.bitmap.estimatedRetainedBytes = bitmapBytes.value_or(0);
  // Tells a known size from the 0 stored above when there is none: `countOnly` means the byte
  // figures say nothing.
  data.bitmap.evidence = {bitmapBytes ? ViewerRetainedEvidence::exactImageBacking : ViewerRetainedEvidence::countOnly};
  return data;
}

}  // namespace quorrel
