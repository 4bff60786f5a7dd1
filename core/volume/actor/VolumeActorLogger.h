#pragma once

#include "platform/log/Logger.h"

namespace quorrel {

// The volume actor's one logger, shared by every volume and by the actor's parts.
const Logger& volumeActorLogger();

}  // namespace quorrel
