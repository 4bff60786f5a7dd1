#pragma once

#include <memory>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/layout/IcicleLayoutKey.h"
#include "Quorrel/layout/SunburstLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutKey.h"

namespace quorrel {

// A finished render as a viewer model holds it: the key it answers, the drawn render itself and
// the allocations it keeps alive. The render is a type of the drawing library, which the model
// library must not see, so it rides here unnamed; whoever draws it reads it back under `key`
// (which a cache hit may have relabelled to a newer index version than the render's own).
template <class Key>
struct ViewerRenderHandle {
  Key key;
  std::shared_ptr<const void> render;
  std::vector<ViewerRetainedAllocationEstimate> retainedAllocations;

  ViewerRenderHandle withKey(Key newKey) const { return {std::move(newKey), render, retainedAllocations}; }
};

using ViewerTreemapRender = ViewerRenderHandle<TreemapLayoutKey>;
using ViewerSunburstRender = ViewerRenderHandle<SunburstLayoutKey>;
using ViewerIcicleRender = ViewerRenderHandle<IcicleLayoutKey>;

}  // namespace quorrel
