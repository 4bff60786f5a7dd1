#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

using RetainedAllocationToken = std::shared_ptr<const ViewerRetainedAllocationIdentity>;

// The identity tokens of a render's arrays; renders that share an array share its token, so the
// memory diagnostics count a shared array once.
struct TreemapRenderRetentionIdentities {
  RetainedAllocationToken leaves;
  RetainedAllocationToken containers;
  RetainedAllocationToken interactionIndex;
  RetainedAllocationToken legend;

  static TreemapRenderRetentionIdentities fresh();
};

// What a treemap render keeps alive, part by part.
struct TreemapRenderRetainedData {
  ViewerRetainedAllocationEstimate leaves;
  ViewerRetainedAllocationEstimate containers;
  std::optional<ViewerRetainedAllocationEstimate> interactionIndex;  // only with an index
  ViewerRetainedAllocationEstimate legend;
  ViewerRetainedAllocationEstimate bitmap;

  static TreemapRenderRetainedData estimate(const std::vector<TreemapLayoutSnapshot::LaidOutLeaf>& leaves,
                                            const std::vector<TreemapLayoutSnapshot::LaidOutContainer>& containers,
                                            const TreemapInteractionIndex* interactionIndex,
                                            const std::vector<SemanticColorDescriptor>& legendEntries,
                                            const std::shared_ptr<const PointSizedImage>& bitmap,
                                            const TreemapRenderRetentionIdentities& tokens);

  friend bool operator==(const TreemapRenderRetainedData&, const TreemapRenderRetainedData&) = default;
};

}  // namespace quorrel
