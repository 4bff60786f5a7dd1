#pragma once

#include "Quorrel/appicon/render/DockIconRenderer.h"

namespace quorrel {

// Makes the built-in icon, on the background the settings choose, the icon of the application
// and its windows; leaves the icon as it was when there is no artwork. True when it set one.
bool applyApplicationIcon(DockIconRenderer& renderer);

}  // namespace quorrel
