#pragma once

#include <functional>
#include <memory>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

// What a view of the window asks each time it draws the search: the model's presentation now,
// or no search once the model is gone.
inline std::function<InvestigationPresentationState()> viewerInvestigationPresentation(
    std::weak_ptr<const ViewerViewModel> model) {
  return [model = std::move(model)] {
    const auto live = model.lock();
    return live ? live->investigation().investigationPresentation() : InvestigationPresentationState{};
  };
}

}  // namespace quorrel
