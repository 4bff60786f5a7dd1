#pragma once

#include <optional>
#include <string>

#include "Quorrel/preferences/PresentationMode.h"

namespace quorrel {

// The presentation mode a launch starts in: the stored "presentationMode" when it is one of the
// modes, else the regular app with taskbar and status item. A Recovery session never reads the
// user's choice, so it is always regular.
PresentationMode presentationModeAtLaunch(const std::optional<std::string>& stored, bool isRecoverySession);

}  // namespace quorrel
