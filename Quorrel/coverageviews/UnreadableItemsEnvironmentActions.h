#pragma once

#include <functional>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

namespace quorrel {

// How a view opens its viewer's Unreadable Items window. Without `showAction` (no window to open
// yet), views show their control disabled.
struct UnreadableItemsEnvironmentActions {
  std::function<void(const UnreadableItemsSnapshot&)> showAction;
};

}  // namespace quorrel
