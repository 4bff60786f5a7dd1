#pragma once

#include <memory>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The app's own settings domain, named after its identifier, in the user's config folder
// ($XDG_CONFIG_HOME/Quorrel); in memory only when no such folder is known. Made on first use.
std::shared_ptr<UserDefaults> standardUserDefaults();

}  // namespace quorrel
