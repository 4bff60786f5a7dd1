#pragma once

#include <memory>

#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/viewer/visualizations/TreemapViewState.h"

namespace quorrel {

// Which render the view draws: the matching one (this folder, size and colouring, any index
// version) with its tiles, or else a fallback of another folder, shown as a bare picture.
struct TreemapRenderChoice {
  std::shared_ptr<const TreemapRender> drawn;
  std::shared_ptr<const TreemapRender> matching;  // tiles, labels and interaction only with this

  static TreemapRenderChoice of(std::shared_ptr<const TreemapRender> published, const TreemapViewFit& fit) {
    if (published == nullptr || !fit.fits(published->key, false)) {
      return {};
    }
    if (fit.fits(published->key, true)) {
      return {published, published};
    }
    return {std::move(published), nullptr};
  }
};

}  // namespace quorrel
