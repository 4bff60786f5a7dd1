#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// Puts the settings the Visualization tab shows in `state` into the shot's store: "" (an empty
// store), "custom-theme" (the custom theme with a few colours of the user's own) or
// "experimental" (the experimental options open, the animation off, the free-space block on).
std::expected<void, std::string> seedVisualizationSettingsShot(std::string_view state, UserDefaults& defaults);

}  // namespace quorrel
