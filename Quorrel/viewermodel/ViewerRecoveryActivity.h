#pragma once

namespace quorrel {

// The recovery pass a viewer's volume is running after the live watch lost track: the whole
// tree again, or some folders of it.
enum class ViewerRecoveryActivity { full, targeted };

}  // namespace quorrel
